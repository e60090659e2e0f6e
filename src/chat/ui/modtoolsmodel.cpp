/*
 * Drives the moderator tools: it loads chat settings, recent bans and categories for a channel and
 * sends the moderator's changes to the service. open resets the state and starts boot; commands
 * then go through run, which allows one job at a time and turns its outcome into a notice. Both
 * open and close raise m_generation, and coroutines hold a guard made with it, so an answer for an
 * earlier sheet is dropped after the wait. Category searches bypass run, may overlap, and are put
 * in order by m_searchesAsked and m_searchShown.
 */
#include "modtoolsmodel.h"

#include "chatmoderator.h"
#include "core/app/appcontext.h"
#include "core/async/zvstart.h"
#include "design/views/zvfriendlynetworkerror.h"
#include "chat/moderationservice.h"
#include "core/async/lateguard.h"
#include "core/diag/zvlog.h"
#include "core/json/jsonreader.h"
#include "core/net/apiclient.h"
#include "core/net/apiexception.h"
#include "core/registry/providers.h"
#include "core/text/s.h"
#include "session/authstate.h"

#include <QRegularExpression>

using namespace std::chrono_literals;

namespace {

// Minutes, with 0 for off. The ascending order decides ties in normalizeFollowMins, where the
// smaller choice wins.
constexpr int followChoices[] = {0, 10, 30, 60, 1440};
// Limits both the rows built and the row numbers unbanRecent accepts, so the two stay in step.
constexpr qsizetype shownBans = 8;
// Shared by categoryRows and pickCategory for the same reason: a row number must mean the same
// entry in both.
constexpr qsizetype categoriesShown = 24;

// An entry's number, 0 when absent or not a number.
qint64 idOf(const QJsonObject &entry, QLatin1String key)
{
    const QJsonValue v = entry.value(key);
    return v.isDouble() ? JsonReader::truncate(v.toDouble()) : 0;
}

QString nameOf(const QJsonObject &entry)
{
    // A missing name gives a null string, which applyCategoryJob's isEmpty tests count as no name.
    const QJsonValue v = entry.value(QLatin1String("name"));
    return JsonReader::absent(v) ? QString() : JsonReader::textForm(v);
}

} // namespace

ModToolsModel::ModToolsModel(QObject *parent)
    : ModToolsModel(Dependencies{.auth = []() -> AuthService * {
                                     // Looked up on each call rather than once at construction, so
                                     // the answer follows what is registered at that time and may
                                     // be null.
                                     AuthState *auth = Providers::get<AuthState>();
                                     return auth ? &auth->authService() : nullptr;
                                 },
                                 .timers = {}},
                    parent)
{
}

