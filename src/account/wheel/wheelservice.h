#pragma once

#include "core/net/servicecontext.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

class ApiClient;
class AuthService;

struct WheelPrize
{
    QString label;
};

// The viewer's wheel for today, as the service tells it.
struct WheelStatus
{
    // How many segments the service counts; the prizes list is what is drawn and aimed at.
    qint64 segmentCount = 0;
    qint64 watchSeconds = 0;
    qint64 requiredSeconds = 3600;
    bool canSpin = false;
    bool spunToday = false;
    // A subscription prize waits to be claimed for a streamer.
    bool pendingSub = false;
    // One per segment, in the service's order.
    QList<WheelPrize> prizes;
    // Today's prize, when the service names one, and the segment it says that prize is on.
    std::optional<QString> prizeLabel;
    std::optional<qint64> prizeIndex;

    // Today's watching toward the spin, 0 to 1; 1 when nothing needs to be watched.
    double watchProgress() const;

    // Throws JsonReader::TypeError for a value of the wrong kind.
    static WheelStatus fromJson(const QJsonObject &body);
};

struct WheelSpinResult
{
    // The segment won, counted from 0 in the prizes' order; none when the service did not say.
    std::optional<qint64> prizeIndex;
    QString prizeLabel;

    static WheelSpinResult fromJson(const QJsonObject &body);
};

struct WheelWinner
{
    QString user;
    QString prizeLabel;
    // As the service writes it.
    QString createdAt;
    // A full address, or none.
    std::optional<QString> avatarUrl;

    static WheelWinner fromJson(const QJsonObject &row);
};

struct WheelWinnersPayload
{
    QList<WheelWinner> winners;

    static WheelWinnersPayload fromJson(const QJsonObject &body);
};

// The daily prize wheel at /api/wheel.php: today's state, the spin, the claim of a subscription
// prize, the recent winners, and the watch time the live screen reports.
//
// Made per use on the shared client and the session's sign-in service; it keeps nothing and may go
// while its calls run. A reply counts only when it is an object whose `success` is true; anything
// else raises ApiException with the service's `error` or the operation's own text.
class WheelService
{
public:
    WheelService(ApiClient &client, AuthService &auth);

    QCoro::Task<WheelStatus> fetchStatus();
    // `streamerUsername` goes as given (it may be empty).
    QCoro::Task<WheelSpinResult> spin(QString streamerUsername);
    QCoro::Task<> claimSub(QString streamerUsername);
    // `period` is "day", "week" or "month"; anything else asks for "day".
    QCoro::Task<WheelWinnersPayload> fetchWinners(QString period);
    // Reports `seconds` watched; the reply is not read (a refusal goes unnoticed), a failed request
    // or token fetch is raised.
    QCoro::Task<> watchTick(qint64 seconds);

    static QString periodOrDay(const QString &period);

    static constexpr const char *path = "/api/wheel.php";

private:
    ServiceContext m_context;
};
