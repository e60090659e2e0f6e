#pragma once

#include "core/net/servicecontext.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUrl>
#include <optional>

class ApiClient;
class AuthService;

struct ZeloBalanceInfo
{
    qint64 balance = 0;
    qint64 lifetimeSpent = 0;
};

// One line of the wallet's history.
struct ZeloTransaction
{
    QString type;
    // May be negative.
    qint64 amount = 0;
    std::optional<QString> message;
    // As the service wrote it.
    std::optional<QString> createdAt;
    std::optional<QString> relatedUsername;
    std::optional<QString> relatedDisplayName;

    // The display name, else "@" and the user name, else "".
    QString relatedName() const;

    static ZeloTransaction fromJson(const QJsonObject &row);
};

// One of the viewer's subscriptions to a streamer.
struct MySubscription
{
    QString streamerName;
    QString streamerUsername;
    std::optional<QString> streamerAvatar;
    qint64 tier = 1;
    qint64 months = 1;
    std::optional<QString> expiresAt;

    // A full address for the avatar; none for none or "default.png" (the letter avatar shows).
    std::optional<QUrl> avatarUrl() const;

    static MySubscription fromJson(const QJsonObject &row);
};

struct ActivityPayload
{
    ZeloBalanceInfo balance;
    QList<ZeloTransaction> transactions;
    QList<MySubscription> subscriptions;
};

// The activity page's reads: the balance with the lifetime spent, the transactions and the
// subscriptions, in parallel. Made per use; keeps nothing.
class ActivityService
{
public:
    ActivityService(ApiClient &client, AuthService &auth);

    // A 401 or `success: false` is a failure, never a balance of 0.
    QCoro::Task<ZeloBalanceInfo> fetchBalance();
    QCoro::Task<QList<ZeloTransaction>> fetchTransactions();
    QCoro::Task<QList<MySubscription>> fetchMySubs();
    // All three at once; when one fails, the first failure is raised.
    QCoro::Task<ActivityPayload> fetchAll();

    static constexpr const char *subscriptionsPath = "/api/subscriptions.php";

private:
    ServiceContext m_context;
};
