/*
 * Keeps each channel's chat in memory, lets made-up bots talk in it and answers the chat's HTTP
 * requests. configure() comes first, since it names the channels the bots use and writes their
 * opening history. From then on bot and viewer lines alike pass through append(), which gives out
 * id and time, trims the room and hands the event to `onPush`. Who may write, who follows and what
 * a command does is asked of callbacks, each of which may be unset. Rooms, random source and clock
 * are shared without a lock, so calls belong on one thread.
 */
#include "chatstore.h"

#include "authroutes.h"

#include <QDateTime>
#include <QHttpServerRequest>
#include <QJsonDocument>
#include <QUrlQuery>

namespace {

struct Bot
{
    // Read as Latin-1, here and when bot() compares names, so it must stay within that set;
    // `displayName` is read as UTF-8 and may hold any script.
    const char *username;
    const char *displayName;
    // Must differ from bot to bot: bot() stops at the first match, and purge() drops lines by this
    // id alone.
    qint64 userId;
    bool mod;
    bool subscriber;
};

const Bot bots[] = {
    {"sara.gamer", "سارا", 9101, false, true},
    {"reza_plays", "رضا", 9102, true, false},
    {"mina.m", "مینا", 9103, false, false},
    {"alex_k", "Alex", 9104, false, true},
    {"night.owl", "Night Owl", 9105, false, false},
    {"arash77", "آرش", 9106, false, false},
};

// The sizes of these tables go straight into bounded(), so adding or removing an entry changes
// what a seeded run says from the first draw on.
const char *const lines[] = {
    "سلام به همه 👋",
    "این مرحله خیلی سخته 😅",
    "دمت گرم، استریم عالیه",
    "کسی می‌دونه آهنگ پس‌زمینه چیه؟",
    "بریم برای باس آخر 🔥",
    "از تهران سلام!",
    "خسته نباشی داداش",
    "صدا یه کم پایینه",
    "این حرکت رو ببین 😂",
    "فردا هم استریم داری؟",
    "hello from Toronto!",
    "that was a clean play",
    "GG 👏",
    "what settings are you using?",
    "lol the timing on that",
    "first time here, loving it",
    "can you show the map again?",
    "let's gooo",
};

// Lines with the rich parts of chat: site emoji (one of them moving), links, mentions, hashtags and
// emoji runs, in both languages.
const char *const richLines[] = {
    ":zv_wave: سلام به همه!",
    "برنامه‌ی هفته اینجاست: https://zelvane.example/schedule (جمعه‌ها هم هست).",
    "@reza_football دمت گرم 👏👏",
    "#بازی_شب بهترین استریم این هفته :zv_fire:",
    "GG :zv_gg: :zv_party:",
    "clips are up at www.zelvane.example/clips!",
    "lol :zv_lol: @arman_cs you missed it",
    "family night 👨‍👩‍👧 #weekend",
    "<b>not bold</b> & still text :zv_cool:",
    ":zv_party: :zv_party: let's gooo",
    "#GG_EZ @sarasoltani نگاه کن",
    ":unknown_emoji: stays as text",
};

const char *const cheers[] = {"۵۰ زلو حمایت کرد ⚡", "cheered 100 Zelo ⚡"};

} // namespace

ChatStore &ChatStore::shared()
{
    static ChatStore store;
    return store;
}

// `seeded` switches only the clock; the random source takes `seed` either way. The opening lines
// go in without a push, so listeners hear nothing of them. `m_nextId` is not reset, so after a
// second call new rows still have higher ids than those a client has already seen.
void ChatStore::configure(const QList<std::pair<qint64, QString>> &channels, quint64 seed, bool seeded)
{
    // Folds both halves of the seed into the 32 bits used here: 0x0000000100000002 becomes 2 ^ 1 =
    // 3, while a seed below 2^32 stays as it is.
    m_random.seed(quint32(seed ^ (seed >> 32)));
    m_seeded = seeded;
    // A fixed clock for seeded runs, so the history reads the same every time.
    m_fixedTime = QDateTime(QDate(2026, 1, 1), QTime(20, 0), Qt::UTC).toSecsSinceEpoch();
    m_rooms.clear();
    m_channelIds.clear();
    for (const auto &[id, username] : channels) {
        m_channelIds << id;
        Room &room = m_rooms[id];
        // Stored lines count up from 1000, so the welcome pin's id 1 matches no row in the room.
        room.pin = QJsonObject{{"id", 1}, {"message", QStringLiteral("به چت خوش اومدید! لطفاً محترمانه صحبت کنید 🙏")}, {"username", username}, {"user_id", id}, {"is_streamer", 1}};
        for (int i = 0; i < 12; ++i)
            append(id, botLine(id), false);
    }
}

