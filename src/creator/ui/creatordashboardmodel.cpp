/*
 * Holds the last dashboard read from the creator service and turns it into display values for the
 * page, and keeps the editable copies behind its three sheets. Opening a sheet copies values in;
 * saving checks them, marks the sheet busy, awaits the service and then either closes the sheet
 * and starts a reload, or leaves it open with an error. Clip, end-live and go-live have no sheet,
 * and the first two report through notices. After each wait a guard is tested before members are
 * touched, because the answer can come too late.
 */
#include "creatordashboardmodel.h"

#include "account/accountsession.h"
#include "core/app/appcontext.h"
#include "core/async/lateguard.h"
#include "core/diag/zvlog.h"
#include "core/navigation/navigator.h"
#include "core/navigation/routes.h"
#include "core/net/apiclient.h"
#include "core/registry/providers.h"
#include "core/text/s.h"
#include "design/views/zvfriendlynetworkerror.h"

#include <QRegularExpression>

namespace {

const QString setupSheet = QStringLiteral("setup");
const QString goalSheet = QStringLiteral("goal");
const QString scheduleSheet = QStringLiteral("schedule");

// Takes the arguments by value so they live in the coroutine's frame while the page is open. With
// no navigator it completes at once, and the caller goes on as if the page had closed.
QCoro::Task<> openGoLivePage(QVariantMap arguments)
{
    Navigator *navigator = Providers::get<Navigator>();
    if (!navigator)
        co_return;
    co_await navigator->openForResult(Routes::GoLive, std::move(arguments));
}

// Names a step of a partly saved goal for failSheet. Whatever is not one of the three names tested
// here reads as the zelo target.
QString stepLabel(const QString &step)
{
    if (step == QLatin1String("settings"))
        return S::goal();
    if (step == QLatin1String("follow"))
        return S::goalFollowers();
    if (step == QLatin1String("sub"))
        return S::goalSubs();
    return S::goalZelo();
}

} // namespace

CreatorDashboardModel::Dependencies CreatorDashboardModel::defaultDependencies()
{
    Dependencies dependencies;
    // Runs anew for each action, so it sees the sign-in state of that moment. Null means there is
    // no sign-in service, which the actions turn into a 401 ApiException and report like other
    // failures.
    dependencies.service = []() -> std::unique_ptr<CreatorService> {
        AuthService *auth = AccountSession::auth();
        if (!auth)
            return nullptr;
        return std::make_unique<CreatorService>(zvApp().client(), *auth);
    };
    dependencies.notice = [](const QString &text) {
        if (Navigator *navigator = Providers::get<Navigator>())
            navigator->showNotice(text);
    };
    dependencies.goLivePage = &openGoLivePage;
    dependencies.now = [] { return QDateTime::currentDateTime(); };
    return dependencies;
}

CreatorDashboardModel::CreatorDashboardModel(QObject *parent)
    : CreatorDashboardModel(defaultDependencies(), parent)
{
}

CreatorDashboardModel::CreatorDashboardModel(Dependencies dependencies, QObject *parent)
    : ScreenModel(lcAccount(), {"loading the creator dashboard", "refreshing the creator dashboard"}, parent)
    , m_deps(std::move(dependencies))
{
    // Getters such as followersLabel and schedules build their text through S when read, so a
    // language change has to signal both groups of properties for the page to read them again.
    connect(&zvApp().texts(), &S::languageChanged, this, &CreatorDashboardModel::changed);
    connect(&zvApp().texts(), &S::languageChanged, this, &CreatorDashboardModel::sheetChanged);
}

std::unique_ptr<CreatorService> CreatorDashboardModel::service() const
{
    return m_deps.service ? m_deps.service() : nullptr;
}

void CreatorDashboardModel::showNotice(const QString &text) const
{
    if (m_deps.notice)
        m_deps.notice(text);
}

// The member pointer picks the counter, so the numeric getters share one rule: "0" until a
// dashboard has been read.
QString CreatorDashboardModel::number(qint64 CreatorDashboard::*field) const
{
    return QString::number(m_dashboard ? (*m_dashboard).*field : 0);
}

