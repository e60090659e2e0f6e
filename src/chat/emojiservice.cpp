/*
 * Fetches custom emoji from the site and merges them into one name-to-picture map, beside the
 * separate site, GIF and pack lists. The emoji loads share one path: take a LateGuard, ask through
 * getJson, check the guard, parse the reply into locals, then store them, update the map and emit
 * changed(). After a wait, members are touched only once the guard has held, because the service
 * may be gone by then. Since parsing fills locals first, a row that throws leaves the stored lists
 * as they were.
 */
#include "emojiservice.h"

#include "core/async/lateguard.h"
#include "core/diag/zvlog.h"
#include "core/json/jsonreader.h"
#include "core/net/apiclient.h"
#include "core/net/replyreader.h"
#include "core/net/siterequest.h"
#include "core/net/webaddress.h"

#include <algorithm>

namespace {

using namespace JsonReader;

// Run on the client alone: the service may go while a request is out, the client never does.
QCoro::Task<ApiReply> getJson(ApiClient *client, QString path, QueryParams query)
{
    co_await client->init();
    ApiRequest request;
    request.path = std::move(path);
    request.query = std::move(query);
    request.headers = SiteRequest::headers();
    request.headers.append(std::pair<QByteArray, QByteArray>("Accept", "application/json"));
    co_return co_await client->send(std::move(request));
}

const QString emojisPath = QStringLiteral("/api/emojis.php");

// Built outside the coroutines: GCC 12 can't hold an initializer list across a co_await.
QueryParams actionQuery(const QString &action)
{
    return {{QStringLiteral("action"), action}};
}

QueryParams approvedList(const QString &type)
{
    return {{QStringLiteral("action"), QStringLiteral("list")},
            {QStringLiteral("type"), type},
            {QStringLiteral("status"), QStringLiteral("approved")}};
}

// A name is held once: a repeat takes the earlier entry's place instead of going to the end. Rows
// a, b, a give a, b, with the picture of the second a.
void putOrdered(QList<EmojiInfo> &list, const EmojiInfo &e)
{
    for (EmojiInfo &held : list) {
        if (held.name == e.name) {
            held = e;
            return;
        }
    }
    list.append(e);
}

// A text value or none; any other kind fails the whole load.
// Keys as plain literals: GCC 12 can't keep a UTF-16 literal in a coroutine frame.
QString trimmedText(const QJsonObject &o, const char *key)
{
    return optString(o, QString::fromLatin1(key)).value_or(QString()).trimmed();
}

std::optional<QString> optionalText(const QJsonObject &o, const char *key)
{
    return optString(o, QString::fromLatin1(key));
}

std::optional<qint64> optionalInt(const QJsonObject &o, const char *key)
{
    return optInt(o, QString::fromLatin1(key));
}

} // namespace

EmojiService::EmojiService(ApiClient &client, QObject *parent)
    : QObject(parent)
    , m_client(client)
{
}

// The picture is looked for in three places: the row's `url`, then its `filename` among the
// uploaded emojis, then the picture the map already holds for that name. A row with only a name is
// thus kept if the map knows it and dropped if not.
std::optional<EmojiInfo> EmojiService::rowEntry(const QJsonObject &row) const
{
    const QString name = trimmedText(row, "name");
    if (name.isEmpty())
        return std::nullopt;
    QString url = trimmedText(row, "url");
    if (url.isEmpty()) {
        const QString file = trimmedText(row, "filename");
        if (!file.isEmpty())
            url = WebAddress::upload(file, QStringLiteral("emojis"));
        else
            url = m_emojiMap.value(name).url;
    }
    if (url.isEmpty())
        return std::nullopt;
    return EmojiInfo{name, url};
}

// None and an empty list differ: none makes the caller keep what it had, while an empty `emojis`
// array gives an empty list that replaces it.
std::optional<QList<EmojiInfo>> EmojiService::listOf(const ApiReply &reply) const
{
    const std::optional<QJsonObject> body = ReplyReader::object(reply);
    if (!body || !body->value(QLatin1String("emojis")).isArray())
        return std::nullopt;
    QList<EmojiInfo> rows;
    for (const QJsonValue &v : body->value(QLatin1String("emojis")).toArray()) {
        if (!v.isObject())
            continue;
        if (const std::optional<EmojiInfo> e = rowEntry(v.toObject()))
            putOrdered(rows, *e);
    }
    return rows;
}

