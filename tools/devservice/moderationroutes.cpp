/*
 * Decides who may write in a channel's chat and carries out the moderators' actions, holding bans,
 * timeouts, moderators, VIPs and chat settings per channel in memory, plus site-wide bans.
 * attach() hooks it into ChatStore, which can then ask refusal() about a writer and pass lines to
 * command(). HTTP requests enter at handle(), which answers reads itself and sends the rest to
 * write() after the sign-in and token checks. Most slash commands are turned into the same JSON
 * body and also end in write(), so both ways in share one set of rules. A channel is identified by
 * its owner's user id throughout.
 */
#include "moderationroutes.h"

#include "authroutes.h"
#include "catalog.h"
#include "chatstore.h"
#include "routekit.h"

#include <QHttpServerRequest>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

namespace {

using Status = QHttpServerResponder::StatusCode;

// Refusals carry their text in both languages: the service does not know the viewer's.
QHttpServerResponse refuse(const char *en, const char *fa, Status status)
{
    // The texts are UTF-8 literals joined as English, a middle dot, then Persian. The HTTP status
    // is set as well as success false.
    return RouteKit::plainJson({{"success", false}, {"error", QString::fromUtf8(en) + QStringLiteral(" · ") + QString::fromUtf8(fa)}}, status);
}

// Accepts a JSON number or a string of digits, so 15 and "15" both give 15. Anything else, a
// missing key included, gives 0, which the id and duration checks in write() turn down.
qint64 number(const QJsonObject &body, const char *key)
{
    const QJsonValue v = body.value(QLatin1String(key));
    return v.isDouble() ? qint64(v.toDouble()) : v.toString().toLongLong();
}

constexpr qint64 ownerOfSubscribers = 103; // the channel the first sample account subscribes to

} // namespace

ModerationRoutes &ModerationRoutes::shared()
{
    static ModerationRoutes routes;
    return routes;
}

// Keeps the pointer without owning it, so the catalog must outlive the requests. Call it before
// the chat is served: until then ChatStore has neither of the two hooks set below.
void ModerationRoutes::attach(Catalog *catalog)
{
    m_catalog = catalog;
    // The first sample account moderates one channel's chat; the bot reza_plays another's.
    m_moderators[102].insert(1001);
    // Asked about a writer: an empty answer lets the line through, a text is the reason it is
    // refused.
    ChatStore::shared().refusal = [this](qint64 channelId, qint64 userId, bool follows) {
        return refusal(channelId, userId, follows);
    };
    // Offered a line: an empty answer means it is ordinary chat, a response means it was handled
    // as a command, successfully or not.
    ChatStore::shared().command = [this](const QJsonObject &viewer, qint64 channelId, const QString &line) {
        return command(viewer, channelId, line);
    };
}

bool ModerationRoutes::banned(qint64 channelId, qint64 userId) const
{
    // value() yields an empty list for a channel without bans and adds no entry, which keeps this
    // usable from const methods.
    for (const Ban &b : m_bans.value(channelId)) {
        if (b.userId == userId)
            return true;
    }
    return false;
}

// The first match wins, so the order is part of the result: an administrator in their own channel
// reads as streamer, and one who is also named moderator reads as site_admin. Everyone else is a
// viewer, the one role that cannot moderate.
QString ModerationRoutes::roleOf(const QJsonObject &viewer, qint64 channelId) const
{
    const qint64 id = viewer.value("id").toInteger();
    if (id == channelId)
        return QStringLiteral("streamer");
    if (viewer.value("is_admin").toBool())
        return QStringLiteral("site_admin");
    if (m_moderators.value(channelId).contains(id))
        return QStringLiteral("moderator");
    return QStringLiteral("viewer");
}