QString CreatorDashboardModel::followersLabel() const
{
    // The count stands above the label: the word alone.
    const qint64 n = m_dashboard ? m_dashboard->followerCount : 0;
    // "12 followers" becomes "followers". The pattern is tied to the start, so digits further on
    // in the text stay.
    return S::followers(n).remove(QRegularExpression(QStringLiteral("^\\d+\\s*")));
}

QVariantList CreatorDashboardModel::schedules() const
{
    QVariantList list;
    if (!m_dashboard)
        return list;
    for (const CreatorSchedule &s : m_dashboard->schedules)
        list.append(QVariantMap{{QStringLiteral("title"), s.title}, {QStringLiteral("startsAt"), startTimeText(s.startsAt)}});
    return list;
}

QVariantList CreatorDashboardModel::categories() const
{
    QVariantList list;
    if (!m_dashboard || m_dashboard->categories.isEmpty())
        return list;
    bool listed = false;
    // With no current category nothing matches, so `listed` stays false and the placeholder below
    // is added.
    for (const CreatorCategory &c : m_dashboard->categories)
        listed = listed || (m_dashboard->categoryId && c.id == *m_dashboard->categoryId);
    // The stream's own category, when the list does not hold it: kept unless another is picked.
    if (!listed) {
        // For a current category 7 missing from the list, the entry is its name, or "#7" if the
        // name is empty. With no category it is a dash under id -1, the value setupCategoryId
        // gives for none, so the picker still finds its selection.
        const QString name = m_dashboard->categoryId
            ? (m_dashboard->categoryName.isEmpty() ? QStringLiteral("#") + QString::number(*m_dashboard->categoryId) : m_dashboard->categoryName)
            : QStringLiteral("—");
        list.append(QVariantMap{{QStringLiteral("id"), m_dashboard->categoryId.value_or(-1)}, {QStringLiteral("name"), name}});
    }
    for (const CreatorCategory &c : m_dashboard->categories)
        list.append(QVariantMap{{QStringLiteral("id"), c.id}, {QStringLiteral("name"), c.name}});
    return list;
}

QString CreatorDashboardModel::startTimeText(const QString &startsAt)
{
    QString text = startsAt.trimmed();
    // Index 10 is the place between date and time: "2026-12-18 17:30:00" becomes
    // "2026-12-18T17:30:00", the form ISO parsing expects.
    if (text.size() > 10 && text.at(10) == QLatin1Char(' '))
        text[10] = QLatin1Char('T');
    // Microseconds and beyond: Qt reads three digits of a fraction.
    static const QRegularExpression fraction(QStringLiteral("^(.{19}\\.\\d{3})\\d+"));
    // The first 19 characters are the date and time up to the seconds.
    // "2026-12-18T17:30:00.123456Z" becomes "2026-12-18T17:30:00.123Z": only the surplus digits
    // go, and a zone after them survives.
    text.replace(fraction, QStringLiteral("\\1"));
    const QDateTime at = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (text.isEmpty() || !at.isValid())
        return S::unknownTime();
    // With a zone or Z it is converted; without one it is local already.
    QString shown = at.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    // Whole seconds lose the four characters ".000"; 17:30:00.250 keeps its fraction.
    if (shown.endsWith(QLatin1String(".000")))
        shown.chop(4);
    return shown;
}

// " 250 " gives 250 and "-5" gives -5, which saveGoal then refuses. Empty text, "12.5" or a number
// too large for 64 bits gives 0, so a typing error is sent as a target of 0 and not reported.
qint64 CreatorDashboardModel::targetOf(const QString &typed)
{
    bool ok = false;
    const qint64 value = typed.trimmed().toLongLong(&ok);
    return ok ? value : 0;
}

void CreatorDashboardModel::setSetupCategoryId(qint64 id)
{
    // Negative ids stand for no category, the reverse of what setupCategoryId does.
    const std::optional<qint64> picked = id < 0 ? std::nullopt : std::optional(id);
    if (picked == m_setupCategory)
        return;
    m_setupCategory = picked;
    Q_EMIT sheetChanged();
}

void CreatorDashboardModel::setSetupMature18(bool value)
{
    // Set before the comparison, so choosing the value already shown still counts as the user's
    // choice and is sent by saveSetup.
    m_setupMatureTouched = true;
    if (value == m_setupMature)
        return;
    m_setupMature = value;
    Q_EMIT sheetChanged();
}