// `list` is one of this object's own lists. Names are added to the map but not taken out, so a
// token whose row is gone from the new list still draws. The signal comes last, when list and map
// are both set.
void EmojiService::keepList(QList<EmojiInfo> &list, QList<EmojiInfo> rows)
{
    list = std::move(rows);
    for (const EmojiInfo &e : std::as_const(list))
        putInMap(e);
    Q_EMIT changed();
}

QCoro::Task<> EmojiService::ensureLoaded()
{
    // An empty site list counts as not loaded, so the next call asks for both again.
    if (m_loaded && !m_siteList.isEmpty())
        co_return;
    const LateGuard guard(this);
    ApiClient *client = &m_client;
    try {
        const ApiReply reply = co_await getJson(client, emojisPath, actionQuery(QStringLiteral("public_map")));
        if (!guard)
            co_return;
        const std::optional<QJsonObject> body = ReplyReader::object(reply);
        if (body && body->value(QLatin1String("emojis")).isObject()) {
            const QJsonObject map = body->value(QLatin1String("emojis")).toObject();
            EmojiMap next;
            // Starts from the GIFs already held, so the public map can add to them or replace one
            // of the same name, but not drop any.
            QList<EmojiInfo> gifs = m_gifList;
            for (auto it = map.begin(); it != map.end(); ++it) {
                if (!it.value().isObject())
                    continue;
                const QJsonObject entry = it.value().toObject();
                const QString url = trimmedText(entry, "url");
                if (url.isEmpty())
                    continue;
                const EmojiInfo info{it.key(), url};
                next.insert(info.name, info);
                if (optionalText(entry, "kind").value_or(QStringLiteral("emoji")) == QLatin1String("gif"))
                    putOrdered(gifs, info);
            }
            // The packs, the site list and the GIFs already held stay drawable: a public map that
            // arrives after them must not turn their tokens back into text.
            for (const StreamerEmojiPack &pack : std::as_const(m_packs))
                for (const EmojiInfo &e : pack.emojis)
                    next.insert(e.name, e);
            // No wait lies between copying the held lists and storing the result, so no other load
            // can slip in and be lost. For a name held twice the later insert wins: a GIF over a
            // site emoji, that over a pack's, that over the public one. loadSiteList then writes
            // its rows on top.
            m_emojiMap = std::move(next);
            for (const EmojiInfo &e : std::as_const(m_siteList))
                putInMap(e);
            m_gifList = std::move(gifs);
            for (const EmojiInfo &e : std::as_const(m_gifList))
                putInMap(e);
            Q_EMIT changed();
        }
        co_await loadSiteList();
    } catch (...) {
        ZvLog::swallowed(lcChat(), "emoji map not loaded");
    }
    if (guard)
        m_loaded = true;
}

// Catches its own failures, so the public map that ensureLoaded has just stored stays in use
// without a new site list.
QCoro::Task<> EmojiService::loadSiteList()
{
    const LateGuard guard(this);
    ApiClient *client = &m_client;
    try {
        const ApiReply reply = co_await getJson(client, emojisPath, approvedList(QStringLiteral("site")));
        if (!guard)
            co_return;
        if (std::optional<QList<EmojiInfo>> rows = listOf(reply))
            keepList(m_siteList, std::move(*rows));
    } catch (...) {
        ZvLog::swallowed(lcChat(), "site emoji not loaded");
    }
}

// m_gifAccess is unset, no or yes. An administrator sets yes at once, even over a stored no;
// otherwise the first answer is kept, and a failed read counts as no.
QCoro::Task<> EmojiService::resolveGifAccess(bool allowed)
{
    if (allowed) {
        m_gifAccess = true;
        co_return;
    }
    if (m_gifAccess.has_value())
        co_return;
    const LateGuard guard(this);
    ApiClient *client = &m_client;
    bool access = false;
    try {
        const ApiReply reply = co_await getJson(client, QStringLiteral("/api/site-membership.php"), actionQuery(QStringLiteral("status")));
        const std::optional<QJsonObject> body = ReplyReader::object(reply);
        if (reply.status == 200 && body) {
            // The first key that is present and not null decides. With `active_plan` null and
            // `plan` "Plus", the text becomes "plus" and gives access; with `active_plan` "none",
            // a `plan` of "ultra" is not looked at.
            QString plan = QStringLiteral("none");
            static const char *const planKeys[] = {"active_plan", "plan", "site_member_plan"};
            for (const char *key : planKeys) {
                const QJsonValue v = body->value(QLatin1String(key));
                if (!v.isNull() && !v.isUndefined()) {
                    plan = textForm(v);
                    break;
                }
            }
            plan = plan.toLower();
            access = plan == QLatin1String("plus") || plan == QLatin1String("ultra");
        }
    } catch (...) {
        ZvLog::swallowed(lcChat(), "membership status not read");
    }
    // An administrator's access granted meanwhile stays.
    if (guard && !m_gifAccess.has_value())
        m_gifAccess = access;
}