// Searches sign-in accounts, then the chat's bots, then catalog channels, and the first hit
// supplies the names. An empty object means nobody has this id; callers test for that before using
// the fields.
QJsonObject ModerationRoutes::userOf(qint64 userId) const
{
    if (const std::optional<QJsonObject> account = AuthRoutes::shared().accountById(userId))
        return {{"id", userId},
                {"username", account->value("username")},
                {"display_name", account->value("display_name")},
                {"avatar", "default.png"},
                {"is_admin", account->value("is_admin").toBool()},
                {"show_admin_badge", account->value("is_admin").toBool() ? 1 : 0}};
    if (const std::optional<QJsonObject> bot = ChatStore::bot(userId))
        return {{"id", userId}, {"username", bot->value("username")}, {"display_name", bot->value("display_name")}, {"avatar", "default.png"}, {"is_mod", bot->value("is_mod")}};
    if (m_catalog) {
        for (const Channel &c : m_catalog->channels()) {
            if (c.userId == userId)
                return {{"id", userId}, {"username", c.username}, {"display_name", c.displayName}, {"is_streamer", true}};
        }
    }
    return {};
}

// Returns the text to show a writer who may not post, or nothing when they may. Bans and timeouts
// come before the exemption for owners, moderators and administrators, so a moderator who is timed
// out is refused like anyone else, while the locked, subscriber and follower settings never reach
// them.
std::optional<QString> ModerationRoutes::refusal(qint64 channelId, qint64 userId, bool follows) const
{
    auto both = [](const char *en, const char *fa) { return QString::fromUtf8(en) + QStringLiteral(" · ") + QString::fromUtf8(fa); };
    if (m_siteBans.contains(userId))
        return both("You are banned from the site", "شما از سایت بن شده‌اید");
    if (banned(channelId, userId))
        return both("You are banned from this chat", "شما از این چت بن شده‌اید");
    // Expired timeouts are not removed from the table; the comparison with the current time makes
    // them harmless. A user without one gets an invalid date here.
    const QDateTime until = m_timeouts.value(channelId).value(userId);
    if (until.isValid() && until > QDateTime::currentDateTimeUtc())
        return both("You are timed out in this chat", "شما در این چت تایم‌اوت هستید");
    // The owner, moderators and administrators write whatever the settings say.
    const std::optional<QJsonObject> account = AuthRoutes::shared().accountById(userId);
    if (userId == channelId || m_moderators.value(channelId).contains(userId) || (account && account->value("is_admin").toBool()))
        return std::nullopt;
    // A channel whose settings were never changed yields a default-constructed Settings, without
    // adding an entry.
    const Settings settings = m_settings.value(channelId);
    if (settings.locked)
        return both("The chat is locked", "چت قفل است");
    if (settings.subOnly) {
        const std::optional<QJsonObject> bot = ChatStore::bot(userId);
        // A writer counts as a subscriber if they are a bot marked is_subscriber 1, or account
        // 1001 in channel 103. Subscriptions are not looked up anywhere else here.
        const bool subscriber = (bot && bot->value("is_subscriber").toInt() == 1) || (userId == 1001 && channelId == ownerOfSubscribers);
        if (!subscriber)
            return both("Only subscribers can chat here", "فقط مشترک‌ها می‌توانند اینجا چت کنند");
    }
    // Only whether the number is positive matters: `follows` says that the user follows, not for
    // how long, so 10 and 60 minutes act alike. Bots are exempt, as they have no follow state to
    // check.
    if (settings.followOnlyMinutes && *settings.followOnlyMinutes > 0 && !follows && !ChatStore::bot(userId))
        return both("Only followers can chat here", "فقط دنبال‌کننده‌ها می‌توانند اینجا چت کنند");
    return std::nullopt;
}

