/*
 * Keeps what the header of a live shows about its channel and carries out its actions. setPreview
 * supplies the channel, while loadChannelMeta and loadModStatus ask the service for the rest.
 * Follow state goes through a FollowState under followKey, with this object's own fields passed as
 * the fallback. Actions that need an account look for a viewer first; other pages are reached by
 * signal or through the dependencies. The member coroutines check a LateGuard before they touch
 * the header again after a wait, since it may be gone by then.
 */
#include "livechannelheadermodel.h"

#include "core/app/appcontext.h"
#include "core/diag/zvlog.h"
#include "core/registry/fallbacks.h"
#include "account/userservice.h"
#include "chat/moderationservice.h"
#include "core/async/lateguard.h"
#include "core/net/apiclient.h"
#include "core/net/replyreader.h"
#include "core/registry/providers.h"
#include "account/accountsession.h"
#include "account/wallet/paymentopener.h"
#include "care/livenotificationalerts.h"
#include "core/navigation/navigator.h"
#include "core/net/webaddress.h"
#include "core/text/s.h"
#include "session/authstate.h"

#include <algorithm>

namespace {

// Fills what the caller left out from the app's defaults, so a screen or test can replace a single
// entry. A dependency added later has to be listed here as well to get its default.
LiveChannelHeaderModel::Dependencies completed(LiveChannelHeaderModel::Dependencies given)
{
    using D = LiveChannelHeaderModel::Dependencies;
    return withFallbacks(std::move(given), LiveChannelHeaderModel::defaultDependencies(), &D::viewer, &D::auth, &D::follows, &D::liveAlerts,
                         &D::paymentPage, &D::signInPage, &D::subscribePage);
}

QCoro::Task<PageAnswer> appSubscribePage(qint64 channelId, QString name)
{
    // Without a navigator the answer is empty, which openSub treats like a page left without
    // subscribing.
    Navigator *navigator = Providers::get<Navigator>();
    if (!navigator)
        co_return std::nullopt;
    QVariantMap arguments;
    arguments.insert(QStringLiteral("streamerId"), channelId);
    arguments.insert(QStringLiteral("streamerName"), name);
    co_return co_await navigator->openForResult(Routes::Subscribe, std::move(arguments));
}

} // namespace

LiveChannelHeaderModel::Dependencies LiveChannelHeaderModel::defaultDependencies()
{
    // The entries are functions, not objects, so the viewer, the service and the follow state are
    // looked up at each use and a sign-in in between is noticed.
    Dependencies deps;
    deps.viewer = AccountSession::viewer;
    deps.auth = AccountSession::auth;
    deps.follows = [] { return Providers::get<FollowState>(); };
    deps.liveAlerts = &LiveNotificationAlerts::forApp;
    deps.paymentPage = [](QString url, QString title) { return openPaymentPage(std::move(url), std::move(title)); };
    deps.signInPage = [] { return AccountSession::openSignIn(QStringLiteral("live")); };
    deps.subscribePage = &appSubscribePage;
    return deps;
}