QString CreatorDashboardModel::scheduleDateText() const
{
    return m_scheduleDate.toString(QStringLiteral("yyyy-MM-dd"));
}

QString CreatorDashboardModel::scheduleTimeText() const
{
    return QTime(m_scheduleHour, m_scheduleMinute).toString(QStringLiteral("HH:mm"));
}

// Read from the injected clock on each call, so the range offered moves on with the day. Both ends
// are allowed by pickDate.
QDate CreatorDashboardModel::earliestDate() const
{
    return m_deps.now().date();
}

QDate CreatorDashboardModel::latestDate() const
{
    return m_deps.now().date().addDays(365);
}

// Shared by opening and closing, an empty name meaning closed. It drops the old error and the busy
// mark and emits once, so callers fill the sheet's fields first and the page sees them together.
void CreatorDashboardModel::openSheet(const QString &which)
{
    m_sheet = which;
    m_sheetError.clear();
    m_busy = false;
    Q_EMIT sheetChanged();
}

void CreatorDashboardModel::closeSheet()
{
    // A sheet that is sending stays until its answer comes.
    if (m_busy || m_sheet.isEmpty())
        return;
    openSheet(QString());
}

void CreatorDashboardModel::openSetup()
{
    if (!m_dashboard)
        return;
    // The sheet edits copies; m_dashboard changes only when a read succeeds, so abandoned edits
    // vanish at the next opening.
    m_setupTitle = m_dashboard->title;
    m_setupDescription = m_dashboard->description;
    m_setupCategory = m_dashboard->categoryId;
    // The stream's own setting where the service says it; a switch nobody touched is not sent.
    m_setupMature = m_dashboard->mature18.value_or(false);
    m_setupMatureTouched = false;
    openSheet(setupSheet);
}

void CreatorDashboardModel::openGoal()
{
    if (!m_dashboard)
        return;
    m_goalEnabled = m_dashboard->goalEnabled;
    m_goalTitleField = m_dashboard->goalTitle;
    // Targets are held as text while edited and go back through targetOf on saving.
    m_followField = QString::number(m_dashboard->followTarget);
    m_subField = QString::number(m_dashboard->subTarget);
    m_zeloField = QString::number(m_dashboard->zeloTarget);
    openSheet(goalSheet);
}

void CreatorDashboardModel::openSchedule()
{
    if (!m_dashboard)
        return;
    const QDateTime now = m_deps.now();
    // At 14:20 on the 18th the sheet offers 15:20 on the 19th. At 23:30 the hour wraps to 00:30,
    // and with tomorrow's date that is still one hour ahead.
    const QTime inAnHour = now.addSecs(3600).time();
    m_scheduleDate = now.date().addDays(1);
    m_scheduleHour = inAnHour.hour();
    m_scheduleMinute = inAnHour.minute();
    openSheet(scheduleSheet);
}

void CreatorDashboardModel::pickDate(int year, int month, int day)
{
    const QDate picked(year, month, day);
    // An impossible day such as 30 February, or one outside the year offered, leaves the earlier
    // pick in place. Today is accepted even if the chosen hour has passed; saveSchedule checks the
    // two together.
    if (!picked.isValid() || picked < earliestDate() || picked > latestDate())
        return;
    m_scheduleDate = picked;
    m_sheetError.clear();
    Q_EMIT sheetChanged();
}

void CreatorDashboardModel::pickTime(int hour, int minute)
{
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59)
        return;
    m_scheduleHour = hour;
    m_scheduleMinute = minute;
    // The error may have been about the earlier pick, so a new one clears it.
    m_sheetError.clear();
    Q_EMIT sheetChanged();
}

// Called from a catch block, so `failure` is never null, as rethrowing requires. The sheet stays
// open with its fields untouched, and clearing m_busy lets the user send again or close it.
void CreatorDashboardModel::failSheet(const QString &what, std::exception_ptr failure)
{
    m_busy = false;
    QString heading = what;
    try {
        // Rethrown only to learn its type. A goal save that got through "settings" and "follow"
        // replaces the heading with one naming those two; if no step was saved, or for another
        // exception, `what` stays.
        std::rethrow_exception(failure);
    } catch (const GoalSaveIncomplete &partial) {
        // Some of it went through: say which, so the user knows what the service now holds.
        QStringList saved;
        for (const QString &step : partial.saved())
            saved << stepLabel(step);
        if (!saved.isEmpty())
            heading = S::goalPartlySaved(saved.join(S::persianNow() ? QStringLiteral("، ") : QStringLiteral(", ")));
    } catch (...) {
    }
    const QString reason = zvFriendlyNetworkError(failure, zvApp().texts());
    // The heading stands alone when there is no reason to add, otherwise the reason follows on a
    // second line.
    m_sheetError = reason.isEmpty() ? heading : heading + QLatin1Char('\n') + reason;
    ZvLog::swallowed(lcAccount(), "a creator action failed", failure);
    Q_EMIT sheetChanged();
}