// The caller supplies the follow lookups as functions, used only by user_info: one takes the
// viewer's name and a user id, the other the name of the user being looked at. Pins, settings and
// category suggestions are answered signed out; everything below them needs a viewer. Any method
// other than GET is treated as a write.
QHttpServerResponse ModerationRoutes::handle(const QHttpServerRequest &req, const std::function<bool(const QString &, qint64)> &following,
                                             const std::function<qint64(const QString &)> &followers)
{
    const QString action = RouteKit::percentDecodedQueryValue(req, QStringLiteral("action"));
    const std::optional<QJsonObject> viewer = AuthRoutes::shared().viewer(req);
    ChatStore &chat = ChatStore::shared();

    if (req.method() == QHttpServerRequest::Method::Get) {
        const qint64 channel = RouteKit::percentDecodedQueryValue(req, QStringLiteral("channel_id")).toLongLong();
        if (action == QLatin1String("get_pinned")) {
            // With no pin, success is false and the request still gets a normal reply rather than
            // a refusal.
            const QJsonValue pin = chat.pinned(channel);
            return RouteKit::plainJson({{"success", pin.isObject()}, {"pinned", pin}});
        }
        if (action == QLatin1String("get_chat_settings")) {
            const Settings s = m_settings.value(channel);
            // A null follow_only_minutes means the setting is off, the same form write() accepts
            // to turn it off.
            return RouteKit::plainJson({{"success", true},
                                        {"follow_only_minutes", s.followOnlyMinutes ? QJsonValue(*s.followOnlyMinutes) : QJsonValue()},
                                        {"chat_locked", s.locked},
                                        {"chat_sub_only", s.subOnly}});
        }
        if (action == QLatin1String("slash_suggest_categories")) {
            const QString q = RouteKit::percentDecodedQueryValue(req, QStringLiteral("q")).trimmed().toLower();
            QJsonArray list;
            if (m_catalog) {
                // The id is the category's position counted from 1, and it advances for entries
                // the filter skips too. If only the third category matches, it is still sent as 3,
                // which change_category resolves with at(3 - 1).
                int id = 0;
                for (const Category &c : m_catalog->categories()) {
                    ++id;
                    // The query is already in lower case, so only the English name needs folding;
                    // the slug is compared as stored.
                    if (q.isEmpty() || c.nameEn.toLower().contains(q) || c.nameFa.contains(q) || c.slug.contains(q))
                        list.append(QJsonObject{{"id", id}, {"name", c.nameEn}, {"slug", c.slug}});
                }
            }
            return RouteKit::plainJson({{"success", true}, {"categories", list}});
        }
        // Reads below this point use the viewer without testing it again.
        if (!viewer)
            return refuse("Sign in first", "اول وارد شوید", Status::Unauthorized);
        if (action == QLatin1String("user_info")) {
            const qint64 user = RouteKit::percentDecodedQueryValue(req, QStringLiteral("user_id")).toLongLong();
            QJsonObject info = userOf(user);
            if (info.isEmpty())
                return refuse("User not found", "کاربر پیدا نشد", Status::NotFound);
            const QString role = roleOf(*viewer, channel);
            // These marks depend on the channel being viewed, so they are added on top of what
            // userOf() knows about the user in general.
            if (user == channel)
                info.insert("is_streamer", true);
            if (m_moderators.value(channel).contains(user))
                info.insert("is_mod", true);
            info.insert("is_chat_banned", banned(channel, user));
            info.insert("is_vip", m_vips.value(channel).contains(user));
            info.insert("is_site_banned", m_siteBans.contains(user) ? 1 : 0);
            info.insert("is_following", following(viewer->value("username").toString(), user));
            info.insert("follower_count", followers(info.value("username").toString()));
            return RouteKit::plainJson({{"success", true},
                                        {"user", info},
                                        {"actor_role", role},
                                        {"is_self", user == viewer->value("id").toInteger()},
                                        {"can_moderate", role != QLatin1String("viewer")}});
        }
        const QString role = roleOf(*viewer, channel);
        if (action == QLatin1String("recent_bans")) {
            // Only the ban list is held back from viewers; the user suggestions below are given to
            // everyone signed in.
            if (role == QLatin1String("viewer"))
                return refuse("You can't moderate this chat", "شما مدیر این چت نیستید", Status::Forbidden);
            QJsonArray bans;
            // Newest first, because write() puts each new ban at the front of the list.
            for (const Ban &b : m_bans.value(channel))
                bans.append(QJsonObject{{"target_id", b.userId}, {"target_username", b.username}});
            return RouteKit::plainJson({{"success", true}, {"bans", bans}});
        }
        if (action == QLatin1String("slash_suggest_users")) {
            const QString q = RouteKit::percentDecodedQueryValue(req, QStringLiteral("q")).trimmed().toLower();
            QJsonArray users;
            // Matches the start of the name without regard to case, and an empty query matches
            // all. The limit is 20 entries; the nine fixed ids below stay under it.
            auto offer = [&](qint64 id, const QString &name) {
                if (users.size() < 20 && (q.isEmpty() || name.toLower().startsWith(q)))
                    users.append(QJsonObject{{"id", id}, {"username", name}});
            };
            // The bot lookup is dereferenced without a test, so each id in this list must belong
            // to a bot in ChatStore. The account ids below are tested and skipped when absent.
            for (const qint64 id : {qint64(9101), qint64(9102), qint64(9103), qint64(9104), qint64(9105), qint64(9106)})
                offer(id, ChatStore::bot(id)->value("username").toString());
            for (const qint64 id : {qint64(101), qint64(1001), qint64(1002)}) {
                if (const std::optional<QJsonObject> a = AuthRoutes::shared().accountById(id))
                    offer(id, a->value("username").toString());
            }
            return RouteKit::plainJson({{"success", true}, {"users", users}});
        }
        return refuse("Unknown action", "عملیات ناشناخته", Status::BadRequest);
    }

    // Writes: a signed-in viewer, the session's token, and the right to act in this channel.
    if (!viewer)
        return refuse("Sign in first", "اول وارد شوید", Status::Unauthorized);
    // A body that is not a JSON object becomes an empty one, so the checks below see missing keys
    // rather than a parse error.
    const QJsonObject body = QJsonDocument::fromJson(req.body()).object();
    // Built by hand instead of with refuse() because this refusal alone carries csrf_refresh.
    if (!AuthRoutes::shared().writeAllowed(req, body))
        return RouteKit::plainJson({{"success", false}, {"error", "Invalid security token"}, {"csrf_refresh", true}}, Status::Forbidden);
    return write(action, *viewer, body);
}

