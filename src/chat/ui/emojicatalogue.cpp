/*
 * Supplies the emoji picker and the chat's emoji map from an EmojiService that is made when a chat
 * is first bound. bind starts the basic load and, once the chat reports a channel id, asks for
 * that channel's packs; until a service exists the getters answer empty values. openPicker leads
 * to loadPicker, at once or when a chat arrives, and success ends in pickerReady. pickerClosed has
 * to follow, because it lowers the loading flag that blocks another opening.
 */
#include "emojicatalogue.h"

#include "chat/chatservice.h"
#include "chat/emojiservice.h"
#include "core/async/lateguard.h"
#include "core/async/zvstart.h"
#include "core/diag/zvlog.h"

EmojiCatalogue::EmojiCatalogue(QObject *parent)
    : EmojiCatalogue(Dependencies{}, parent)
{
}

EmojiCatalogue::EmojiCatalogue(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_deps(std::move(dependencies))
{
    if (!m_deps.emojis)
        m_deps.emojis = [](ChatService &chat, QObject *owner) { return new EmojiService(chat.client(), owner); };
}

void EmojiCatalogue::bind(ChatService *chat)
{
    // The old chat's connections go first. Otherwise its updates would still arrive here, and
    // binding the same chat twice would run the handler twice for each update.
    if (m_chat)
        disconnect(m_chat, nullptr, this, nullptr);
    m_chat = chat;
    // Binding null only lets go of the chat; the service and what it has loaded stay.
    if (!chat)
        return;
    // Made once and kept over later binds, which is why this catalogue, and not the chat, is
    // passed as the owner.
    if (!m_emoji && m_deps.emojis) {
        m_emoji = m_deps.emojis(*chat, this);
        if (m_emoji) {
            connect(m_emoji, &EmojiService::changed, this, [this] {
                Q_EMIT mapChanged();
                Q_EMIT changed();
            });
            zvStart(m_emoji->ensureLoaded(), lcChat(), "loading the emoji");
        }
    }
    // The button was pressed before the chat started: its picker loads now.
    if (m_openWaitsForChat) {
        m_openWaitsForChat = false;
        zvStart(loadPicker(), lcChat(), "loading the emoji picker");
    }
    // The channel's subscriber emoji, once its chat is known to run.
    connect(chat, &ChatService::updated, this, [this] {
        // The signal can come before the channel id is known, so the handler waits for an id above
        // 0; the flag then keeps later updates from asking again.
        if (!m_packsAsked && m_emoji && m_chat && m_chat->channelId() > 0) {
            m_packsAsked = true;
            zvStart(m_emoji->loadAllowedStreamerEmojis(m_chat->channelId()),
                    lcChat(), "loading the channel's emoji");
        }
    });
}

void EmojiCatalogue::loadSubscriberPacks(qint64 channelId)
{
    if (!m_emoji || channelId <= 0)
        return;
    // Keeps the next chat update from asking for the packs again. This method doesn't test the
    // flag itself, so a direct call sends its request each time.
    m_packsAsked = true;
    zvStart(m_emoji->loadAllowedStreamerEmojis(channelId), lcChat(), "loading the channel's emoji");
}

const EmojiMap &EmojiCatalogue::emojiMap() const
{
    // The method returns a reference, so the empty answer needs an object that outlives the call.
    static const EmojiMap none;
    return m_emoji ? m_emoji->emojiMap() : none;
}

QList<EmojiInfo> EmojiCatalogue::siteEmojis() const
{
    return m_emoji ? m_emoji->siteEmojis() : QList<EmojiInfo>();
}

QList<EmojiInfo> EmojiCatalogue::membershipGifs() const
{
    return m_emoji ? m_emoji->membershipGifs() : QList<EmojiInfo>();
}

QList<StreamerEmojiPack> EmojiCatalogue::streamerPacks() const
{
    return m_emoji ? m_emoji->streamerPacks() : QList<StreamerEmojiPack>();
}

namespace {
template<typename T>
QVariantList variants(const QList<T> &list)
{
    QVariantList out;
    out.reserve(list.size());
    for (const T &item : list)
        out << QVariant::fromValue(item);
    return out;
}
} // namespace

QVariantList EmojiCatalogue::siteEmojiList() const
{
    return variants(siteEmojis());
}

QVariantList EmojiCatalogue::membershipGifList() const
{
    return variants(membershipGifs());
}

QVariantList EmojiCatalogue::streamerPackList() const
{
    return variants(streamerPacks());
}

bool EmojiCatalogue::showGifTab() const
{
    // Access alone is not enough: without a loaded GIF the tab would open empty.
    return m_emoji && m_emoji->gifAccess() == true && !m_emoji->membershipGifs().isEmpty();
}

QStringList EmojiCatalogue::unicodeEmojis()
{
    static const QStringList set = [] {
        QStringList out;
        for (const char32_t c : {0x1F600, 0x1F601, 0x1F602, 0x1F923, 0x1F60A, 0x1F60D, 0x1F618, 0x1F60E, 0x1F929, 0x1F607,
                                 0x1F642, 0x1F917, 0x1F914, 0x1F605, 0x1F622, 0x1F62D, 0x1F621, 0x1F44D, 0x1F44E, 0x1F44F,
                                 0x1F525, 0x2764, 0x1F4AF, 0x2B50, 0x1F389, 0x1F3C6, 0x1F4AA, 0x1F64F, 0x2728, 0x1F480,
                                 0x1F440, 0x1F4AC, 0x1F4CC, 0x26A1, 0x1F31F, 0x1F340, 0x1F3AE, 0x1F3AF, 0x1F680, 0x1F48E}) {
            // Code points above 0xFFFF take two UTF-16 units, so a single QChar could not hold
            // them; 0x1F600 becomes a string of size 2.
            QString e = QString::fromUcs4(&c, 1);
            // This heart may be drawn as a plain text sign by default; the variation selector
            // after it asks for the emoji form.
            if (c == 0x2764)
                e += QChar(0xFE0F);
            out << e;
        }
        return out;
    }();
    return set;
}

void EmojiCatalogue::openPicker()
{
    if (m_loading)
        return;
    // Raised before the wait for a chat as well, so further presses return above until
    // pickerClosed or a failed load lowers it.
    m_loading = true;
    Q_EMIT changed();
    // Before the chat runs there is no catalogue to read: the button waits for it (at most the
    // moments the live's first picture takes), so the picker opens with the site's emoji and GIFs.
    if (!m_emoji && !m_chat) {
        m_openWaitsForChat = true;
        return;
    }
    zvStart(loadPicker(), lcChat(), "loading the emoji picker");
}

QCoro::Task<> EmojiCatalogue::loadPicker()
{
    const LateGuard guard(this);
    // The service may be destroyed while the coroutine is suspended, so this pointer is tested
    // again before each use after a wait.
    const QPointer<EmojiService> emoji = m_emoji;
    const std::optional<ZvUser> viewer = m_deps.viewer ? m_deps.viewer() : std::nullopt;
    const bool isAdmin = viewer && viewer->isAdmin();
    const qint64 channelId = m_chat ? m_chat->channelId() : 0;
    try {
        // Without a service nothing is fetched, yet pickerReady still follows and the picker can
        // open.
        if (emoji) {
            co_await emoji->ensureLoaded();
            if (emoji)
                co_await emoji->resolveGifAccess(isAdmin);
            // Has to come after resolveGifAccess, whose result decides whether the GIFs are asked
            // for at all.
            if (emoji && emoji->gifAccess() == true)
                co_await emoji->loadMembershipGifs(isAdmin);
            if (emoji && channelId > 0)
                co_await emoji->loadAllowedStreamerEmojis(channelId);
        }
    } catch (...) {
        ZvLog::swallowed(lcChat(), "the emoji picker's catalogue did not load");
        if (guard) {
            m_loading = false;
            Q_EMIT changed();
        }
        co_return;
    }
    if (!guard)
        co_return;
    // The loading flag stays raised after success, so presses while the picker is open do nothing.
    Q_EMIT changed();
    Q_EMIT pickerReady();
}

void EmojiCatalogue::pickerClosed()
{
    // Also takes back a press that still waits for a chat, so a later bind does not load the
    // picker unasked.
    m_openWaitsForChat = false;
    m_loading = false;
    Q_EMIT changed();
}
