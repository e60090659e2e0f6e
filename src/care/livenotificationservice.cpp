#include "livenotificationservice.h"

#include "care/appupdateservice.h"
#include "core/app/appcontext.h"
#include "core/async/lateguard.h"
#include "core/async/zvstart.h"
#include "core/diag/zvlog.h"
#include "core/json/jsonreader.h"
#include "core/net/apiclient.h"
#include "core/net/servicecontext.h"
#include "core/net/siterequest.h"
#include "core/text/outsidetext.h"
#include "core/settings/preferencekeys.h"
#include "platform/notifications/desktopnotifications.h"

#include <QJsonArray>
#include <algorithm>
#include <stdexcept>

using namespace JsonReader;

namespace {
QString twoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}
} // namespace

LiveNotificationService::LiveNotificationService(ApiClient &client, DesktopNotifications *plugin, QObject *parent,
                                                 ZvTimerFactory timers, LocalTime now)
    : QObject(parent)
    , m_client(client)
    , m_plugin(plugin)
    , m_timers(std::move(timers))
    , m_now(now ? std::move(now) : LocalTime([] { return QTime::currentTime(); }))
{
    if (m_plugin)
        connect(m_plugin, &DesktopNotifications::tapped, this, &LiveNotificationService::onTapped);
}

LiveNotificationService::~LiveNotificationService() = default;

void LiveNotificationService::onTapped(const QString &payload)
{
    const QString trimmed = payload.trimmed();
    if (!trimmed.isEmpty() && onNotificationTap)
        onNotificationTap(trimmed);
}

QCoro::Task<> LiveNotificationService::init()
{
    if (m_initialized || m_initStarted)
        co_return;
    m_initStarted = true;
    const LateGuard guard(this);
    // The settings first: a desktop without a notification area must not cost the user them.
    const Preferences &prefs = zvApp().preferences();
    m_enabled = prefs.get(PreferenceKeys::liveNotifications);
    m_quietEnabled = prefs.get(PreferenceKeys::quietHours);
    m_startH = int(prefs.get(PreferenceKeys::quietStartHour));
    m_startM = int(prefs.get(PreferenceKeys::quietStartMinute));
    m_endH = int(prefs.get(PreferenceKeys::quietEndHour));
    m_endM = int(prefs.get(PreferenceKeys::quietEndMinute));
    m_lastUpdateNotifiedCode = prefs.get(PreferenceKeys::updateNotifiedCode);
    for (const QString &text : prefs.get(PreferenceKeys::liveShownIds)) {
        bool ok = false;
        const qint64 id = text.toLongLong(&ok);
        if (ok)
            m_shownIds.insert(id);
    }
    Q_EMIT changed();
    if (!m_plugin)
        throw std::runtime_error("no notification area");
    co_await m_plugin->initialize();
    if (!guard)
        co_return;
    m_initialized = true;
    Q_EMIT changed();
}

QString LiveNotificationService::quietRangeLabel() const
{
    return twoDigits(m_startH) + QLatin1Char(':') + twoDigits(m_startM) + QStringLiteral(" – ") + twoDigits(m_endH)
        + QLatin1Char(':') + twoDigits(m_endM);
}

bool LiveNotificationService::isQuietAt(QTime time, bool enabled, int start, int end)
{
    if (!enabled)
        return false;
    const int now = time.hour() * 60 + time.minute();
    if (start == end)
        return true;
    if (start < end)
        return start <= now && now < end;
    return now >= start || now < end;
}

bool LiveNotificationService::isQuietNow() const
{
    return isQuietAt(m_now(), m_quietEnabled, m_startH * 60 + m_startM, m_endH * 60 + m_endM);
}

void LiveNotificationService::store(const PreferenceKey<qint64> &key, qint64 value)
{
    if (!zvApp().preferences().set(key, value))
        qCWarning(lcNotifications) << "could not store" << key.name;
}

void LiveNotificationService::setEnabled(bool on)
{
    m_enabled = on;
    Q_EMIT changed();
    if (!zvApp().preferences().set(PreferenceKeys::liveNotifications, on))
        qCWarning(lcNotifications) << "could not store the live-alert switch";
    if (on)
        startPolling();
    else
        stopPolling();
}

void LiveNotificationService::setQuietHoursEnabled(bool on)
{
    m_quietEnabled = on;
    Q_EMIT changed();
    if (!zvApp().preferences().set(PreferenceKeys::quietHours, on))
        qCWarning(lcNotifications) << "could not store quiet hours";
}