// A failure leaves by exception, before the assignment, so the dashboard read earlier is kept. The
// service object lives in this frame until its call has ended.
QCoro::Task<> CreatorDashboardModel::read(const LateGuard &guard)
{
    std::unique_ptr<CreatorService> creator = service();
    if (!creator)
        throw ApiException(QStringLiteral("Please sign in again"), 401);
    CreatorDashboard dashboard = co_await creator->fetchDashboard();
    if (!guard)
        co_return;
    m_dashboard = std::move(dashboard);
}

QCoro::Task<> CreatorDashboardModel::saveSetup()
{
    // The busy test keeps a second submit from sending the same sheet twice while the first waits.
    if (m_sheet != setupSheet || m_busy || !m_dashboard)
        co_return;
    const LateGuard guard(this);
    m_busy = true;
    m_sheetError.clear();
    Q_EMIT sheetChanged();
    // Untouched and not known from the service: the stream keeps its own setting.
    const std::optional<bool> mature = m_setupMatureTouched || m_dashboard->mature18 ? std::optional(m_setupMature) : std::nullopt;
    try {
        std::unique_ptr<CreatorService> creator = service();
        if (!creator)
            throw ApiException(QStringLiteral("Please sign in again"), 401);
        co_await creator->saveSettings(m_setupCategory, m_setupDescription.trimmed(), mature, m_setupTitle.trimmed());
    } catch (...) {
        // Without the guard's consent no member may be used, so a late failure is dropped
        // silently.
        if (guard)
            failSheet(S::setupNotSaved(), std::current_exception());
        co_return;
    }
    if (!guard)
        co_return;
    m_busy = false;
    // Closed through openSheet, as there is nothing left to wait for. The reload below is started
    // and not awaited, so this task ends without it.
    openSheet(QString());
    showNotice(S::setupSaved());
    zvStart(load(), lcAccount(), "loading the creator dashboard again");
}

QCoro::Task<> CreatorDashboardModel::saveGoal()
{
    if (m_sheet != goalSheet || m_busy || !m_dashboard)
        co_return;
    const LateGuard guard(this);
    // Parsed before anything is sent. A negative target stops here with the sheet open, its typed
    // text kept and m_busy never set; 0 is allowed.
    const qint64 follow = targetOf(m_followField);
    const qint64 sub = targetOf(m_subField);
    const qint64 zelo = targetOf(m_zeloField);
    if (follow < 0 || sub < 0 || zelo < 0) {
        m_sheetError = S::goalTargetNegative();
        Q_EMIT sheetChanged();
        co_return;
    }
    m_busy = true;
    m_sheetError.clear();
    Q_EMIT sheetChanged();
    try {
        std::unique_ptr<CreatorService> creator = service();
        if (!creator)
            throw ApiException(QStringLiteral("Please sign in again"), 401);
        co_await creator->updateGoal(m_goalEnabled, follow, sub, zelo, m_goalTitleField.trimmed());
    } catch (...) {
        if (guard)
            failSheet(S::goalNotSaved(), std::current_exception());
        co_return;
    }
    if (!guard)
        co_return;
    m_busy = false;
    openSheet(QString());
    showNotice(S::goalSaved());
    zvStart(load(), lcAccount(), "loading the creator dashboard again");
}

