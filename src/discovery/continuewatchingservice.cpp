/*
 * Keeps the list of recently opened channels in memory and mirrors it to the preferences under a
 * key made from the current account. Changes follow one path: the list is updated, changed() is
 * emitted, then the stored copy is rewritten or removed. Switching the account only reads, since
 * each earlier change was already written under the old key.
 */
#include "continuewatchingservice.h"

#include "core/app/appcontext.h"
#include "core/diag/zvlog.h"
#include "core/settings/preferencekeys.h"
#include "session/authstate.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>

ContinueWatchingService::ContinueWatchingService(QObject *parent)
    : QObject(parent)
{
}

void ContinueWatchingService::load()
{
    QList<StreamPreview> items;
    // A key never written gives an empty text, which parses to no array, so a first run ends with
    // an empty list and no log line.
    const QString text = zvApp().preferences().getString(storeKeyFor(m_account)).value_or(QString());
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (document.isArray()) {
        try {
            for (const QJsonValue &entry : document.array()) {
                if (!entry.isObject())
                    continue;
                StreamPreview preview = StreamPreview::fromCacheJson(entry.toObject());
                if (!preview.username().isEmpty())
                    items.append(std::move(preview));
            }
        } catch (const std::exception &) {
            // One entry of the wrong shape means the list can't be trusted.
            ZvLog::swallowed(lcDiscovery(), "the continue-watching list is damaged");
            // Drops the entries read before the damaged one too, so the list is never shown in
            // part.
            items.clear();
        }
    }
    m_items = std::move(items);
    Q_EMIT changed();
}

QString ContinueWatchingService::storeKeyFor(qint64 accountId)
{
    // Account 42 gets the plain key followed by "_u42"; 0 and negative ids share the plain key.
    if (accountId <= 0)
        return PreferenceKeys::continueWatching.key();
    return PreferenceKeys::continueWatching.key() + QStringLiteral("_u") + QString::number(accountId);
}

void ContinueWatchingService::watchSession(AuthState *auth)
{
    if (!auth)
        return;
    const auto follow = [this, auth] { setAccount(auth->user() ? auth->user()->id() : 0); };
    // Passing this as the context ends the connection when the service is destroyed, so the lambda
    // never runs on a dead object.
    connect(auth, &AuthState::changed, this, follow);
    // Picks up an account already signed in. With no one signed in the id is 0, which is also the
    // starting value, so nothing is read here and the signed-out list comes only from load().
    follow();
}

void ContinueWatchingService::setAccount(qint64 accountId)
{
    accountId = std::max<qint64>(0, accountId);
    if (accountId == m_account)
        return;
    // Set before loading, because load() builds its key from it; the other way round the old
    // account's list would be read again.
    m_account = accountId;
    load();
}

void ContinueWatchingService::fillIn(const StreamPreview &details)
{
    const QString key = StreamPreview::channelKey(details.username());
    if (key.isEmpty())
        return;
    for (StreamPreview &entry : m_items) {
        if (StreamPreview::channelKey(entry.username()) != key)
            continue;
        const auto blank = [](const std::optional<QString> &text) { return !text || text->trimmed().isEmpty(); };
        StreamPreview::Changes changes;
        // A detail is taken only where the entry is blank and the new value is not: an entry with
        // a display name but no avatar gains the avatar and keeps its name.
        if (blank(entry.avatarUrl()) && !blank(details.avatarUrl()))
            changes.avatarUrl = details.avatarUrl();
        if (blank(entry.displayName()) && !blank(details.displayName()))
            changes.displayName = details.displayName();
        if (blank(entry.thumbnailUrl()) && !blank(details.thumbnailUrl()))
            changes.thumbnailUrl = details.thumbnailUrl();
        if (blank(entry.categoryImageUrl()) && !blank(details.categoryImageUrl()))
            changes.categoryImageUrl = details.categoryImageUrl();
        if (entry.userId() <= 0 && details.userId() > 0)
            changes.userId = details.userId();
        // Nothing to add means no signal and no write, so repeated calls with the same details
        // cost little.
        if (!changes.avatarUrl && !changes.displayName && !changes.thumbnailUrl && !changes.categoryImageUrl
            && !changes.userId)
            return;
        entry = entry.copyWith(changes);
        // The entry isn't used after this point, since a slot may replace the list it refers into.
        Q_EMIT changed();
        store();
        return;
    }
}

void ContinueWatchingService::remember(const StreamPreview &preview)
{
    const QString key = StreamPreview::channelKey(preview.username());
    if (key.isEmpty())
        return;
    // A playlist address goes stale within minutes; the live screen asks for a fresh one.
    StreamPreview::Fields fields = preview.fields();
    fields.hlsUrl.reset();

    // The new entry takes the first of the 18 places. With 18 others stored, the oldest drops out;
    // when the channel was among the 18, its old entry is skipped and the other 17 stay.
    QList<StreamPreview> items{StreamPreview(std::move(fields))};
    for (const StreamPreview &entry : std::as_const(m_items)) {
        if (items.size() >= limit)
            break;
        if (StreamPreview::channelKey(entry.username()) != key)
            items.append(entry);
    }
    m_items = std::move(items);
    Q_EMIT changed();
    store();
}

void ContinueWatchingService::remove(const QString &username)
{
    const QString key = StreamPreview::channelKey(username);
    if (key.isEmpty())
        return;
    m_items.removeIf([&](const StreamPreview &entry) { return StreamPreview::channelKey(entry.username()) == key; });
    Q_EMIT changed();
    store();
}

void ContinueWatchingService::clear()
{
    m_items.clear();
    Q_EMIT changed();
    // Removes the key instead of storing an empty array; load() reads both as an empty list.
    zvApp().preferences().remove(storeKeyFor(m_account));
}

QVariantList ContinueWatchingService::itemsList() const
{
    QVariantList list;
    list.reserve(m_items.size());
    for (const StreamPreview &entry : m_items)
        list.append(QVariant::fromValue(entry));
    return list;
}

void ContinueWatchingService::store() const
{
    QJsonArray list;
    for (const StreamPreview &entry : m_items)
        list.append(entry.toCacheJson());
    // Writes the whole list each time, so one successful write also carries any change that an
    // earlier one lost.
    zvApp().preferences().setString(storeKeyFor(m_account),
                                    QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact)));
}