// Carries out one action for a viewer whose sign-in the caller has already checked. Both handle()
// and command() come here, so the role is worked out again from the channel named in the body, and
// a rule added here holds for both. Every check comes before the change it protects, so a refused
// action leaves the state as it was.
QHttpServerResponse ModerationRoutes::write(const QString &action, const QJsonObject &viewer, const QJsonObject &body)
{
    ChatStore &chat = ChatStore::shared();
    const qint64 channel = number(body, "channel_id");
    const qint64 user = number(body, "user_id");
    const QString role = roleOf(viewer, channel);
    const bool ownerOrAdmin = role == QLatin1String("streamer") || role == QLatin1String("site_admin");
    if (role == QLatin1String("viewer"))
        return refuse("You can't moderate this chat", "شما مدیر این چت نیستید", Status::Forbidden);
    const bool onUser = action == QLatin1String("ban") || action == QLatin1String("unban") || action == QLatin1String("timeout")
        || action == QLatin1String("site_ban") || action == QLatin1String("site_unban");
    // These five actions share the same target checks: the user must exist and be neither the
    // channel's owner nor the viewer. Unbanning passes through them as well.
    if (onUser) {
        const QJsonObject target = userOf(user);
        if (user <= 0 || target.isEmpty())
            return refuse("User not found", "کاربر پیدا نشد", Status::NotFound);
        if (user == channel || user == viewer.value("id").toInteger())
            return refuse("This user can't be moderated", "این کاربر قابل مدیریت نیست", Status::Forbidden);
        // Site bans apply in all channels, so being the streamer or a moderator of this one is not
        // enough. Unlike a chat ban, this does not purge the user's messages.
        if (action.startsWith(QLatin1String("site_"))) {
            if (role != QLatin1String("site_admin"))
                return refuse("Only site admins can do this", "فقط مدیران سایت می‌توانند", Status::Forbidden);
            if (action == QLatin1String("site_ban"))
                m_siteBans.insert(user);
            else
                m_siteBans.remove(user);
        } else if (action == QLatin1String("ban")) {
            // The test keeps one entry per user, so banning twice does not list them twice in
            // recent_bans. The purge below runs on a repeated ban too.
            if (!banned(channel, user))
                m_bans[channel].prepend({user, target.value("username").toString()});
            chat.purge(channel, user);
        } else if (action == QLatin1String("unban")) {
            // Lifts a running timeout along with the ban; otherwise refusal() would go on turning
            // the user away.
            m_bans[channel].removeIf([user](const Ban &b) { return b.userId == user; });
            m_timeouts[channel].remove(user);
        } else {
            // One minute to one day. A missing or unreadable duration arrives as 0 and is refused.
            const qint64 minutes = number(body, "duration");
            if (minutes < 1 || minutes > 1440)
                return refuse("Choose a duration", "مدت را انتخاب کنید", Status::BadRequest);
            // Replaces a running timeout instead of adding to it: 5 minutes given while 60 are
            // running ends it 5 minutes from now.
            m_timeouts[channel].insert(user, QDateTime::currentDateTimeUtc().addSecs(minutes * 60));
            chat.purge(channel, user);
        }
        return RouteKit::plainJson({{"success", true}});
    }
    if (action == QLatin1String("delete_message") || action == QLatin1String("pin_message")) {
        const qint64 messageId = number(body, "message_id");
        // Pinning and deleting differ only in this call; false from either becomes the 404 below.
        const bool done = action == QLatin1String("pin_message") ? chat.pin(channel, messageId) : chat.remove(channel, messageId);
        if (!done)
            return refuse("Message not found", "پیام پیدا نشد", Status::NotFound);
        return RouteKit::plainJson({{"success", true}});
    }
    if (action == QLatin1String("unpin_message")) {
        chat.unpin(channel);
        return RouteKit::plainJson({{"success", true}});
    }
    if (action == QLatin1String("change_title")) {
        const QString title = body.value("title").toString().trimmed();
        // Measured after trimming, so a title of blanks counts as empty. size() counts UTF-16
        // units, so a character outside the basic plane, such as most emoji, takes two of the 140.
        if (title.isEmpty() || title.size() > 140)
            return refuse("Enter a title of up to 140 characters", "عنوانی تا ۱۴۰ نویسه بنویسید", Status::BadRequest);
        if (!m_catalog || !m_catalog->setStreamTitle(channel, title))
            return refuse("Channel not found", "کانال پیدا نشد", Status::NotFound);
        return RouteKit::plainJson({{"success", true}});
    }
    if (action == QLatin1String("change_category")) {
        const qint64 id = number(body, "category_id");
        // Ids run from 1 to the number of categories, as slash_suggest_categories hands them out.
        // This range check is what keeps at(id - 1) within the list.
        if (!m_catalog || id < 1 || id > m_catalog->categories().size())
            return refuse("Category not found", "دسته پیدا نشد", Status::NotFound);
        if (!m_catalog->setStreamCategory(channel, m_catalog->categories().at(id - 1).slug))
            return refuse("Channel not found", "کانال پیدا نشد", Status::NotFound);
        return RouteKit::plainJson({{"success", true}});
    }
    if (action == QLatin1String("update_chat_settings")) {
        // The one action here that an ordinary moderator may not take.
        if (!ownerOrAdmin)
            return refuse("Only the streamer can change chat settings", "فقط استریمر می‌تواند تنظیمات چت را عوض کند", Status::Forbidden);
        // Only keys present in the body are changed. That lets /chatoff send chat_locked alone
        // without touching the subscriber or follower settings.
        Settings &s = m_settings[channel];
        if (body.contains("chat_locked"))
            s.locked = body.value("chat_locked").toBool();
        if (body.contains("chat_sub_only"))
            s.subOnly = body.value("chat_sub_only").toBool();
        if (body.contains("follow_only_minutes")) {
            const QJsonValue m = body.value("follow_only_minutes");
            // A positive number turns the setting on; null, 0, a negative number or a string turns
            // it off.
            s.followOnlyMinutes = m.isDouble() && m.toDouble() > 0 ? std::optional<qint64>(qint64(m.toDouble())) : std::nullopt;
        }
        return RouteKit::plainJson({{"success", true}});
    }
    return refuse("Unknown action", "عملیات ناشناخته", Status::BadRequest);
}