ModToolsModel::ModToolsModel(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_deps(std::move(dependencies))
{
    if (!m_deps.timers)
        m_deps.timers = zvQtTimerFactory();
    // Both lists take their rows from these functions and are tied to changed, so code that alters
    // the bans or categories has to emit it for the rows to follow.
    m_recentBanList.follow(this, &ModToolsModel::changed, [this] { return recentBanRows(); });
    m_categoryList.follow(this, &ModToolsModel::changed, [this] { return categoryRows(); });
}

ModToolsModel::~ModToolsModel() = default;

// Raises the generation first, so whatever still runs for the previous channel can no longer write
// here. The view gets the blank defaults at once through changed, and boot fills them in later.
// The search counters are left to go on counting: numbers handed out before stay older than those
// to come.
void ModToolsModel::open(qint64 channelId, const QString &categoryName, const QString &title, bool ownerOrAdmin)
{
    ++m_generation;
    m_searchTimer.reset();
    m_channelId = channelId;
    m_category = categoryName.trimmed();
    m_title = title;
    m_ownerOrAdmin = ownerOrAdmin;
    m_busy = m_searching = m_chatLocked = m_chatSubOnly = false;
    m_followOnlyMinutes = 0;
    m_recentBans.clear();
    m_allCategories.clear();
    m_suggestions.clear();
    m_selectedCategoryId.reset();
    Q_EMIT changed();
    zvStart(boot(), lcChat(), "opening the moderator tools");
}

// Drops the waiting search and makes running answers stale; the values themselves stay until the
// next open resets them.
void ModToolsModel::close()
{
    ++m_generation;
    m_searchTimer.reset();
}

// Fetches settings, bans and categories one after the other and writes them only once the three
// are in, so a failure on the way leaves the model as it was. It also serves unbanRecent as a full
// refresh.
QCoro::Task<> ModToolsModel::boot()
{
    AuthService *a = auth();
    if (!a)
        co_return;
    const LateGuard guard(this, m_generation);
    const qint64 channelId = m_channelId;
    try {
        ModerationService mod(zvApp().client(), *a);
        const ChatSettingsInfo settings = co_await mod.getChatSettings(channelId);
        if (!guard)
            co_return;
        QList<QJsonObject> bans = co_await ModerationService(zvApp().client(), *a).recentBans(channelId);
        if (!guard)
            co_return;
        // Numbered before the request leaves, as a search is. If this is 1 and a typed search 2 is
        // answered first, m_searchShown is 2 and the suggestions stay; the full category list is
        // still stored.
        const quint64 asked = ++m_searchesAsked;
        QList<QJsonObject> categories = co_await ModerationService(zvApp().client(), *a).slashSuggestCategories(QString());
        if (!guard)
            co_return;
        m_chatLocked = settings.chatLocked;
        m_chatSubOnly = settings.chatSubOnly;
        // An absent value reads as 0, which is off.
        m_followOnlyMinutes = normalizeFollowMins(settings.followOnlyMinutes.value_or(0));
        m_recentBans = std::move(bans);
        m_allCategories = categories;
        // A search typed meanwhile and answered already keeps its answer.
        if (asked > m_searchShown) {
            m_searchShown = asked;
            m_suggestions = std::move(categories);
        }
        Q_EMIT changed();
    } catch (...) {
        // The defaults stay, without a word.
        ZvLog::swallowed(lcChat(), "the moderation settings did not load");
    }
}

// Brings the service's minutes to one of the offered choices: an exact match as it is, anything
// below 1 to off, the rest to the nearest.
int ModToolsModel::normalizeFollowMins(qint64 minutes)
{
    for (const int choice : followChoices) {
        if (minutes == choice)
            return choice;
    }
    if (minutes < 1)
        return 0;
    int best = 0;
    // Starts as the distance to 0, the initial best. The comparison below is strict, so a tie
    // keeps the smaller choice: 45 is 15 away from both 30 and 60 and gives 30, while 1000 gives
    // 1440.
    qint64 distance = minutes;
    for (const int choice : followChoices) {
        const qint64 d = std::abs(minutes - choice);
        if (d < distance) {
            best = choice;
            distance = d;
        }
    }
    return best;
}

QVariantList ModToolsModel::followOnlyChoices()
{
    // Labelled as the time-outs are: "10m" in English, in words in Persian.
    QVariantList out;
    for (const int minutes : followChoices)
        out << QVariantMap{{QStringLiteral("label"), minutes > 0 ? ChatModerator::minutesLabel(minutes) : S::off()}, {QStringLiteral("value"), minutes}};
    return out;
}

QString ModToolsModel::followOnlyText() const
{
    // The drop-down shows the nearest choice; the line under the name says the same.
    const int shown = followOnlyChoice();
    return shown > 0 ? QString::number(shown) + QLatin1Char(' ') + S::minutes() : S::off();
}

// The rows keep the order of m_recentBans, because unbanRecent takes a row number back into that
// list.
QVariantList ModToolsModel::recentBanRows() const
{
    QVariantList out;
    for (const QJsonObject &ban : m_recentBans.mid(0, shownBans)) {
        QString who;
        // The first key present wins, names before ids, so a ban without a name still shows which
        // account it concerns.
        for (const char *key : {"target_username", "username", "target_id", "user_id"}) {
            const QJsonValue v = ban.value(QLatin1String(key));
            if (!JsonReader::absent(v)) {
                who = JsonReader::textForm(v);
                break;
            }
        }
        out << QVariantMap{{QStringLiteral("label"), QLatin1Char('@') + who}};
    }
    return out;
}

// Built from the same cut of shownCategories that pickCategory uses, so a row number means the
// same entry there as long as the list has not changed.
QVariantList ModToolsModel::categoryRows() const
{
    QVariantList out;
    for (const QJsonObject &c : shownCategories().mid(0, categoriesShown)) {
        const qint64 id = idOf(c, QLatin1String("id"));
        out << QVariantMap{{QStringLiteral("id"), id},
                           {QStringLiteral("name"), nameOf(c)},
                           {QStringLiteral("selected"), m_selectedCategoryId && *m_selectedCategoryId == id}};
    }
    return out;
}

// The gate for the commands. A second command while one runs is dropped, not queued. The job is
// taken by value on purpose: a coroutine lambda reads its captures from its function object, and
// that object has to live through the job's waits, which it does in this coroutine's frame.
QCoro::Task<> ModToolsModel::run(std::function<QCoro::Task<bool>()> job, QString success)
{
    if (m_busy)
        co_return;
    const LateGuard guard(this, m_generation);
    m_busy = true;
    Q_EMIT changed();
    // Stays empty when the job answers false, and then no notice is shown. A job reports a failure
    // by throwing, and the text for it is made below.
    QString message;
    try {
        // Done is said only of what went out.
        if (co_await job())
            message = success;
    } catch (...) {
        message = zvFriendlyNetworkError(std::current_exception(), zvApp().texts());
    }
    // After another open this run must not clear m_busy: open has already reset it, and a job of
    // the new sheet may hold it by now.
    if (!guard)
        co_return;
    if (!message.isEmpty())
        Q_EMIT snackBar(message);
    m_busy = false;
    Q_EMIT changed();
}

// An empty title sends nothing and shows no notice. The new title is stored and announced only
// after the service took it and while the same sheet is open; the changed signal comes from run.
void ModToolsModel::changeTitle(const QString &text)
{
    const QString title = text.trimmed();
    QCoro::Task<> job = run([this, title]() -> QCoro::Task<bool> {
        AuthService *a = auth();
        if (title.isEmpty() || !a)
            co_return false;
        const LateGuard guard(this, m_generation);
        co_await ModerationService(zvApp().client(), *a).changeTitle(m_channelId, title);
        if (guard) {
            m_title = title;
            Q_EMIT titleChanged(title);
        }
        co_return true;
    },
                            S::actionDone());
    zvStart(std::move(job), lcChat(), "changing the stream's title");
}

void ModToolsModel::categoryTyped(const QString &text)
{
    // Each keystroke replaces the waiting timer, so a search starts only for text that stood for
    // 220 ms.
    m_searchTimer = m_deps.timers(220ms, [this, text] {
        zvStart(suggest(text), lcChat(), "suggesting categories");
    });
}

// Takes the text by value, as the timer's lambda may be gone before the answer comes. The counter
// gives each search its place: if 5 is answered before 4, m_searchShown is 5 and the late answer
// to 4 is left out.
QCoro::Task<> ModToolsModel::suggest(QString text)
{
    AuthService *a = auth();
    if (!a)
        co_return;
    const LateGuard guard(this, m_generation);
    // Searches may overlap: an answer to an older search never replaces a newer one's.
    const quint64 asked = ++m_searchesAsked;
    m_searching = true;
    Q_EMIT changed();
    const QString query = text.trimmed();
    try {
        QList<QJsonObject> found = co_await ModerationService(zvApp().client(), *a).slashSuggestCategories(query);
        if (!guard)
            co_return;
        if (asked > m_searchShown) {
            m_searchShown = asked;
            // An empty query brings the unfiltered list, so it also renews the names
            // applyCategoryJob matches against.
            if (query.isEmpty())
                m_allCategories = found;
            m_suggestions = std::move(found);
        }
    } catch (...) {
        // The failure falls through to the lines below, so the searching state can end after an
        // error too; the last suggestions stay.
        ZvLog::swallowed(lcChat(), "the category search did not answer");
        if (!guard)
            co_return;
    }
    // An older search that ends leaves the state on while a newer one still runs.
    if (asked == m_searchesAsked)
        m_searching = false;
    Q_EMIT changed();
}

void ModToolsModel::pickCategory(int row)
{
    // Held as a copy, so the id and the name come from the same entry even if a handler of changed
    // alters the lists in between.
    const QList<QJsonObject> shown = shownCategories().mid(0, categoriesShown);
    if (row < 0 || row >= shown.size())
        return;
    m_selectedCategoryId = idOf(shown.at(row), QLatin1String("id"));
    Q_EMIT changed();
    Q_EMIT categoryPicked(nameOf(shown.at(row)));
}

void ModToolsModel::applyCategory(const QString &text)
{
    zvStart(run([this, text]() { return applyCategoryJob(text); }, S::actionDone()),
            lcChat(), "changing the stream's category");
}

// Finds the category id in three steps: the picked row, then an exact name among the loaded lists,
// then a question to the service. The picked row goes first, whatever the text says. Names are
// compared in lower case, and only an id above 0 counts as found.
QCoro::Task<bool> ModToolsModel::applyCategoryJob(QString text)
{
    const QString typed = text.trimmed();
    AuthService *a = auth();
    if (typed.isEmpty() || !a)
        co_return false;
    const LateGuard guard(this, m_generation);
    const QString wanted = typed.toLower();
    qint64 id = 0;
    std::optional<QString> matchedName;
    if (m_selectedCategoryId && *m_selectedCategoryId > 0) {
        id = *m_selectedCategoryId;
    } else {
        // The suggestions go before the full list. Both loops need their own break, as the inner
        // one leaves only the current list.
        for (const QList<QJsonObject> *list : {&m_suggestions, &m_allCategories}) {
            for (const QJsonObject &c : *list) {
                if (nameOf(c).toLower() == wanted) {
                    id = idOf(c, QLatin1String("id"));
                    matchedName = nameOf(c);
                    break;
                }
            }
            if (matchedName)
                break;
        }
    }
    // Also reached when a name matched but its entry had no usable id.
    if (id <= 0) {
        const QList<QJsonObject> found = co_await ModerationService(zvApp().client(), *a).slashSuggestCategories(typed);
        // Leaving here means nothing was sent yet, hence false; after changeCategory the same test
        // answers true, because the change has been made.
        if (!guard)
            co_return false;
        // Only the category of that very name: a longer name that holds the text is another one.
        for (const QJsonObject &c : found) {
            if (nameOf(c).toLower() == wanted) {
                id = idOf(c, QLatin1String("id"));
                matchedName = nameOf(c);
                break;
            }
        }
    }
    // Thrown rather than returned, so that run shows the text as the failure notice.
    if (id <= 0)
        throw ApiException(S::categoryNotFound());
    co_await ModerationService(zvApp().client(), *a).changeCategory(id, m_channelId);
    if (!guard)
        co_return true;
    // What was sent is what the stream now shows: a picked row's name wins over the edited text.
    QString shown = typed;
    if (matchedName && !matchedName->isEmpty())
        shown = *matchedName;
    else if (m_selectedCategoryId && *m_selectedCategoryId == id) {
        // A picked row brought only its id, so its name is looked up here. If neither list still
        // has it, the typed text stays as the shown name.
        for (const QList<QJsonObject> *list : {&m_suggestions, &m_allCategories}) {
            for (const QJsonObject &c : *list) {
                if (idOf(c, QLatin1String("id")) == id && !nameOf(c).isEmpty()) {
                    shown = nameOf(c);
                    break;
                }
            }
            // A differing text is the sign that the name was found. If the found name equals the
            // typed one, the second list is searched as well, with no harm to the result.
            if (shown != typed)
                break;
        }
    }
    // The sheet's current category is the new one from now on (run() tells the sheet).
    m_category = shown;
    Q_EMIT categoryChanged(shown);
    co_return true;
}

// Turns typed text into a user id: one leading @ is dropped, digits are taken as the id itself,
// and a name is looked up at the service. Nothing is the answer for empty text, an impossible name
// or no matching user, and userAction turns that into its not-found notice.
QCoro::Task<std::optional<qint64>> ModToolsModel::resolveUserId(QString text)
{
    QString name = text.trimmed();
    if (name.startsWith(QLatin1Char('@')))
        name.remove(0, 1);
    if (name.isEmpty())
        co_return std::nullopt;
    // At most 15 digits always fit a qint64, so toLongLong can't overflow. Text such as 12345 is
    // therefore never looked up as a name, and 0 is refused.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,15}$"));
    if (digits.match(name).hasMatch()) {
        const qint64 id = name.toLongLong();
        co_return id > 0 ? std::optional<qint64>(id) : std::nullopt;
    }
    // Only a name that can be one goes out.
    static const QRegularExpression rule(QStringLiteral("^[A-Za-z0-9_.\\-]{1,32}$"));
    AuthService *a = auth();
    if (!rule.match(name).hasMatch() || !a)
        co_return std::nullopt;
    const QList<QJsonObject> users = co_await ModerationService(zvApp().client(), *a).slashSuggestUsers(name, m_channelId);
    // The service's pick is its first entry with an `id`. The suggestions may be every name that
    // starts with the text: where an entry names its user, only that very name is taken, so "sara"
    // never reaches sara.gamer.
    for (const QJsonObject &user : users) {
        QJsonValue shown = user.value(QLatin1String("username"));
        if (JsonReader::absent(shown))
            shown = user.value(QLatin1String("name"));
        // An entry that carries no name at all passes this test and is accepted on its id alone.
        if (!JsonReader::absent(shown) && JsonReader::textForm(shown).compare(name, Qt::CaseInsensitive) != 0)
            continue;
        const QJsonValue id = user.value(QLatin1String("id"));
        // The search ends at the first entry that passed the name test: without a positive numeric
        // id the answer is nobody, not the next entry.
        if (!id.isDouble() || JsonReader::truncate(id.toDouble()) <= 0)
            co_return std::nullopt;
        co_return JsonReader::truncate(id.toDouble());
    }
    co_return std::nullopt;
}

// Looks the user up, then sends the action. The channel is copied before the wait, so the action
// goes to the channel it was given for. If the sheet moved on during the lookup, nothing is sent.
QCoro::Task<bool> ModToolsModel::userAction(QString text, QString action, std::optional<int> minutes)
{
    AuthService *a = auth();
    const qint64 channelId = m_channelId;
    const LateGuard guard(this, m_generation);
    const std::optional<qint64> userId = co_await resolveUserId(text);
    if (!guard)
        co_return false;
    // An unknown user and a missing auth service end in the same notice, shown by run.
    if (!userId || !a)
        throw ApiException(S::userNotFound());
    co_await ModerationService(zvApp().client(), *a).action(action, channelId, *userId, minutes);
    co_return true;
}

// Calls userAction directly, as the recent bans are reloaded only after a ban or an unban.
void ModToolsModel::timeoutUser(const QString &user, int minutes)
{
    zvStart(run([this, user, minutes]() { return userAction(user, QStringLiteral("timeout"), minutes); }, S::timedOut(minutes)),
            lcChat(), "timing out a chat user");
}

void ModToolsModel::banUser(const QString &user)
{
    zvStart(run([this, user]() { return userActionThenBans(user, QStringLiteral("ban")); }, S::bannedFromChat()),
            lcChat(), "banning a chat user");
}

void ModToolsModel::unbanUser(const QString &user)
{
    zvStart(run([this, user]() { return userActionThenBans(user, QStringLiteral("unban")); }, S::actionDone()),
            lcChat(), "unbanning a chat user");
}

// The result of userAction needs no test: it is false only when the guard fell, and then run shows
// no notice either. Failures throw past the reload and reach run.
QCoro::Task<bool> ModToolsModel::userActionThenBans(QString user, QString action)
{
    const LateGuard guard(this, m_generation);
    co_await userAction(user, action, std::nullopt);
    // The recent bans show the change while the sheet is open.
    if (guard)
        co_await reloadBans();
    co_return true;
}

// Keeps its own errors to itself. If they reached run, a ban that went through would be announced
// as failed.
QCoro::Task<> ModToolsModel::reloadBans()
{
    AuthService *a = auth();
    if (!a)
        co_return;
    const LateGuard guard(this, m_generation);
    try {
        QList<QJsonObject> bans = co_await ModerationService(zvApp().client(), *a).recentBans(m_channelId);
        if (!guard)
            co_return;
        m_recentBans = std::move(bans);
        Q_EMIT changed();
    } catch (...) {
        // The action went through; the list shows what it showed.
        ZvLog::swallowed(lcChat(), "the recent bans did not load again");
    }
}

void ModToolsModel::unbanRecent(int row)
{
    // Only the rows on show can be picked, even when the service returned more bans than that.
    if (row < 0 || row >= std::min(m_recentBans.size(), shownBans))
        return;
    // A copy, since m_recentBans may be replaced while the job waits.
    const QJsonObject ban = m_recentBans.at(row);
    QCoro::Task<> job = run([this, ban]() -> QCoro::Task<bool> {
        AuthService *a = auth();
        qint64 userId = idOf(ban, QLatin1String("target_id"));
        // The second key counts only when target_id is missing or null; a target_id of another
        // unusable kind gives 0 and ends in the error below.
        if (!ban.contains(QLatin1String("target_id")) || ban.value(QLatin1String("target_id")).isNull())
            userId = idOf(ban, QLatin1String("user_id"));
        // A row that names nobody can't be lifted: say so rather than that it was.
        if (userId <= 0)
            throw ApiException(S::userNotFound());
        if (!a)
            co_return false;
        const LateGuard guard(this, m_generation);
        co_await ModerationService(zvApp().client(), *a).action(QStringLiteral("unban"), m_channelId, userId);
        // Loads everything again, not the bans alone. boot swallows its own failures, so the unban
        // is still reported as done.
        if (guard)
            co_await boot();
        co_return true;
    },
                            S::actionDone());
    zvStart(std::move(job), lcChat(), "unbanning a recent ban");
}

// The stored value changes only after the service accepted it, so a failed request leaves the
// switch's old state in the model. The changed signal comes from run, once the job has ended.
void ModToolsModel::setLocked(bool locked)
{
    QCoro::Task<> job = run([this, locked]() -> QCoro::Task<bool> {
        AuthService *a = auth();
        if (!a)
            co_return false;
        const LateGuard guard(this, m_generation);
        co_await ModerationService(zvApp().client(), *a).updateChatSettings(m_channelId, locked, std::nullopt);
        if (guard)
            m_chatLocked = locked;
        co_return true;
    },
                            S::actionDone());
    zvStart(std::move(job), lcChat(), "locking the chat");
}

// Works as setLocked does, with the lock passed as nullopt and the subscriber setting given.
void ModToolsModel::setSubOnly(bool subOnly)
{
    QCoro::Task<> job = run([this, subOnly]() -> QCoro::Task<bool> {
        AuthService *a = auth();
        if (!a)
            co_return false;
        const LateGuard guard(this, m_generation);
        co_await ModerationService(zvApp().client(), *a).updateChatSettings(m_channelId, std::nullopt, subOnly);
        if (guard)
            m_chatSubOnly = subOnly;
        co_return true;
    },
                            S::actionDone());
    zvStart(std::move(job), lcChat(), "switching subscriber-only chat");
}

void ModToolsModel::setFollowOnly(int minutes)
{
    QCoro::Task<> job = run([this, minutes]() -> QCoro::Task<bool> {
        AuthService *a = auth();
        if (!a)
            co_return false;
        const LateGuard guard(this, m_generation);
        co_await ModerationService(zvApp().client(), *a)
            .updateChatSettings(m_channelId, std::nullopt, std::nullopt, minutes > 0 ? std::optional<int>(minutes) : std::nullopt);
        // Stored as given, without normalizeFollowMins, which is applied to the values boot reads
        // from the service.
        if (guard)
            m_followOnlyMinutes = minutes;
        co_return true;
    },
                            S::actionDone());
    zvStart(std::move(job), lcChat(), "switching follower-only chat");
}