QCoro::Task<> EmojiService::loadMembershipGifs(bool allowed)
{
    const LateGuard guard(this);
    co_await resolveGifAccess(allowed);
    // The guard is tested first because the other two tests read members. An unset access also
    // differs from true, so it stops here as a no does.
    if (!guard || m_gifAccess != true || m_gifsLoaded)
        co_return;
    ApiClient *client = &m_client;
    try {
        const ApiReply reply = co_await getJson(client, emojisPath, approvedList(QStringLiteral("gif")));
        if (!guard)
            co_return;
        // Replaces the whole list, including GIFs that came with the public map; their names stay
        // in the map.
        if (std::optional<QList<EmojiInfo>> rows = listOf(reply))
            keepList(m_gifList, std::move(*rows));
    } catch (...) {
        ZvLog::swallowed(lcChat(), "GIFs not loaded");
    }
    if (guard)
        m_gifsLoaded = true;
}

QCoro::Task<> EmojiService::loadAllowedStreamerEmojis(qint64 streamerId)
{
    // A newer load wins; its packs replace whatever an older, overlapping load would have added.
    ++m_packGeneration;
    // Ties the guard to this call's generation: if a second call raises it from 1 to 2, the first
    // finds its guard false after the wait and stores nothing.
    const LateGuard mine(this, m_packGeneration);
    // The old packs go before the request, so a load that fails ends with none.
    if (!m_packs.isEmpty()) {
        m_packs.clear();
        Q_EMIT changed();
    }
    ApiClient *client = &m_client;
    try {
        const ApiReply reply = co_await getJson(client, QStringLiteral("/api/subscriptions.php"), actionQuery(QStringLiteral("sub_emoji_packs")));
        if (!mine || reply.status == 401)
            co_return;
        const std::optional<QJsonObject> body = ReplyReader::object(reply);
        if (!body || !body->value(QLatin1String("packs")).isArray())
            co_return;
        QList<StreamerEmojiPack> packs;
        QList<EmojiInfo> added;
        for (const QJsonValue &v : body->value(QLatin1String("packs")).toArray()) {
            if (!v.isObject())
                continue;
            const QJsonObject o = v.toObject();
            StreamerEmojiPack pack;
            pack.streamerId = optionalInt(o, "streamer_id").value_or(0);
            QJsonValue rows = o.value(QLatin1String("emojis"));
            if (absent(rows))
                rows = o.value(QLatin1String("items"));
            if (!rows.isArray())
                continue;
            for (const QJsonValue &r : rows.toArray()) {
                if (!r.isObject())
                    continue;
                const QJsonObject row = r.toObject();
                const QString name = trimmedText(row, "name");
                const QString url = trimmedText(row, "url");
                // There is no fallback to a file name or the map as in rowEntry: a pack's row
                // needs both texts.
                if (name.isEmpty() || url.isEmpty())
                    continue;
                pack.emojis.append(EmojiInfo{name, url});
            }
            if (pack.emojis.isEmpty())
                continue;
            pack.username = trimmedText(o, "username");
            pack.displayName = trimmedText(o, "display_name");
            if (const std::optional<QString> avatar = optionalText(o, "avatar_url"))
                pack.avatarUrl = avatar->trimmed();
            pack.isOwn = o.value(QLatin1String("is_own")) == QJsonValue(true);
            added += pack.emojis;
            packs.append(pack);
        }
        // Keeps the service's order within both groups: ids 7, 3, 9, 3 for streamer 3 become 3, 3,
        // 7, 9. An id of 0 stands for a missing one, so it moves nothing.
        if (streamerId > 0)
            std::stable_partition(packs.begin(), packs.end(),
                                  [streamerId](const StreamerEmojiPack &p) { return p.streamerId == streamerId; });
        for (const EmojiInfo &e : std::as_const(added))
            putInMap(e);
        m_packs = packs;
        Q_EMIT changed();
    } catch (...) {
        // A row of the wrong shape ends the load with no packs.
        ZvLog::swallowed(lcChat(), "subscriber packs not loaded");
    }
}