// Resolves a name typed in a command, with or without one leading @, to a user id. It looks
// through bots, then accounts, then channels, so a name found in an earlier group hides the same
// name in a later one. Returns 0 for nobody, which command() reports as user not found.
qint64 ModerationRoutes::userNamed(const QString &name) const
{
    QString wanted = name.trimmed();
    if (wanted.startsWith(QLatin1Char('@')))
        wanted.remove(0, 1);
    if (wanted.isEmpty())
        return 0;
    if (const std::optional<QJsonObject> bot = ChatStore::bot(0, wanted))
        return bot->value("id").toInteger();
    if (const std::optional<QJsonObject> account = AuthRoutes::shared().account(wanted))
        return account->value("id").toInteger();
    if (m_catalog) {
        for (const Channel &c : m_catalog->channels()) {
            if (c.username.compare(wanted, Qt::CaseInsensitive) == 0)
                return c.userId;
        }
    }
    return 0;
}

// Runs a slash command typed in the chat. Returns nothing for a line that is not one of the listed
// commands, so the caller can treat it as chat; any response, refusals included, means the line
// was dealt with. Sign-in and role are checked only after the word is recognised, so viewers'
// ordinary lines are not refused here.
std::optional<QHttpServerResponse> ModerationRoutes::command(const QJsonObject &viewer, qint64 channelId, const QString &line)
{
    // "/word rest": the word names the command, the rest is its user (and minutes) or its text.
    const QString trimmed = line.trimmed();
    // Any white space ends the word, not just a space. "/time @sara_dev 5" gives the word "/time"
    // and the rest "@sara_dev 5"; a line without a blank has an empty rest.
    const qsizetype blank = trimmed.indexOf(QRegularExpression(QStringLiteral("\\s")));
    const QString word = (blank < 0 ? trimmed : trimmed.left(blank)).toLower();
    const QString rest = blank < 0 ? QString() : trimmed.mid(blank).trimmed();
    static const QStringList onUsers{"/ban", "/unban", "/time", "/untime", "/mod", "/unmod", "/vip", "/unvip"};
    static const QStringList others{"/title", "/game", "/category", "/onlysubon", "/onlysuboff", "/chatoff", "/chaton"};
    if (!onUsers.contains(word) && !others.contains(word))
        return std::nullopt; // not a command: an ordinary line
    if (viewer.isEmpty())
        return refuse("Sign in first", "اول وارد شوید", Status::Unauthorized);
    const QString role = roleOf(viewer, channelId);
    if (role == QLatin1String("viewer"))
        return refuse("You can't moderate this chat", "شما مدیر این چت نیستید", Status::Forbidden);
    QJsonObject body{{"channel_id", channelId}};

    if (onUsers.contains(word)) {
        // Skipping empty parts makes a command without a user give an empty list, which ends as
        // user not found.
        const QStringList parts = rest.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        const qint64 user = parts.isEmpty() ? 0 : userNamed(parts.first());
        if (user <= 0)
            return refuse("User not found", "کاربر پیدا نشد", Status::NotFound);
        body.insert("user_id", user);
        // Without the slash these two words are exactly the action names write() expects.
        if (word == QLatin1String("/ban") || word == QLatin1String("/unban"))
            return write(word.mid(1), viewer, body);
        if (word == QLatin1String("/time")) {
            // Ten minutes when no number is given. Text that is not a number becomes 0, which
            // write() refuses.
            body.insert("duration", parts.size() > 1 ? parts.at(1).toLongLong() : 10);
            return write(QStringLiteral("timeout"), viewer, body);
        }
        // Repeated from write() because the commands below change the tables directly and never
        // get there.
        if (user == channelId || user == viewer.value("id").toInteger())
            return refuse("This user can't be moderated", "این کاربر قابل مدیریت نیست", Status::Forbidden);
        if (word == QLatin1String("/untime")) {
            // Ends the timeout only; a ban in the same channel stays, whereas /unban clears both.
            m_timeouts[channelId].remove(user);
        } else if (word == QLatin1String("/vip")) {
            // Kept for user_info to report; refusal() does not look at it, so a VIP is still bound
            // by the chat settings.
            m_vips[channelId].insert(user);
        } else if (word == QLatin1String("/unvip")) {
            m_vips[channelId].remove(user);
        } else {
            // Naming moderators is the channel's owner's (and the site's administrators').
            if (role != QLatin1String("streamer") && role != QLatin1String("site_admin"))
                return refuse("Only the streamer can name moderators", "فقط استریمر می‌تواند مد تعیین کند", Status::Forbidden);
            if (word == QLatin1String("/mod"))
                m_moderators[channelId].insert(user);
            else
                m_moderators[channelId].remove(user);
        }
        return RouteKit::plainJson({{"success", true}});
    }
    if (word == QLatin1String("/title")) {
        body.insert("title", rest);
        return write(QStringLiteral("change_title"), viewer, body);
    }
    if (word == QLatin1String("/game") || word == QLatin1String("/category")) {
        // The category of that name, else the first whose name holds it.
        qint64 id = 0;
        // The first loop looks for an exact name or slug in the whole list; the second accepts
        // part of a name and runs only while id is still 0. A category named exactly as typed
        // therefore wins over an earlier one that merely contains the text. Empty text is kept out
        // because every name contains it, and the first category would be chosen.
        if (m_catalog && !rest.isEmpty()) {
            const QList<Category> &all = m_catalog->categories();
            for (qsizetype i = 0; i < all.size() && id == 0; ++i) {
                if (all.at(i).nameEn.compare(rest, Qt::CaseInsensitive) == 0 || all.at(i).nameFa == rest || all.at(i).slug == rest.toLower())
                    id = i + 1;
            }
            for (qsizetype i = 0; i < all.size() && id == 0; ++i) {
                if (all.at(i).nameEn.contains(rest, Qt::CaseInsensitive) || all.at(i).nameFa.contains(rest))
                    id = i + 1;
            }
        }
        // If nothing matched, id is still 0, below the range write() accepts, so the reply is
        // category not found.
        body.insert("category_id", id);
        return write(QStringLiteral("change_category"), viewer, body);
    }
    // Each word sets one key and leaves the other setting alone: /onlysuboff sends chat_sub_only
    // false, /chatoff sends chat_locked true. write() then turns away moderators who are neither
    // the streamer nor an administrator.
    if (word == QLatin1String("/onlysubon") || word == QLatin1String("/onlysuboff"))
        body.insert("chat_sub_only", word == QLatin1String("/onlysubon"));
    else
        body.insert("chat_locked", word == QLatin1String("/chatoff"));
    return write(QStringLiteral("update_chat_settings"), viewer, body);
}
