#include "account/userservice.h"
#include "account/wallet/activityservice.h"
#include "core/net/apiclient.h"
#include "core/net/servicecontext.h"
#include "creator/creatorservice.h"
#include "discovery/stories/storiesservice.h"
#include "discovery/streamsservice.h"
#include "session/authservice.h"
#include "support/servicefixture.h"
#include "support/testenv.h"

#include <QJsonArray>
#include <QTest>
#include <functional>

namespace {

// The replies of one case, the one its test holds back among them.
using Script = std::function<void(ServiceFixture &)>;
// Starts one call; its result as text once it comes.
using Start = std::function<QCoro::Task<QString>(ApiClient &, AuthService &)>;

} // namespace

Q_DECLARE_METATYPE(Script)
Q_DECLARE_METATYPE(Start)

namespace {

// `call` on a service of its own that goes as soon as the call has started, as a temporary
// (`UserService(client, auth).follow(id)`) does at the end of its statement. It lives on the heap,
// so a call that still reached it afterwards would read freed memory, which the sanitizer reports.
template<typename Service, typename Call>
auto onGoneService(std::unique_ptr<Service> service, Call call)
{
    auto task = call(*service);
    service.reset();
    return task;
}

QString shown(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

QString shown(const StreamDetail &detail)
{
    return QStringLiteral("%1 %2").arg(detail.isLive() ? "live" : "off", detail.hlsUrl().value_or(QString()));
}

QString shown(const ActivityPayload &payload)
{
    return QStringLiteral("%1 spent %2, %3 transactions, %4 subscriptions")
        .arg(payload.balance.balance)
        .arg(payload.balance.lifetimeSpent)
        .arg(payload.transactions.size())
        .arg(payload.subscriptions.size());
}

template<typename T>
QCoro::Task<QString> textOf(QCoro::Task<T> call)
{
    const T result = co_await std::move(call);
    co_return shown(result);
}

QCoro::Task<QString> textOf(QCoro::Task<> call)
{
    co_await std::move(call);
    co_return QStringLiteral("done");
}

ScriptedReply taken(QJsonObject fields = {})
{
    fields.insert(QStringLiteral("success"), true);
    return ScriptedReply::json(fields);
}

} // namespace

class TestServiceContext : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A call runs to its end after its service has gone: a read, writes with a fresh token and with the
    // one held, a write without one, and a call that runs three others at once.
    void callOutlivesItsService_data()
    {
        QTest::addColumn<Script>("script");
        QTest::addColumn<Start>("start");
        QTest::addColumn<QString>("result"); // {site} for the site's address

        QTest::newRow("a stream's details, read on the mobile road")
            << Script([](ServiceFixture &fx) {
                   fx.mobile(QStringLiteral("stream"),
                             ScriptedReply::held(taken({{"is_live", true},
                                                        {"title", "Evening"},
                                                        {"hls_url", fx.siteUrl() + "/api/mobile-hls.php?s=sara"}})));
               })
            << Start([](ApiClient &client, AuthService &) {
                   return textOf(onGoneService(std::make_unique<StreamsService>(client),
                                               [](StreamsService &s) { return s.fetchStream(QStringLiteral("sara")); }));
               })
            << QStringLiteral("live {site}/api/mobile-hls.php?s=sara");
        QTest::newRow("a follow, after a fresh token")
            << Script([](ServiceFixture &fx) {
                   fx.site().on("POST", QStringLiteral("/api/user.php"), ScriptedReply::held(taken()));
               })
            << Start([](ApiClient &client, AuthService &auth) {
                   return textOf(onGoneService(std::make_unique<UserService>(client, auth),
                                               [](UserService &s) { return s.follow(7); }));
               })
            << QStringLiteral("true");
        QTest::newRow("the activity page's three reads at once, the balance write held")
            << Script([](ServiceFixture &fx) {
                   fx.site().on("POST", QStringLiteral("/api/zelo.php"),
                                ScriptedReply::held(taken({{"balance", 42}, {"lifetime_spent", 7}})));
                   fx.site().on("GET", QStringLiteral("/api/zelo.php"),
                                taken({{"transactions", QJsonArray{QJsonObject{{"type", "cheer"}, {"amount", -5}}}}}));
                   fx.site().on("GET", QStringLiteral("/api/subscriptions.php"), taken({{"subscriptions", QJsonArray()}}));
               })
            << Start([](ApiClient &client, AuthService &auth) {
                   return textOf(onGoneService(std::make_unique<ActivityService>(client, auth),
                                               [](ActivityService &s) { return s.fetchAll(); }));
               })
            << QStringLiteral("42 spent 7, 1 transactions, 0 subscriptions");
        QTest::newRow("a creator's mobile write")
            << Script([](ServiceFixture &fx) {
                   fx.mobile(QStringLiteral("creator_end_live"),
                             ScriptedReply::held(ScriptedReply::recorded(QStringLiteral("mobile"), QStringLiteral("creator_end_live"))));
               })
            << Start([](ApiClient &client, AuthService &auth) {
                   return textOf(onGoneService(std::make_unique<CreatorService>(client, auth),
                                               [](CreatorService &s) { return s.endLive(12); }));
               })
            << QStringLiteral("done");
        QTest::newRow("a story's view, a write without a token")
            << Script([](ServiceFixture &fx) {
                   fx.site().on("POST", StoriesService::path, ScriptedReply::held(taken()));
               })
            << Start([](ApiClient &client, AuthService &auth) {
                   return textOf(onGoneService(std::make_unique<StoriesService>(client, auth),
                                               [](StoriesService &s) { return s.markViewed(3); }));
               })
            << QStringLiteral("done");
    }

    void callOutlivesItsService()
    {
        QFETCH(Script, script);
        QFETCH(Start, start);
        QFETCH(QString, result);
        ServiceFixture fx;
        AuthService auth(fx.client());
        fx.freshTokenPerBootstrap();
        script(fx);
        QCoro::Task<QString> running = start(fx.client(), auth);
        // The service is gone and the call waits on the service's reply.
        QTRY_COMPARE(fx.site().heldRequests().size(), 1);
        QVERIFY(fx.site().release());
        QCOMPARE(runSync(std::move(running)), result.replace(QStringLiteral("{site}"), fx.siteUrl()));
    }

    // A context without tokens asks for none and sends none, even when it was made from one that has
    // them, and its write goes once whatever the reply says.
    void withoutTokensSendsNoToken()
    {
        ServiceFixture fx;
        AuthService auth(fx.client());
        fx.site().on("POST", QStringLiteral("/api/w.php"), ScriptedReply::json({{"success", false}, {"error", "bad token"}}, 403));
        ServiceWrite write;
        write.path = QStringLiteral("/api/w.php");
        write.action = QStringLiteral("act");
        write.body = WriteBody::json().add(QStringLiteral("a"), 1).addToken().add(QStringLiteral("b"), 2);
        write.repeat = ServiceWrite::Repeat::Forbidden;
        const ServiceContext signedIn(fx.client(), auth.tokenSource());
        QCOMPARE(runSync(signedIn.withoutTokens().write(std::move(write))).status, 403);
        QCOMPARE(fx.mobileCalls(QStringLiteral("bootstrap")).size(), 0);
        const QList<RecordedRequest> sent = fx.site().requestsTo(QStringLiteral("/api/w.php"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().headerCount(ServiceWrite::tokenHeader), 0);
        QCOMPARE(sent.first().body, QByteArray(R"({"a":1,"b":2})"));
    }
};

QTEST_GUILESS_MAIN(TestServiceContext)
#include "tst_servicecontext.moc"
