#pragma once

#include "core/net/apiexception.h"

#include "core/net/servicecontext.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class ApiClient;
class AuthService;
class TokenSource;

struct CreatorCategory
{
    qint64 id = 0;
    QString name;

    static CreatorCategory fromJson(const QJsonObject &json);
};

struct CreatorSchedule
{
    QString title;
    // The reply's `starts_at` in its text form, empty when absent.
    QString startsAt;

    static CreatorSchedule fromJson(const QJsonObject &json);
};

// The signed-in creator's dashboard, as the mobile action or the older endpoints give it.
struct CreatorDashboard
{
    qint64 streamId = 0;
    bool isLive = false;
    // Empty when the service has none (the screens show a placeholder, and a save keeps it empty).
    QString title;
    QString description;
    std::optional<qint64> categoryId;
    QString categoryName;
    qint64 viewerCount = 0;
    qint64 followerCount = 0;
    qint64 subscribers = 0;
    qint64 balance = 0;
    qint64 totalEarned = 0;
    qint64 totalPaid = 0;
    bool goalEnabled = false;
    QString goalTitle;
    qint64 followTarget = 0;
    qint64 subTarget = 0;
    qint64 zeloTarget = 0;
    QList<CreatorCategory> categories;
    QList<CreatorSchedule> schedules;
    // The stream's own 18+ setting, none when the service does not say.
    std::optional<bool> mature18;

    // The mobile reply (its `dashboard`, or the body itself). A value of the wrong JSON type raises
    // JsonReader::TypeError.
    static CreatorDashboard fromJson(const QJsonObject &body);
    // The older endpoints' replies merged into one record.
    static CreatorDashboard fromLegacy(const QJsonObject &status, const QJsonObject &subStats,
                                       const QJsonObject &wallet, const QJsonObject &liveCheck,
                                       const QJsonObject &user);
};

struct PublishSession
{
    QString publishUrl;

    static PublishSession fromJson(const QJsonObject &body);
};

// The older goal save refused one of its steps: `saved` names the steps that went through before
// it ("settings", "follow", "sub", "zelo"), `failed` the one that did not.
class GoalSaveIncomplete : public ApiException
{
public:
    GoalSaveIncomplete(QString error, QStringList saved, QString failed);

    const QStringList &saved() const { return m_saved; }
    const QString &failed() const { return m_failed; }

private:
    QStringList m_saved;
    QString m_failed;
};

// The client of the service's creator operations: the mobile API's creator actions and, where the
// service answers that an action is unknown, the site's older endpoints. Made per use on the shared
// client and the session's sign-in service; it keeps nothing and may go while its calls run.
// Failures raise ApiException or NetworkError (JsonReader::TypeError for a dashboard of the wrong shape).
class CreatorService
{
public:
    CreatorService(ApiClient &client, AuthService &auth);
    // For tests: any token source.
    CreatorService(ApiClient &client, std::shared_ptr<TokenSource> tokens);

    QCoro::Task<CreatorDashboard> fetchDashboard();
    QCoro::Task<> endLive(qint64 streamId);
    QCoro::Task<> updateGoal(bool enabled, qint64 followTarget, qint64 subTarget, qint64 zeloTarget, QString title);
    // `start` is local time; it goes out in UTC with milliseconds (see startsAtText).
    QCoro::Task<> createSchedule(std::optional<qint64> categoryId, QString description, QDateTime start, QString title);
    // A `mature18` of none leaves the stream's 18+ setting as it is (the field is not sent).
    QCoro::Task<> saveSettings(std::optional<qint64> categoryId, QString description, std::optional<bool> mature18,
                               QString title);
    QCoro::Task<PublishSession> createPublishSession(std::optional<qint64> categoryId, QString description,
                                                     std::optional<bool> mature18, QString title);
    // The new clip's id (0 when the service names none).
    QCoro::Task<qint64> createClipFromLive(qint64 streamId, QString title);

    // Whether a refusal means the service does not know the action: its machine code `error`
    // names "unknown_action" (in any case). The message for display (`error_fa`) plays no part.
    static bool isUnknownAction(const QJsonObject &body);
    // `start` in UTC, ISO 8601 with milliseconds: 2026-12-18T17:30:00.000Z.
    static QString startsAtText(const QDateTime &start);

    static constexpr const char *partnerPath = "/api/partner.php";
    static constexpr const char *streamsPath = "/api/streams.php";
    static constexpr const char *userPath = "/api/user.php";
    static constexpr const char *clipsPath = "/api/clips.php";
    static constexpr int clipSeconds = 45;

private:
    ServiceContext m_context;
};