void LiveNotificationService::setQuietRange(int startHour, int startMinute, int endHour, int endMinute)
{
    m_startH = std::clamp(startHour, 0, 23);
    m_startM = std::clamp(startMinute, 0, 59);
    m_endH = std::clamp(endHour, 0, 23);
    m_endM = std::clamp(endMinute, 0, 59);
    Q_EMIT changed();
    store(PreferenceKeys::quietStartHour, m_startH);
    store(PreferenceKeys::quietStartMinute, m_startM);
    store(PreferenceKeys::quietEndHour, m_endH);
    store(PreferenceKeys::quietEndMinute, m_endM);
}

void LiveNotificationService::startPolling()
{
    m_liveTimer.reset();
    if (!m_enabled)
        return;
    QPointer<LiveNotificationService> self(this);
    auto run = [self] {
        if (self)
            zvStart(self->poll(), lcNotifications(), "polling for live channels");
    };
    run();
    if (self)
        m_liveTimer = std::make_unique<ZvRepeatingTimer>(m_timers, livePeriod, run);
}

void LiveNotificationService::stopPolling()
{
    m_liveTimer.reset();
}

void LiveNotificationService::startUpdatePolling()
{
    m_updateTimer.reset();
    QPointer<LiveNotificationService> self(this);
    auto run = [self] {
        if (self)
            zvStart(self->pollUpdate(), lcNotifications(), "polling for updates");
    };
    run();
    if (self)
        m_updateTimer = std::make_unique<ZvRepeatingTimer>(m_timers, updatePeriod, run);
}

int LiveNotificationService::liveNotificationId(qint64 toastId)
{
    const qint64 r = toastId % 100000;
    return int(r < 0 ? r + 100000 : r);
}

int LiveNotificationService::updateNotificationId(int versionCode)
{
    const int r = versionCode % 10000;
    return 900000 + (r < 0 ? r + 10000 : r);
}

QString LiveNotificationService::livePayload(const QString &username)
{
    return QStringLiteral("live:") + username;
}

QString LiveNotificationService::updatePayload(int versionCode)
{
    return QStringLiteral("update:") + QString::number(versionCode);
}

LiveNotificationService::Toast LiveNotificationService::readToast(const QJsonObject &o)
{
    Toast toast;
    toast.id = optInt(o, u"id").value_or(0);
    // The banner shows these as they come: read without direction controls.
    const std::optional<QString> displayName = optText(o, u"user_display_name");
    const std::optional<QString> username = optText(o, u"user_username");
    const std::optional<QString> message = optText(o, u"message");
    if (displayName && !displayName->trimmed().isEmpty())
        toast.title = displayName->trimmed();
    else if (username)
        toast.title = username->trimmed();
    else
        toast.title = QStringLiteral("Zelvane");
    toast.username = username ? username->trimmed() : QString();
    if (message && !message->trimmed().isEmpty())
        toast.message = message->trimmed();
    else
        toast.message = OutsideText::isolated(toast.title) + QStringLiteral(" الان لایو است — برای تماشا بزن");
    return toast;
}

QCoro::Task<> LiveNotificationService::poll()
{
    if (!m_enabled)
        co_return;
    const LateGuard guard(this);
    try {
        co_await m_client.init();
        if (!guard)
            co_return;
        ApiRequest request;
        request.path = QStringLiteral("/api/notifications.php");
        request.query = {{QStringLiteral("action"), QStringLiteral("live_toasts")}};
        request.headers = SiteRequest::headers();
        request.headers << std::make_pair(QByteArray("Accept"), QByteArray("application/json"));
        for (const auto &[name, value] : ApiClient::defaultHeaders()) {
            if (name.compare("X-ZV-App", Qt::CaseInsensitive) == 0)
                request.headers << std::make_pair(name, value);
        }
        const ApiReply reply = co_await m_client.send(std::move(request));
        if (!guard || reply.status == 401 || !reply.body.isObject())
            co_return;
        const QJsonValue toasts = reply.body.toObject().value(QLatin1String("toasts"));
        if (!toasts.isArray())
            co_return;
        // Every new toast gets its banner; the desktop gets one notice for all of a cycle's, so a
        // service that offers several at once never raises a burst.
        QList<Toast> fresh;
        bool complete = true;
        for (const QJsonValue &element : toasts.toArray()) {
            if (!element.isObject())
                continue;
            Toast toast;
            try {
                toast = readToast(element.toObject());
            } catch (const TypeError &) {
                // A toast of the wrong shape ends the reading; the ones before it are still told.
                ZvLog::swallowed(lcNotifications(), "a live toast of the wrong shape");
                complete = false;
                break;
            }
            if (toast.id < 1 || m_shownIds.contains(toast.id))
                continue;
            m_shownIds.insert(toast.id);
            if (onLiveToast)
                onLiveToast(toast.title, toast.message, toast.username);
            if (!guard)
                co_return;
            fresh << toast;
        }
        if (!fresh.isEmpty() && !isQuietNow()) {
            try {
                if (!m_plugin)
                    throw std::runtime_error("no notification area");
                // Named, not a temporary in the co_await: the notice must outlive the suspension.
                const DesktopNotification notice = liveNotice(fresh);
                co_await m_plugin->show(notice);
            } catch (const std::exception &) {
                // The banners have shown them; they stay unread on the service.
                ZvLog::swallowed(lcNotifications(), "live notice not shown");
                fresh.clear();
            }
            if (!guard)
                co_return;
        }
        for (const Toast &toast : std::as_const(fresh))
            zvStart(markRead(toast.id), lcNotifications(), "marking a notice read");
        if (complete)
            persistShown();
    } catch (...) {
        ZvLog::swallowed(lcNotifications(), "live poll ended");
    }
}

