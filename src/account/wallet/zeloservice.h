#pragma once

#include "zelopackage.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>

class ApiClient;
class AuthService;

struct CheerRequest
{
    qint64 streamerId = 0;
    // Left out of the request when 0 or less.
    qint64 streamId = 0;
    qint64 amount = 0;
    // Plain text, at most 200 characters (trimmed by the caller).
    QString message;
    // The amount is the whole balance.
    bool useMax = false;
    // The amount was typed in.
    bool custom = false;
    // One per cheer the user asked for (a retry of the same cheer keeps it), so a repeat after a
    // lost reply cannot charge twice.
    QString requestId;
};

// The wallet's client of /api/zelo.php: the balance, the packages on sale, a package's payment
// address and cheers. Made per use on the shared client and the session's sign-in service; it
// keeps nothing and may go while its calls run. Failures raise ApiException or NetworkError.
class ZeloService
{
public:
    ZeloService(ApiClient &client, AuthService &auth);

    // The signed-in viewer's balance. A 401, `success: false` or a reply without a balance number is
    // a failure, never a balance of 0.
    QCoro::Task<qint64> balance();
    QCoro::Task<QList<ZeloPackage>> packages();
    // The payment address for `package` (its list index, amount and price go along, so the service
    // can refuse a list that changed). A reply without an address is a failure.
    QCoro::Task<QString> buyPackage(ZeloPackage package);
    // Succeeds only on `success: true`; anything else raises the service's message or "Cheer failed".
    QCoro::Task<QJsonObject> cheer(CheerRequest request);

    static constexpr const char *path = "/api/zelo.php";

private:
    ApiClient *m_client;
    AuthService *m_auth;
};