QCoro::Task<> CreatorDashboardModel::saveSchedule()
{
    if (m_sheet != scheduleSheet || m_busy || !m_dashboard)
        co_return;
    const LateGuard guard(this);
    // The picked day and time are local and have no seconds. At 14:20:30, picking today at 14:20
    // gives 14:20:00, which is refused as past.
    const QDateTime start(m_scheduleDate, QTime(m_scheduleHour, m_scheduleMinute));
    if (!start.isValid() || start <= m_deps.now()) {
        m_sheetError = S::startTimePassed();
        Q_EMIT sheetChanged();
        co_return;
    }
    m_busy = true;
    m_sheetError.clear();
    Q_EMIT sheetChanged();
    // The sheet asks only for day and time; title, category and description come from the last
    // dashboard read, not from unsaved edits in the setup sheet.
    const QString title = m_dashboard->title.isEmpty() ? QStringLiteral("Zelvane stream") : m_dashboard->title;
    try {
        std::unique_ptr<CreatorService> creator = service();
        if (!creator)
            throw ApiException(QStringLiteral("Please sign in again"), 401);
        co_await creator->createSchedule(m_dashboard->categoryId, m_dashboard->description, start, title);
    } catch (...) {
        if (guard)
            failSheet(S::liveNotScheduled(), std::current_exception());
        co_return;
    }
    if (!guard)
        co_return;
    m_busy = false;
    openSheet(QString());
    showNotice(S::scheduledLive());
    zvStart(load(), lcAccount(), "loading the creator dashboard again");
}

QCoro::Task<> CreatorDashboardModel::createClip()
{
    // A clip needs the id of a real stream, so without a positive one nothing is sent and no
    // notice appears.
    if (!m_dashboard || m_dashboard->streamId <= 0)
        co_return;
    const LateGuard guard(this);
    // "Evening chat" becomes "Evening chat clip", and an untitled stream gives "Live clip".
    const QString title = (m_dashboard->title.isEmpty() ? QStringLiteral("Live") : m_dashboard->title) + QStringLiteral(" clip");
    try {
        std::unique_ptr<CreatorService> creator = service();
        if (!creator)
            throw ApiException(QStringLiteral("Please sign in again"), 401);
        const qint64 clipId = co_await creator->createClipFromLive(m_dashboard->streamId, title);
        if (guard)
            showNotice(S::clipQueued() + QStringLiteral(" #") + QString::number(clipId));
    } catch (...) {
        // There is no sheet to hold an error, so the failure goes into a notice. The dashboard is
        // not read again in either case.
        if (guard)
            showNotice(S::clipNotMade() + QStringLiteral(": ") + zvFriendlyNetworkError(std::current_exception(), zvApp().texts()));
    }
}

QCoro::Task<> CreatorDashboardModel::endLive()
{
    if (!m_dashboard)
        co_return;
    // The id as the dashboard has it, 0 included (an older dashboard without the stream's id).
    const LateGuard guard(this);
    try {
        std::unique_ptr<CreatorService> creator = service();
        if (!creator)
            throw ApiException(QStringLiteral("Please sign in again"), 401);
        co_await creator->endLive(m_dashboard->streamId);
    } catch (...) {
        // After a failure the page keeps showing the dashboard it has; only a successful end
        // starts a reload.
        if (guard)
            showNotice(S::liveNotEnded() + QStringLiteral(": ") + zvFriendlyNetworkError(std::current_exception(), zvApp().texts()));
        co_return;
    }
    if (!guard)
        co_return;
    showNotice(S::liveEnded());
    zvStart(load(), lcAccount(), "loading the creator dashboard again");
}

QCoro::Task<> CreatorDashboardModel::openGoLive()
{
    if (!m_dashboard || !m_deps.goLivePage)
        co_return;
    const LateGuard guard(this);
    QVariantMap arguments{{QStringLiteral("title"), m_dashboard->title},
                          {QStringLiteral("description"), m_dashboard->description},
                          {QStringLiteral("categoryId"), m_dashboard->categoryId ? QVariant(*m_dashboard->categoryId) : QVariant()}};
    // The key is left out when the setting is unknown, which keeps "not known" apart from false.
    // An absent category is passed as an invalid QVariant under its key.
    if (m_dashboard->mature18)
        arguments.insert(QStringLiteral("mature18"), *m_dashboard->mature18);
    // Waits for as long as the page is open. It hands nothing back, so the dashboard is read again
    // whatever was done there, provided this model still exists.
    co_await m_deps.goLivePage(std::move(arguments));
    if (guard)
        zvStart(load(), lcAccount(), "loading the creator dashboard again");
}