DesktopNotification LiveNotificationService::liveNotice(const QList<Toast> &toasts)
{
    const Toast &first = toasts.first();
    QString body = first.message;
    // The others of the same cycle by name, under the first one's message.
    QStringList others;
    for (qsizetype i = 1; i < toasts.size(); ++i) {
        if (others.size() == namesInNotice) {
            others << QStringLiteral("…");
            break;
        }
        if (!toasts.at(i).title.isEmpty())
            others << OutsideText::isolated(toasts.at(i).title);
    }
    if (!others.isEmpty())
        body += QStringLiteral("\n+ ") + others.join(QStringLiteral(" · "));
    return {liveNotificationId(first.id), first.title, body, QStringLiteral("zelvane_live"), livePayload(first.username), false};
}

QCoro::Task<> LiveNotificationService::markRead(qint64 id)
{
    try {
        ServiceWrite write;
        write.path = QStringLiteral("/api/notifications.php");
        write.action = QStringLiteral("mark_read");
        write.body = WriteBody::json().add(QStringLiteral("id"), id);
        co_await ServiceContext(m_client).withoutTokens().write(std::move(write));
    } catch (...) {
        ZvLog::swallowed(lcNotifications(), "a live notice was not marked read");
    }
}

void LiveNotificationService::persistShown()
{
    QList<qint64> ids(m_shownIds.cbegin(), m_shownIds.cend());
    std::sort(ids.begin(), ids.end());
    if (ids.size() > storedIdsLimit)
        ids = ids.mid(ids.size() - storedIdsLimit);
    QStringList texts;
    for (qint64 id : ids)
        texts << QString::number(id);
    if (!zvApp().preferences().set(PreferenceKeys::liveShownIds, texts))
        qCWarning(lcNotifications) << "could not store the shown toasts";
}

QCoro::Task<> LiveNotificationService::pollUpdate()
{
    if (!m_initialized)
        co_return;
    const LateGuard guard(this);
    try {
        AppUpdateService service(m_client);
        service.loadLocal();
        const std::optional<AppReleaseInfo> release = co_await service.fetchLatest();
        if (!guard || !release || !service.hasUpdate())
            co_return;
        if (m_lastUpdateNotifiedCode >= release->versionCode())
            co_return;
        if (co_await showUpdateAvailable(release->versionCode(), release->broadcastId()) && guard)
            service.markNotified(); // the start-up check of a later run need not tell it again

    } catch (...) {
        ZvLog::swallowed(lcNotifications(), "release poll ended");
    }
}

QCoro::Task<bool> LiveNotificationService::showUpdateAvailable(int versionCode, std::optional<qint64> broadcast)
{
    if (!m_initialized || !m_plugin)
        co_return false;
    // The start-up check and the release poll both announce a release: the desktop is told of each
    // broadcast once, also when both ask at the same moment; a new broadcast of the same build is news.
    const qint64 number = broadcast.value_or(versionCode);
    if (number == m_updateNoticeTold || number == m_updateNoticeShowing)
        co_return true;
    // A release without a broadcast number is news only as a build not told of before (in this run or
    // an earlier one).
    if (!broadcast && m_lastUpdateNotifiedCode >= versionCode)
        co_return true;
    const LateGuard guard(this);
    m_updateNoticeShowing = number;
    // A release is news, not an emergency: normal urgency.
    const DesktopNotification notice{updateNotificationId(versionCode), QStringLiteral("نسخه جدید اومده"),
                                     QStringLiteral("آپدیت را مستقیم از سایت دانلود کنید"),
                                     QStringLiteral("zelvane_updates"), updatePayload(versionCode), false};
    try {
        co_await m_plugin->show(notice);
    } catch (...) {
        if (guard)
            m_updateNoticeShowing = 0;
        throw;
    }
    if (!guard)
        co_return true;
    m_updateNoticeShowing = 0;
    m_updateNoticeTold = number;
    m_lastUpdateNotifiedCode = std::max<qint64>(m_lastUpdateNotifiedCode, versionCode);
    store(PreferenceKeys::updateNotifiedCode, m_lastUpdateNotifiedCode);
    co_return true;
}
