#pragma once

#include <QDateTime>
#include <QHash>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <functional>
#include <optional>

class Catalog;

// The Zelo wallet at /api/zelo.php: each account's balance and history, the packages on sale, a
// purchase through a fake payment gateway, and cheers to a channel (a `zelo` line in its chat).
// Also the account's streamer subscriptions for /api/subscriptions.php?action=my_subs.
//
// The gateway is a page per order with Pay, Cancel and Fail. It lives on the second loopback
// origin (the external sign-in provider's), so the app's payment page sees a host other than the
// site's; Pay authorizes the order and goes back to the site's /payment/verify, the callback that
// applies it (credits the Zelo, or the membership month or subscription) once. Like the real
// site's, that callback is slow (ZELVANE_DEV_VERIFY_DELAY_MS, 1500 by default) and answers with a
// page of its own, no redirect and no marker: only the status read afterwards says what was paid.
// Without that origin the gateway's pages answer on the site itself, under /gateway.
//
// Every action but `packages` needs a signed-in account (else 401); every POST the session's
// anti-forgery token (else 403). State lives in memory and starts anew with every run.
class ZeloRoutes
{
public:
    static ZeloRoutes &shared();

    // The directory: cheers name a channel by its user id, subscriptions name channels.
    void attach(const Catalog *catalog);
    // /api/zelo.php, the site's verify address, and the gateway's pages for as long as no second
    // origin serves them.
    void install(QHttpServer &server);
    // The gateway's pages on another origin: `server` answers at `base` ("http://host:port").
    void installGateway(QHttpServer &server, const QString &base);
    // /api/subscriptions.php?action=my_subs
    QHttpServerResponse mySubs(const QHttpServerRequest &req);

    // An order of something other than Zelo (a membership month, a subscription) on the same
    // gateway: its page names `what` and charges `priceToman`; Pay runs `paid` once instead of
    // crediting Zelo. `returnPath` must be a path of the site's own. Answers the gateway page's
    // address, or the refusal to send back (a foreign return path or site address).
    struct OpenedOrder
    {
        QString paymentUrl;
        std::optional<QHttpServerResponse> refusal;
    };
    OpenedOrder openOrder(const QHttpServerRequest &req, const QString &username, const QString &what, qint64 priceToman,
                          const QString &returnPath, std::function<void()> paid);

private:
    struct Transaction
    {
        QString type;
        qint64 amount = 0; // below 0 for spending
        QString message;
        QDateTime at;
        QString relatedUsername;
        QString relatedDisplayName;
    };
    struct Wallet
    {
        qint64 balance = 0;
        qint64 lifetimeSpent = 0;
        QList<Transaction> transactions; // newest first
    };
    struct Order
    {
        // Authorized: the gateway took the payment; Paid: the site's verify callback applied it.
        enum State {
            Open,
            Authorized,
            Paid,
            Canceled,
            Failed
        };
        QString username;
        qint64 amount = 0;
        qint64 priceToman = 0; // what the gateway charges
        QString site; // the site's origin as the buyer reached it
        QString returnPath;
        State state = Open;
        // Set for an order of something other than Zelo: what its page names, and what Pay does.
        QString what;
        std::function<void()> paid;
    };

    ZeloRoutes() = default;

    QHttpServerResponse handle(const QHttpServerRequest &req);
    QHttpServerResponse buy(const QString &username, const QJsonObject &body, const QHttpServerRequest &req);
    QHttpServerResponse cheer(const QString &username, const QJsonObject &body);
    QJsonObject transactions(const QString &username);
    OpenedOrder place(const QHttpServerRequest &req, Order order);
    QHttpServerResponse gatewayPage(const QHttpServerRequest &req);
    QHttpServerResponse gatewayChoice(const QHttpServerRequest &req, const QString &choice);
    void verify(const QHttpServerRequest &req, QHttpServerResponder &&responder);
    // Applies an authorized order once (credits the Zelo or runs its `paid`); true when it is paid.
    bool apply(const QString &id);
    void record(const QString &username, Transaction transaction);

    // The account's wallet, seeded on first use (sample accounts start with some Zelo and history).
    Wallet &wallet(const QString &username);
    static const QJsonArray &packages();
    // ZELVANE_DEV_STRICT_MONEY=1: a purchase must also name the package's amount and price, and a
    // cheer a request id, which the service then charges once at most. Off by default: the service
    // itself reads neither.
    static bool strict();

    const Catalog *m_catalog = nullptr;
    QString m_gatewayBase; // the second origin; empty while the site serves the gateway itself
    QHash<QString, Wallet> m_wallets; // by user name in lower case
    QHash<QString, Order> m_orders; // by order id
    QHash<QString, QJsonObject> m_cheers; // strict mode: "user\nrequest id" to the cheer's reply
};