LiveChannelHeaderModel::LiveChannelHeaderModel(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_deps(completed(std::move(dependencies)))
{
    // Must come before the connections below: follows() would otherwise return null here.
    if (!m_deps.follows()) {
        // Without the app's (a screen made alone) the header keeps its own.
        m_ownFollows = std::make_unique<FollowState>(FollowState::Request());
    }
    // The getters compute their values when read, so a change of follows, language or the alerts
    // switch only has to be passed on as `changed`.
    connect(follows(), &FollowState::changed, this, &LiveChannelHeaderModel::changed);
    connect(&zvApp().texts(), &S::languageChanged, this, &LiveChannelHeaderModel::changed);
    if (LiveAlertsSwitch *alerts = m_deps.liveAlerts())
        connect(alerts, &LiveAlertsSwitch::changed, this, &LiveChannelHeaderModel::changed);
}

FollowState *LiveChannelHeaderModel::follows() const
{
    // Once made, the header's own state wins for good, so the object connected in the constructor
    // stays the one that is read.
    return m_ownFollows ? m_ownFollows.get() : m_deps.follows();
}

void LiveChannelHeaderModel::setPreview(const StreamPreview &preview)
{
    m_preview = preview;
    Q_EMIT changed();
}

qint64 LiveChannelHeaderModel::followKey() const
{
    // The preview's user id comes first; the profile's id stands in until the preview has one.
    // With a preview id of 0 and a loaded profile of id 42, the key is 42.
    return m_preview.userId() > 0 ? m_preview.userId() : m_profileId;
}

bool LiveChannelHeaderModel::isFollowing() const
{
    return follows()->isFollowing(followKey(), m_isFollowing);
}

bool LiveChannelHeaderModel::followBusy() const
{
    return follows()->busy(followKey());
}

qint64 LiveChannelHeaderModel::followerCount() const
{
    return follows()->followerCount(followKey(), m_followerCount);
}

bool LiveChannelHeaderModel::liveNotifyActive() const
{
    const LiveAlertsSwitch *alerts = m_deps.liveAlerts();
    // The switch covers all followed channels, so it counts here only together with a follow of
    // this one.
    return isFollowing() && alerts && alerts->enabled();
}

bool LiveChannelHeaderModel::showsCollapsedLiveAlerts() const
{
    // A category named "live" counts here, although categoryChip leaves it out.
    return !m_preview.category().trimmed().isEmpty() || !m_preview.categoryImageUrl().value_or(QString()).isEmpty();
}

QString LiveChannelHeaderModel::categoryImage() const
{
    return m_preview.categoryImageUrl().value_or(QString());
}

QString LiveChannelHeaderModel::categoryChip() const
{
    // The image takes the chip's place, and the bare word "live" is no real category: without an
    // image " Chess " gives "Chess", while "LIVE" gives nothing.
    if (!categoryImage().isEmpty())
        return {};
    const QString name = m_preview.category().trimmed();
    if (name.isEmpty() || name.compare(QLatin1String("live"), Qt::CaseInsensitive) == 0)
        return {};
    return name;
}

bool LiveChannelHeaderModel::isOwnerOrAdmin() const
{
    const std::optional<ZvUser> viewer = m_deps.viewer();
    // The check for an id above 0 keeps a viewer without an id from matching a preview without
    // one, where both would be 0.
    return viewer && (viewer->isAdmin() || (viewer->id() > 0 && viewer->id() == m_preview.userId()));
}

// Loads in two steps, the profile and then the subscription, and announces each as it arrives. If
// the second fails, the first stays. A missing profile does not stop the subscription from being
// asked for.
QCoro::Task<> LiveChannelHeaderModel::loadChannelMeta(QString username, qint64 channelId)
{
    const LateGuard guard(this);
    AuthService *auth = m_deps.auth();
    if (!auth)
        co_return;
    try {
        UserService service(zvApp().client(), *auth);
        const std::optional<ChannelProfile> profile = co_await service.fetchChannel(username);
        if (!guard)
            co_return;
        if (profile) {
            m_isFollowing = profile->isFollowing();
            m_followerCount = profile->followerCount();
            m_donateLink = profile->donateLink();
            m_profileId = profile->user().id();
            // Stored under the given channel id, or the profile's when that is 0 or less, in line
            // with the order in followKey.
            const qint64 key = channelId > 0 ? channelId : m_profileId;
            follows()->remember(key, m_isFollowing, m_followerCount);
            Q_EMIT changed();
        }
        // A subscription can only be asked for by channel id; the profile's id is not used in its
        // place.
        if (channelId <= 0)
            co_return;
        const SubStatus status = co_await service.subStatus(channelId);
        if (!guard)
            co_return;
        m_isSubscribed = status.subscribed();
        m_subTier = status.tier();
        Q_EMIT changed();
        Q_EMIT subscriberEmojisWanted(channelId);
    } catch (...) {
        // The header keeps its defaults or what the earlier steps set.
        ZvLog::swallowed(lcLive(), "the subscription status did not load");
    }
}

QCoro::Task<> LiveChannelHeaderModel::loadModStatus(qint64 channelId)
{
    const LateGuard guard(this);
    // Each outcome goes through here, so a late answer is dropped and an unchanged one is not
    // announced.
    auto apply = [&](bool can) {
        if (!guard || m_canModerate == can)
            return;
        m_canModerate = can;
        Q_EMIT changed();
    };
    const std::optional<ZvUser> viewer = m_deps.viewer();
    if (!viewer || channelId <= 0) {
        apply(false);
        co_return;
    }
    // Admins and the channel's owner may moderate without the service being asked.
    if (viewer->isAdmin() || viewer->id() == channelId) {
        apply(true);
        co_return;
    }
    AuthService *auth = m_deps.auth();
    bool can = false;
    try {
        if (auth) {
            const ModUserPayload payload = co_await ModerationService(zvApp().client(), *auth).userInfo(channelId, viewer->id());
            can = payload.canModerate();
        }
    } catch (...) {
        ZvLog::swallowed(lcLive(), "whether the viewer moderates here is unknown");
        // An unknown answer counts as no, so the moderation tools stay hidden.
        can = false;
    }
    apply(can);
}

// True only when the service took the toggle. A missing viewer, an unknown channel, a toggle
// already running and a failure all give false, which toggleLiveNotify relies on.
QCoro::Task<bool> LiveChannelHeaderModel::toggleFollow()
{
    if (!m_deps.viewer()) {
        Q_EMIT loginRequired();
        co_return false;
    }
    const qint64 channelId = m_preview.userId();
    FollowState *state = follows();
    if (channelId <= 0 || state->busy(channelId))
        co_return false;
    const LateGuard guard(this);
    // What this header knows goes in first, so the toggle starts from the shown state.
    if (!state->known(channelId))
        state->remember(channelId, m_isFollowing, m_followerCount);
    const FollowState::Result result = co_await state->toggle(channelId);
    // The toggle belongs to the shared state and may have worked even though the header is gone,
    // so its real outcome is still returned, without a notice.
    if (!guard)
        co_return result.outcome == FollowState::Outcome::Done;
    if (result.outcome == FollowState::Outcome::Refused || result.outcome == FollowState::Outcome::Failed)
        Q_EMIT snackBar(result.message.isEmpty() ? S::followFailed() : result.message);
    co_return result.outcome == FollowState::Outcome::Done;
}

QCoro::Task<> LiveChannelHeaderModel::toggleLiveNotify()
{
    if (!m_deps.viewer()) {
        Q_EMIT loginRequired();
        co_return;
    }
    const LateGuard guard(this);
    LiveAlertsSwitch *alerts = m_deps.liveAlerts();
    // Stays true when the switch is already on or there is none, as nothing has to be asked of the
    // service then.
    bool confirmed = true;
    if (alerts && !alerts->enabled()) {
        co_await alerts->setEnabled(true);
        // From here only a success reply from the service confirms. A failure does not stop the
        // follow below; it only changes the closing notice.
        confirmed = false;
        try {
            const ApiReply reply = co_await zvApp().client().mobilePost(QStringLiteral("enable_follow_live_alerts"), QJsonObject());
            const std::optional<QJsonObject> body = ReplyReader::object(reply);
            confirmed = body && ReplyReader::success(*body);
        } catch (...) {
            ZvLog::swallowed(lcLive(), "live alerts of followed channels were not turned on");
            confirmed = false;
        }
        if (!guard)
            co_return;
    }
    // Checked first because toggleFollow would unfollow a channel that is already followed.
    if (!isFollowing()) {
        // Alerts come for followed channels: the viewer follows this one first. A follow that did not
        // happen has said why already.
        const bool followed = co_await toggleFollow();
        if (!guard || !followed)
            co_return;
    }
    // Said only once the service has taken the switch and the viewer follows the channel.
    Q_EMIT snackBar(confirmed ? S::notifyLiveOn() : S::liveAlertsFailed());
}

QCoro::Task<> LiveChannelHeaderModel::openDonate()
{
    // Links are kept as people wrote them ("pay.example/x"): read the way the channel's profile
    // opens them, and only an http(s) address with a host goes to the payment page.
    const std::optional<QUrl> link = WebAddress::typedLink(m_donateLink.value_or(QString()));
    // A missing link and one that can't be read as a web address end the same way.
    if (!link) {
        Q_EMIT snackBar(S::donateLinkMissing());
        co_return;
    }
    const LateGuard guard(this);
    std::optional<PaymentOutcome> outcome =
        co_await m_deps.paymentPage(link->toString(QUrl::FullyEncoded), S::donateTitle(m_preview.name()));
    if (!guard)
        co_return;
    // A donation is paid on the channel's own page, outside the service: there is nothing the app
    // could read again to confirm it, so a return that looks paid only says the viewer came back.
    if (outcome == PaymentOutcome::Success)
        outcome = PaymentOutcome::Unknown;
    Q_EMIT snackBar(PaymentOutcomes::noticeText(outcome));
}

QCoro::Task<> LiveChannelHeaderModel::openSub()
{
    const LateGuard guard(this);
    if (!m_deps.viewer()) {
        co_await m_deps.signInPage();
        // The sign-in page may be left without signing in, so the viewer is looked up again; with
        // one, the subscribing goes on without a second tap.
        if (!guard || !m_deps.viewer())
            co_return;
    }
    const qint64 channelId = m_preview.userId();
    if (channelId <= 0) {
        Q_EMIT snackBar(S::channelIdMissing());
        co_return;
    }
    const PageAnswer answer = co_await m_deps.subscribePage(channelId, m_preview.name());
    // Only an explicit true from the page means a subscription was made; a closed page or any
    // other answer changes nothing.
    if (!guard || !answer || answer->toBool() != true)
        co_return;
    AuthService *auth = m_deps.auth();
    if (!auth)
        co_return;
    try {
        const SubStatus status = co_await UserService(zvApp().client(), *auth).subStatus(channelId);
        // The header may show another channel by now, and this status must not be written over
        // that one's.
        if (!guard || m_preview.userId() != channelId)
            co_return;
        m_isSubscribed = status.subscribed();
        m_subTier = status.tier();
        Q_EMIT changed();
    } catch (...) {
        // The header keeps what it showed; the emoji still load below.
        ZvLog::swallowed(lcLive(), "the subscription status did not load again");
        if (!guard)
            co_return;
    }
    // The new subscriber emoji can be used in this chat at once.
    Q_EMIT subscriberEmojisWanted(channelId);
}

QString LiveChannelHeaderModel::subLabel() const
{
    if (!m_isSubscribed)
        return S::sub();
    // A tier below 1 names no level, so the plain label is used; tier 2 gives the label for tier
    // 2.
    return m_subTier < 1 ? S::subscribed() : S::subTier(m_subTier);
}

void LiveChannelHeaderModel::openZeloCheer()
{
    if (!m_deps.viewer()) {
        Q_EMIT loginRequired();
        return;
    }
    // The cheer goes to the channel's owner, for the stream on screen (0 while its id is not known:
    // the cheer then names no stream).
    const qint64 channelId = m_preview.userId();
    // The stream id is raised to at least 0, so -1 goes out as 0. Without a channel id there is
    // nobody to cheer for and nothing is sent.
    if (channelId > 0)
        Q_EMIT zeloCheerRequested(std::max<qint64>(m_preview.streamId(), 0), channelId, m_preview.name());
}

void LiveChannelHeaderModel::expand()
{
    if (!m_collapsed)
        return;
    m_collapsed = false;
    Q_EMIT changed();
}

void LiveChannelHeaderModel::collapse()
{
    if (m_collapsed)
        return;
    m_collapsed = true;
    Q_EMIT changed();
}

void LiveChannelHeaderModel::openStreamerProfile()
{
    const QString name = m_preview.username().trimmed();
    if (!name.isEmpty())
        Q_EMIT profileRequested(name);
}

void LiveChannelHeaderModel::openCategoryLives()
{
    const QString name = m_preview.category().trimmed();
    // Skips the same names as categoryChip, but an image makes no difference here: a category
    // shown as a picture still opens its list.
    if (name.isEmpty() || name.compare(QLatin1String("live"), Qt::CaseInsensitive) == 0)
        return;
    Q_EMIT categoryRequested(name);
}

void LiveChannelHeaderModel::openModGear()
{
    // The same button leads to the chat preferences for viewers who can't moderate. For those who
    // can, the flag tells the tools whether an owner or admin opened them.
    if (!m_canModerate) {
        Q_EMIT chatPrefsRequested();
        return;
    }
    Q_EMIT modToolsRequested(isOwnerOrAdmin());
}
