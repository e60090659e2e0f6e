#pragma once

#include "zelopackage.h"

#include "core/net/servicecontext.h"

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
    // One per cheer the user asked for (a retry of the same cheer keeps it). It goes along for the
    // service's logs; the service does not read it, so nothing may rely on it to charge once.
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
    // The payment address for `package`, named by its index in the list the service sent. A reply
    // without an address is a failure.
    QCoro::Task<QString> buyPackage(ZeloPackage package);
    // Sent once. The service's reply object when it took the cheer (below 400, no `error`, not
    // `success: false`); a refusal raises ApiException with the service's message or "Cheer failed";
    // a lost or unreadable reply raises NetworkError: the cheer may have gone through.
    QCoro::Task<QJsonObject> cheer(CheerRequest request);

    static constexpr const char *path = "/api/zelo.php";

private:
    ServiceContext m_context;
};
