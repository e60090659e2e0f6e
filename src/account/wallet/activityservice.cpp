#include "activityservice.h"

#include "zeloreplies.h"
#include "zeloservice.h"

#include "core/json/jsonreader.h"
#include "core/net/webaddress.h"
#include "core/text/outsidetext.h"
#include "session/authservice.h"

#include <QJsonArray>
#include <exception>

// Every call runs as a free coroutine holding the client by pointer and its token source, never the
// service: a service is made per use and may be gone before the replies come.

namespace {

// A value as the service wrote it, in text form; none when not given.
std::optional<QString> asWritten(const QJsonObject &row, QLatin1String key)
{
    const QJsonValue value = row.value(key);
    if (JsonReader::absent(value))
        return std::nullopt;
    return OutsideText::neutralised(JsonReader::textForm(value));
}

// The objects of the list under `key`; other elements are left out, and anything but a list is none.
template<typename Record>
QList<Record> recordsOf(const QJsonObject &body, QLatin1String key)
{
    QList<Record> records;
    const QJsonValue list = body.value(key);
    if (!list.isArray())
        return records;
    for (const QJsonValue &row : list.toArray()) {
        if (row.isObject())
            records << Record::fromJson(row.toObject());
    }
    return records;
}

QCoro::Task<ZeloBalanceInfo> fetchBalanceOn(ApiClient *client, std::shared_ptr<TokenSource> tokens)
{
    const QJsonObject reply = co_await ZeloReplies::balanceReply(client, std::move(tokens));
    ZeloBalanceInfo info;
    info.balance = ZeloReplies::balanceOf(reply);
    info.lifetimeSpent = JsonReader::integer(reply, u"lifetime_spent", 0);
    co_return info;
}

QCoro::Task<QList<ZeloTransaction>> fetchTransactionsOn(ApiClient *client)
{
    const QJsonObject body = co_await ZeloReplies::read(client, QString::fromLatin1(ZeloService::path),
                                                        QStringLiteral("transactions"),
                                                        QStringLiteral("Transactions failed"));
    co_return recordsOf<ZeloTransaction>(body, QLatin1String("transactions"));
}

QCoro::Task<QList<MySubscription>> fetchMySubsOn(ApiClient *client)
{
    const QJsonObject body = co_await ZeloReplies::read(client, QString::fromLatin1(ActivityService::subscriptionsPath),
                                                        QStringLiteral("my_subs"),
                                                        QStringLiteral("Subscriptions failed"));
    co_return recordsOf<MySubscription>(body, QLatin1String("subscriptions"));
}

// `task`'s result, or none when it failed; the first of the tasks sharing `first` to fail leaves its
// failure there.
template<typename T>
QCoro::Task<std::optional<T>> noteFailure(QCoro::Task<T> task, std::shared_ptr<std::exception_ptr> first)
{
    try {
        T result = co_await std::move(task);
        co_return result;
    } catch (...) {
        if (!*first)
            *first = std::current_exception();
    }
    co_return std::nullopt;
}

QCoro::Task<ActivityPayload> fetchAllOn(ApiClient *client, std::shared_ptr<TokenSource> tokens)
{
    auto first = std::make_shared<std::exception_ptr>();
    // All three are under way from here. Each is awaited to its end, so none is left running
    // unowned, and the failure that came first is the one raised.
    auto balance = noteFailure(fetchBalanceOn(client, std::move(tokens)), first);
    auto transactions = noteFailure(fetchTransactionsOn(client), first);
    auto subscriptions = noteFailure(fetchMySubsOn(client), first);
    std::optional<ZeloBalanceInfo> balanceRead = co_await std::move(balance);
    std::optional<QList<ZeloTransaction>> transactionsRead = co_await std::move(transactions);
    std::optional<QList<MySubscription>> subscriptionsRead = co_await std::move(subscriptions);
    if (*first)
        std::rethrow_exception(*first);
    ActivityPayload payload;
    payload.balance = *balanceRead;
    payload.transactions = std::move(*transactionsRead);
    payload.subscriptions = std::move(*subscriptionsRead);
    co_return payload;
}

} // namespace

QString ZeloTransaction::relatedName() const
{
    const QString display = relatedDisplayName.value_or(QString()).trimmed();
    if (!display.isEmpty())
        return display;
    const QString user = relatedUsername.value_or(QString()).trimmed();
    if (!user.isEmpty())
        return QLatin1Char('@') + user;
    return {};
}

ZeloTransaction ZeloTransaction::fromJson(const QJsonObject &row)
{
    using namespace JsonReader;
    ZeloTransaction transaction;
    transaction.type = text(row, u"type");
    transaction.amount = integer(row, u"amount", 0);
    transaction.message = optText(row, u"message");
    transaction.createdAt = asWritten(row, QLatin1String("created_at"));
    transaction.relatedUsername = optText(row, u"related_username");
    transaction.relatedDisplayName = optText(row, u"related_display_name");
    return transaction;
}

std::optional<QUrl> MySubscription::avatarUrl() const
{
    const QString name = streamerAvatar.value_or(QString()).trimmed();
    if (name.isEmpty() || name == QLatin1String("default.png"))
        return std::nullopt;
    // A full address is followed only as a web address; a name goes under the site's avatars.
    if (name.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
        || name.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) {
        const QUrl address(name);
        if (!WebAddress::isWebAddress(address))
            return std::nullopt;
        return address;
    }
    const QString address = WebAddress::upload(name, QStringLiteral("avatars"));
    if (address.isEmpty())
        return std::nullopt;
    return QUrl(address);
}

MySubscription MySubscription::fromJson(const QJsonObject &row)
{
    using namespace JsonReader;
    MySubscription subscription;
    subscription.streamerName = text(row, u"streamer_name");
    subscription.streamerUsername = text(row, u"streamer_username");
    subscription.streamerAvatar = asWritten(row, QLatin1String("streamer_avatar"));
    subscription.tier = integer(row, u"tier", 1);
    subscription.months = integer(row, u"months", 1);
    subscription.expiresAt = asWritten(row, QLatin1String("expires_at"));
    return subscription;
}

ActivityService::ActivityService(ApiClient &client, AuthService &auth)
    : m_client(&client)
    , m_auth(&auth)
{
}

QCoro::Task<ZeloBalanceInfo> ActivityService::fetchBalance()
{
    return fetchBalanceOn(m_client, m_auth->tokenSource());
}

QCoro::Task<QList<ZeloTransaction>> ActivityService::fetchTransactions()
{
    return fetchTransactionsOn(m_client);
}

QCoro::Task<QList<MySubscription>> ActivityService::fetchMySubs()
{
    return fetchMySubsOn(m_client);
}

QCoro::Task<ActivityPayload> ActivityService::fetchAll()
{
    return fetchAllOn(m_client, m_auth->tokenSource());
}
