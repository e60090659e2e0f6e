/*
 * Fetches the wallet's balance, transaction history and subscriptions and turns the JSON replies
 * into records. Each fetch runs its own coroutine on a context that it receives as a parameter.
 * For the combined read, fetchAll starts the three fetches, wraps each in noteFailure and hands
 * them to payloadOf, which waits for them and builds one payload. The wrapped tasks share one
 * exception slot: the first failure fills it, and payloadOf must look there before it touches the
 * results.
 */
#include "activityservice.h"

#include "zeloreplies.h"
#include "zeloservice.h"

#include "core/json/jsonreader.h"
#include "core/net/webaddress.h"
#include "core/text/outsidetext.h"
#include "session/authservice.h"

#include <QJsonArray>
#include <exception>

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
    // A missing key gives an undefined value, which is no array either, so the caller cannot tell
    // an absent list from an empty one.
    if (!list.isArray())
        return records;
    for (const QJsonValue &row : list.toArray()) {
        // Only non-objects are skipped. An exception from fromJson is not caught here, so one such
        // row fails the whole list.
        if (row.isObject())
            records << Record::fromJson(row.toObject());
    }
    return records;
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
        // Nothing suspends between this check and the write, so tasks resumed on one thread cannot
        // overwrite an earlier failure.
        if (!*first)
            *first = std::current_exception();
    }
    // An empty result therefore means that the shared slot is set, which payloadOf relies on.
    co_return std::nullopt;
}

// The three reads as one payload, once each has ended.
QCoro::Task<ActivityPayload> payloadOf(QCoro::Task<std::optional<ZeloBalanceInfo>> balance,
                                       QCoro::Task<std::optional<QList<ZeloTransaction>>> transactions,
                                       QCoro::Task<std::optional<QList<MySubscription>>> subscriptions,
                                       std::shared_ptr<std::exception_ptr> first)
{
    // The tasks are already running, so awaiting them in turn costs only the slowest: reads of 3,
    // 1 and 2 seconds end after about 3, not 6. The wrappers turn a failed read into none, so a
    // failure in the first does not skip the other two awaits.
    std::optional<ZeloBalanceInfo> balanceRead = co_await std::move(balance);
    std::optional<QList<ZeloTransaction>> transactionsRead = co_await std::move(transactions);
    std::optional<QList<MySubscription>> subscriptionsRead = co_await std::move(subscriptions);
    // The order of failing counts, not the order of awaiting: if subscriptions fail before the
    // balance does, the subscriptions' exception is the one raised. This check must stay ahead of
    // the dereferences below, since a null slot is what proves that all three optionals hold a
    // value.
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
    // Trimming comes before the test, so a display name of blanks alone falls through to the user
    // name: "  " with "viewer1" gives "@viewer1".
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
    // The match is exact, after trimming: a full address that ends in "default.png" is not caught
    // here.
    if (name.isEmpty() || name == QLatin1String("default.png"))
        return std::nullopt;
    // A full address is followed only as a web address; a name goes under the site's avatars.
    if (name.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
        || name.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) {
        // The prefix only picks this branch. An address that then fails the check gives none and
        // is not tried again as a file name.
        const QUrl address(name);
        if (!WebAddress::isWebAddress(address))
            return std::nullopt;
        return address;
    }
    const QString address = WebAddress::upload(name, QStringLiteral("avatars"));
    // An empty address becomes none, so a caller that gets a value never holds an empty QUrl from
    // here.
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
    // A missing tier or month count reads as 1, the same as the struct's own defaults.
    subscription.tier = integer(row, u"tier", 1);
    subscription.months = integer(row, u"months", 1);
    subscription.expiresAt = asWritten(row, QLatin1String("expires_at"));
    return subscription;
}

ActivityService::ActivityService(ApiClient &client, AuthService &auth)
    : m_context(client, auth.tokenSource())
{
}

QCoro::Task<ZeloBalanceInfo> ActivityService::fetchBalance()
{
    // The lambda captures nothing on purpose: captures live in the closure object, which can be
    // gone before the coroutine resumes, while a parameter is kept in the coroutine's frame. Using
    // `this` inside would tie the read to the service's lifetime.
    return m_context.run([](ServiceContext context) -> QCoro::Task<ZeloBalanceInfo> {
        const QJsonObject reply = co_await ZeloReplies::balanceReply(context);
        ZeloBalanceInfo info;
        // Both numbers come from the same reply, so they describe the same moment.
        info.balance = ZeloReplies::balanceOf(reply);
        info.lifetimeSpent = JsonReader::integer(reply, u"lifetime_spent", 0);
        co_return info;
    });
}

QCoro::Task<QList<ZeloTransaction>> ActivityService::fetchTransactions()
{
    return m_context.run([](ServiceContext context) -> QCoro::Task<QList<ZeloTransaction>> {
        const QJsonObject body = co_await ZeloReplies::read(context, QString::fromLatin1(ZeloService::path),
                                                            QStringLiteral("transactions"),
                                                            QStringLiteral("Transactions failed"));
        // A reply that passes read but has no "transactions" array gives an empty history, not a
        // failure.
        co_return recordsOf<ZeloTransaction>(body, QLatin1String("transactions"));
    });
}

QCoro::Task<QList<MySubscription>> ActivityService::fetchMySubs()
{
    return m_context.run([](ServiceContext context) -> QCoro::Task<QList<MySubscription>> {
        const QJsonObject body = co_await ZeloReplies::read(context, QString::fromLatin1(ActivityService::subscriptionsPath),
                                                            QStringLiteral("my_subs"),
                                                            QStringLiteral("Subscriptions failed"));
        co_return recordsOf<MySubscription>(body, QLatin1String("subscriptions"));
    });
}

QCoro::Task<ActivityPayload> ActivityService::fetchAll()
{
    // Held by shared pointer because this function is no coroutine: it returns while the reads are
    // still running, and the slot has to outlive it. It starts out null, meaning no failure yet.
    auto first = std::make_shared<std::exception_ptr>();
    // All three are under way from here, each with its own copy of the context. Each is awaited to its
    // end, so none is left running unowned, and the failure that came first is the one raised.
    auto balance = noteFailure(fetchBalance(), first);
    auto transactions = noteFailure(fetchTransactions(), first);
    auto subscriptions = noteFailure(fetchMySubs(), first);
    return payloadOf(std::move(balance), std::move(transactions), std::move(subscriptions), std::move(first));
}