// In a seeded run each call moves the shared clock on by 7 seconds, whichever channel asks. The
// first channel's 12 opening lines thus run from 20:00:07 to 20:01:24, and the second channel
// starts at 20:01:31. Call it once per stored line, or later times shift.
QString ChatStore::timestamp()
{
    const QDateTime at = m_seeded ? QDateTime::fromSecsSinceEpoch(m_fixedTime += 7, Qt::UTC)
                                  : QDateTime::currentDateTimeUtc();
    return at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Builds a line without storing it; id and time come from append(). The order of the draws is part
// of the seeded result: bot, cheer, rich (skipped for a cheer), text, then reply (skipped for a
// cheer or an empty room). Moving or adding a draw changes all that follows.
QJsonObject ChatStore::botLine(qint64 channelId)
{
    const Bot &bot = bots[m_random.bounded(int(std::size(bots)))];
    // One line in 12 is a cheer; the others split evenly between rich and plain ones.
    const bool cheer = m_random.bounded(12) == 0;
    const bool rich = !cheer && m_random.bounded(2) == 0;
    const QString text = QString::fromUtf8(cheer      ? cheers[m_random.bounded(int(std::size(cheers)))]
                                               : rich ? richLines[m_random.bounded(int(std::size(richLines)))]
                                                      : lines[m_random.bounded(int(std::size(lines)))]);
    QJsonObject row{{"user_id", bot.userId},
                    {"username", QString::fromLatin1(bot.username)},
                    {"display_name", QString::fromUtf8(bot.displayName)},
                    {"message", text},
                    {"is_mod", bot.mod ? 1 : 0},
                    {"is_subscriber", bot.subscriber ? 1 : 0},
                    {"message_type", cheer ? "zelo" : "chat"}};
    // Now and then a line answers the one before it (the viewer's own among them).
    const QList<QJsonObject> &room = m_rooms.value(channelId).rows;
    // The empty check guards last() below, and it means that a room's very first line never
    // answers anything.
    if (!cheer && !room.isEmpty() && m_random.bounded(4) == 0) {
        const QJsonObject &answered = room.last();
        row.insert("reply_to_id", answered.value("id"));
        row.insert("reply_message", answered.value("message"));
        row.insert("reply_username", answered.value("username"));
        row.insert("reply_display_name", answered.value("display_name"));
    }
    return row;
}

// A client that fell behind catches up page by page, passing the last id it got: with 120 newer
// rows it receives 50, 50 and then 20. An unknown channel gives an empty array, and reading it
// creates no room.
QJsonArray ChatStore::messages(qint64 channelId, qint64 afterId) const
{
    const QList<QJsonObject> rows = m_rooms.value(channelId).rows;
    QJsonArray out;
    if (afterId <= 0) {
        // Signed arithmetic matters here: 12 rows give 12 - 50 = -38, which is raised to 0, while
        // 120 rows start at index 70.
        for (qsizetype i = std::max<qsizetype>(0, rows.size() - pageSize); i < rows.size(); ++i)
            out.append(rows.at(i));
        return out;
    }
    for (const QJsonObject &row : rows) {
        if (row.value("id").toInteger() > afterId && out.size() < pageSize)
            out.append(row);
    }
    return out;
}

QJsonValue ChatStore::pinned(qint64 channelId) const
{
    return m_rooms.contains(channelId) ? m_rooms.value(channelId).pin : QJsonValue(QJsonValue::Null);
}

// Does not ask `refusal`; that is up to the caller. The author's fields become the base of the
// row, and the message, type, id, channel and time are written over them.
QJsonObject ChatStore::post(qint64 channelId, QJsonObject author, const QString &text, qint64 replyToId, const QString &type)
{
    QJsonObject row = std::move(author);
    row.insert("message", text);
    row.insert("message_type", type);
    if (replyToId > 0) {
        // The quoted text is copied into the new row, so it outlives the line it answers. If that
        // line is no longer stored, or belongs to another channel, the new one is kept as a plain
        // line without reply fields.
        for (const QJsonObject &answered : m_rooms.value(channelId).rows) {
            if (answered.value("id").toInteger() == replyToId) {
                row.insert("reply_to_id", replyToId);
                row.insert("reply_message", answered.value("message"));
                row.insert("reply_username", answered.value("username"));
                row.insert("reply_display_name", answered.value("display_name"));
            }
        }
    }
    return append(channelId, std::move(row), true);
}

// Creates the room when the channel is unknown, but leaves `m_channelIds` alone, so bots do not
// start talking there. The row is stored before `onPush` runs, so a handler that reads the room
// finds it.
QJsonObject ChatStore::append(qint64 channelId, QJsonObject row, bool push)
{
    Room &room = m_rooms[channelId];
    row.insert("id", m_nextId++);
    row.insert("channel_id", channelId);
    row.insert("created_at", timestamp());
    room.rows << row;
    // The store keeps what a long evening of chat would; older lines go.
    if (room.rows.size() > 500)
        room.rows.remove(0, room.rows.size() - 500);
    if (push && onPush) {
        // The event gets its "type" on a copy; stored rows carry only "message_type".
        QJsonObject event = row;
        event.insert("type", "message");
        onPush(channelId, event);
    }
    return row;
}

void ChatStore::botTickAll()
{
    for (const qint64 channelId : std::as_const(m_channelIds)) {
        // The line is drawn before `refusal` is asked, so a silenced bot still uses up its random
        // numbers, but no id and no time. The `true` counts bots as followers.
        const QJsonObject line = botLine(channelId);
        if (!refusal || !refusal(channelId, line.value("user_id").toInteger(), true))
            append(channelId, line, true);
    }
}

void ChatStore::botTick()
{
    // With no channels, at() below would be out of range.
    if (m_channelIds.isEmpty())
        return;
    const qint64 channelId = m_channelIds.at(m_random.bounded(int(m_channelIds.size())));
    const QJsonObject line = botLine(channelId);
    // A banned or timed-out bot says nothing.
    if (!refusal || !refusal(channelId, line.value("user_id").toInteger(), true))
        append(channelId, line, true);
}

std::optional<QJsonObject> ChatStore::bot(qint64 userId, const QString &username)
{
    for (const Bot &b : bots) {
        // An empty name is left out of the comparison, so a lookup by id alone depends on the id.
        // If id and name point to different bots, the earlier table entry wins.
        if (b.userId == userId || (!username.isEmpty() && username.compare(QLatin1String(b.username), Qt::CaseInsensitive) == 0))
            return QJsonObject{{"id", b.userId},
                               {"username", QString::fromLatin1(b.username)},
                               {"display_name", QString::fromUtf8(b.displayName)},
                               {"is_mod", b.mod ? 1 : 0},
                               {"is_subscriber", b.subscriber ? 1 : 0}};
    }
    return std::nullopt;
}

std::optional<QJsonObject> ChatStore::row(qint64 channelId, qint64 messageId) const
{
    for (const QJsonObject &r : m_rooms.value(channelId).rows) {
        if (r.value("id").toInteger() == messageId)
            return r;
    }
    return std::nullopt;
}

bool ChatStore::remove(qint64 channelId, qint64 messageId)
{
    Room &room = m_rooms[channelId];
    const qsizetype removed = room.rows.removeIf([messageId](const QJsonObject &r) { return r.value("id").toInteger() == messageId; });
    if (removed == 0)
        return false;
    if (onPush)
        onPush(channelId, QJsonObject{{"type", "delete_message"}, {"message_id", messageId}});
    return true;
}

void ChatStore::purge(qint64 channelId, qint64 userId)
{
    Room &room = m_rooms[channelId];
    QJsonArray ids;
    // Collects the ids while removing, so a single event can name all the lines that went, in room
    // order. A user without lines causes no event.
    room.rows.removeIf([&](const QJsonObject &r) {
        if (r.value("user_id").toInteger() != userId)
            return false;
        ids.append(r.value("id"));
        return true;
    });
    if (onPush && !ids.isEmpty())
        onPush(channelId, QJsonObject{{"type", "purge_user_messages"}, {"user_id", userId}, {"message_ids", ids}});
}

bool ChatStore::pin(qint64 channelId, qint64 messageId)
{
    const std::optional<QJsonObject> line = row(channelId, messageId);
    if (!line)
        return false;
    // The pin is a copy of the row, so it stays when the line is later trimmed from the room.
    m_rooms[channelId].pin = *line;
    if (onPush)
        onPush(channelId, QJsonObject{{"type", "pin_message"}, {"pinned", *line}});
    return true;
}

// Uses the same event type as pin(), with null for "no pin", and sends it even if nothing was
// pinned.
void ChatStore::unpin(qint64 channelId)
{
    m_rooms[channelId].pin = QJsonValue(QJsonValue::Null);
    if (onPush)
        onPush(channelId, QJsonObject{{"type", "pin_message"}, {"pinned", QJsonValue(QJsonValue::Null)}});
}

QHttpServerResponse ChatStore::handleHttp(const QHttpServerRequest &req)
{
    const QUrlQuery query(req.url());
    const QString action = query.queryItemValue(QStringLiteral("action"));
    auto json = [](const QJsonObject &o, QHttpServerResponse::StatusCode status = QHttpServerResponse::StatusCode::Ok) {
        return QHttpServerResponse(o, status);
    };
    // A missing or non-numeric number reads as 0: without `after_id` the client gets the latest
    // page, without `channel_id` an empty one.
    if (action == QLatin1String("messages") && req.method() == QHttpServerRequest::Method::Get) {
        const qint64 channel = query.queryItemValue(QStringLiteral("channel_id")).toLongLong();
        const qint64 after = query.queryItemValue(QStringLiteral("after_id")).toLongLong();
        return json({{"success", true}, {"messages", messages(channel, after)}, {"pinned", pinned(channel)}});
    }
    if (action == QLatin1String("send") && req.method() == QHttpServerRequest::Method::Post) {
        // Only a viewer with a session may write: a cookie or a bearer token must come along.
        if (req.value("authorization").isEmpty() && req.value("cookie").isEmpty())
            return json({{"success", false}, {"error", "Sign in to chat"}}, QHttpServerResponse::StatusCode::Unauthorized);
        // A body that is not a JSON object reads as empty, so it is turned down by the token check
        // below, not as a bad message.
        const QJsonObject body = QJsonDocument::fromJson(req.body()).object();
        const QString token = body.value("csrf_token").toString();
        if (token.isEmpty() || token.toUtf8() != req.value("x-csrf-token"))
            return json({{"success", false}, {"error", "Invalid security token"}, {"csrf_refresh", true}},
                        QHttpServerResponse::StatusCode::Forbidden);
        const qint64 channel = body.value("channel_id").toInteger();
        const QString text = body.value("message").toString().trimmed();
        if (channel <= 0 || text.isEmpty())
            return json({{"success", false}, {"error", "Empty message"}}, QHttpServerResponse::StatusCode::BadRequest);
        // Counts UTF-16 units, not visible characters: an emoji such as 👏 takes two, so 250 of
        // them fit and 251 do not.
        if (text.size() > 500)
            return json({{"success", false}, {"error", "Message too long"}}, QHttpServerResponse::StatusCode::BadRequest);
        // The line is the signed-in sample account's; a session without one writes as "you".
        QJsonObject author{{"username", "you"}, {"display_name", "You"}, {"user_id", 0}};
        const std::optional<QJsonObject> sender = AuthRoutes::shared().viewer(req);
        // A chat command is carried out, not shown as a line.
        if (command && text.startsWith(QLatin1Char('/'))) {
            // Commands are tried before `refusal` is asked. An empty result means the text was no
            // command, and it goes on as an ordinary line.
            if (std::optional<QHttpServerResponse> done = command(sender.value_or(QJsonObject()), channel, text))
                return std::move(*done);
        }
        if (const std::optional<QJsonObject> &viewer = sender) {
            author = {{"username", viewer->value("username")},
                      {"display_name", viewer->value("display_name")},
                      {"user_id", viewer->value("id")}};
            // Channel ids are the streamers' user ids, so equality means the streamer is writing
            // in their own chat.
            if (viewer->value("id").toInteger() == channel)
                author.insert("is_streamer", 1);
        }
        // The chat's settings, bans and time-outs decide who may write.
        if (refusal) {
            // The local name hides the member, hence `this->`. Without the callback the sender
            // counts as not following.
            const bool follows = this->follows && this->follows(req, channel);
            if (const std::optional<QString> why = refusal(channel, author.value("user_id").toInteger(), follows))
                return json({{"success", false}, {"error", *why}}, QHttpServerResponse::StatusCode::Forbidden);
        }
        const QJsonObject stored = post(channel, author, text, body.value("reply_to_id").toInteger());
        return json({{"success", true}, {"message", stored}});
    }
    return json({{"success", false}, {"error", "Unknown action"}}, QHttpServerResponse::StatusCode::NotFound);
}
