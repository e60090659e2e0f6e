/*
 * Sends calls through a MethodChannel and checks what comes back to the caller: the value, the
 * kind of failure, the moment the handler runs and the number of argument copies left over. Most
 * tests install a handler, start invokeMethod and let runSync drive the returned task to its end;
 * call() does the last two and turns a thrown ChannelException into a plain Outcome. Handlers are
 * kept per channel name in the one ChannelMessenger instance, so the tests share that state and
 * cleanup() empties it between them.
 */
#include "core/channels/methodchannel.h"

#include <QTest>
#include <QTimer>
#include <QVariantList>
#include <QVariantMap>
#include <optional>
#include <vector>

#include "support/testenv.h"

namespace {
// Counts its live copies. Small and relocatable, so a QVariant holds it in place and every copy
// or release of the variant shows in the count.
struct Tracked
{
    // One count for the whole process. The tests compare absolute numbers, so it has to be back at
    // 0 before another test uses it.
    static inline int alive = 0;
    Tracked() { ++alive; }
    Tracked(const Tracked &) { ++alive; }
    // Assignment creates and ends no object, so the count stays as it is.
    Tracked &operator=(const Tracked &) = default;
    ~Tracked() { --alive; }
};
} // namespace

// The user-written copy constructor makes Qt treat the type as not relocatable by default.
// QVariant would then keep it in a shared heap block, where copying the variant only raises a
// reference count and Tracked::alive would miss it. This has to come before the first use in a
// QVariant.
Q_DECLARE_TYPEINFO(Tracked, Q_RELOCATABLE_TYPE);
Q_DECLARE_METATYPE(Tracked)
Q_DECLARE_METATYPE(std::optional<ChannelException::Kind>)

namespace {
const QString channelName = QStringLiteral("test/channel");

// What the caller saw: a value, or the failure it caught.
struct Outcome
{
    QVariant value;
    // Empty when the call returned normally, even if the value it returned is an invalid QVariant.
    std::optional<ChannelException> failure;
};

// Only ChannelException becomes an Outcome; any other exception passes through to the test.
Outcome call(MethodChannel &channel, const QString &method, const QVariant &arguments = {})
{
    try {
        return {runSync(channel.invokeMethod(method, arguments)), std::nullopt};
    } catch (const ChannelException &e) {
        return {{}, e};
    }
}
} // namespace

class TestMethodChannel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this after every test function and every data row. The handlers capture locals
    // of the test by reference, so none may stay registered once that test has returned.
    void cleanup() { ChannelMessenger::instance().setHandler(channelName, {}); }

    // A call's method and arguments travel through two coroutines; each copy must be released
    // exactly once, or the caller's own values are freed under it.
    void callIsReleasedExactlyOnce()
    {
        MethodChannel channel(channelName);
        channel.setMethodCallHandler([](const MethodCall &c, const MethodResult &result) { result.success(c.arguments); });
        {
            // The temporary Tracked and the variant's copy make 2 for a moment; the temporary ends
            // with the statement, which leaves 1.
            const QVariant argument = QVariant::fromValue(Tracked());
            QCOMPARE(Tracked::alive, 1);
            const QVariant echoed = runSync(channel.invokeMethod(QStringLiteral("echo"), argument));
            QVERIFY(echoed.canConvert<Tracked>());
            // The caller's argument and the echoed answer, nothing more and nothing less.
            QCOMPARE(Tracked::alive, 2);
        }
        // Both variants are out of scope here. A copy never released would leave the count above
        // 0, one released twice would take it below.
        QCOMPARE(Tracked::alive, 0);
    }

    // Each row is one way a handler answers, and what the caller gets from it.
    void answers_data()
    {
        using Kind = ChannelException::Kind;
        QTest::addColumn<QString>("handler");
        // An empty kind means the call is expected to succeed, and only then is the value column
        // compared.
        QTest::addColumn<std::optional<Kind>>("kind");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        const std::optional<Kind> ok;
        const QVariantMap map{{QStringLiteral("route"), QStringLiteral("tv")}, {QStringLiteral("n"), 2}};

        QTest::newRow("success with a value") << "value" << ok << QVariant(42) << ""
                                              << "";
        QTest::newRow("success with a map") << "map" << ok << QVariant(map) << ""
                                            << "";
        QTest::newRow("success without a value") << "empty" << ok << QVariant() << ""
                                                 << "";
        // The handler returns without an answer, so the call has to stay open until the timer
        // fires.
        QTest::newRow("answers later from a timer") << "later" << ok << QVariant(QStringLiteral("late")) << ""
                                                    << "";
        QTest::newRow("platform error") << "error" << std::optional(Kind::PlatformError) << QVariant() << "E_BUSY"
                                        << "Device busy";
        QTest::newRow("error later from a timer") << "error later" << std::optional(Kind::PlatformError) << QVariant()
                                                  << "E_LATE"
                                                  << "Too late";
        QTest::newRow("not implemented") << "not implemented" << std::optional(Kind::NotImplemented) << QVariant()
                                         << ""
                                         << "";
        // The first answer wins: the caller gets 1 and no failure, although E_SECOND follows.
        QTest::newRow("success, then error") << "twice" << ok << QVariant(1) << ""
                                             << "";
        QTest::newRow("success, then success") << "success twice" << ok << QVariant(1) << ""
                                               << "";
        QTest::newRow("error, then success") << "error twice" << std::optional(Kind::PlatformError) << QVariant()
                                             << "E_FIRST"
                                             << "first";
        QTest::newRow("answers now, then again later") << "now and later" << ok << QVariant(1) << ""
                                                       << "";
    }

    void answers()
    {
        QFETCH(QString, handler);
        QFETCH(std::optional<ChannelException::Kind>, kind);
        QFETCH(QVariant, value);
        QFETCH(QString, code);
        QFETCH(QString, message);

        // Stays empty if the handler never ran, which a default-constructed call could not show.
        std::optional<MethodCall> seen;
        bool answeredAfterFirst = false;
        MethodChannel channel(channelName);
        channel.setMethodCallHandler([&](const MethodCall &c, const MethodResult &result) {
            seen = c;
            if (handler == QLatin1String("value"))
                result.success(42);
            else if (handler == QLatin1String("map"))
                result.success(QVariantMap{{QStringLiteral("route"), QStringLiteral("tv")}, {QStringLiteral("n"), 2}});
            else if (handler == QLatin1String("empty"))
                result.success();
            else if (handler == QLatin1String("later"))
                QTimer::singleShot(0, [result] { result.success(QStringLiteral("late")); });
            else if (handler == QLatin1String("error"))
                result.error(QStringLiteral("E_BUSY"), QStringLiteral("Device busy"), QVariant(3));
            else if (handler == QLatin1String("error later"))
                QTimer::singleShot(0, [result] { result.error(QStringLiteral("E_LATE"), QStringLiteral("Too late")); });
            else if (handler == QLatin1String("not implemented"))
                result.notImplemented();
            else if (handler == QLatin1String("twice")) {
                result.success(1);
                // Read between the two answers: the result must count as answered from the first
                // one on, before the caller has resumed.
                answeredAfterFirst = result.answered();
                result.error(QStringLiteral("E_SECOND"), QStringLiteral("second"));
            } else if (handler == QLatin1String("success twice")) {
                result.success(1);
                answeredAfterFirst = result.answered();
                result.success(2);
            } else if (handler == QLatin1String("error twice")) {
                result.error(QStringLiteral("E_FIRST"), QStringLiteral("first"));
                answeredAfterFirst = result.answered();
                result.success(2);
            } else if (handler == QLatin1String("now and later")) {
                result.success(1);
                answeredAfterFirst = result.answered();
                // The lambda takes its own copy of the result, because the reference parameter
                // ends with the handler.
                QTimer::singleShot(0, [result] { result.success(2); });
            }
        });

        const Outcome got = call(channel, QStringLiteral("doIt"), QVariantList{1, QStringLiteral("two")});

        QVERIFY(seen);
        QCOMPARE(seen->method, QStringLiteral("doIt"));
        QCOMPARE(seen->arguments, QVariant(QVariantList{1, QStringLiteral("two")}));
        // "twice" matches three handlers: "twice", "success twice" and "error twice". The other
        // rows never set the flag.
        if (handler.contains(QLatin1String("twice")) || handler == QLatin1String("now and later"))
            QVERIFY(answeredAfterFirst);
        // Has to come before the lines that dereference both optionals; a mismatch returns from
        // the test here.
        QCOMPARE(got.failure.has_value(), kind.has_value());
        if (!kind) {
            QCOMPARE(got.value, value);
            return;
        }
        QCOMPARE(got.failure->kind(), *kind);
        // Other kinds carry no code or message to compare, so those columns are ignored for them.
        if (*kind == ChannelException::Kind::PlatformError) {
            QCOMPARE(got.failure->code(), code);
            QCOMPARE(got.failure->message(), message);
        }
        if (handler == QLatin1String("error"))
            QCOMPARE(got.failure->details(), QVariant(3));
    }

    void unhandledChannel_data()
    {
        QTest::addColumn<bool>("setThenRemoved");
        QTest::newRow("never handled") << false;
        QTest::newRow("handler removed") << true;
    }

    void unhandledChannel()
    {
        QFETCH(bool, setThenRemoved);
        MethodChannel channel(channelName);
        int calls = 0;
        if (setThenRemoved) {
            channel.setMethodCallHandler([&](const MethodCall &, const MethodResult &result) {
                ++calls;
                result.success(true);
            });
            // Shows that the handler was really registered; otherwise the check after the removal
            // would prove nothing.
            QVERIFY(ChannelMessenger::instance().hasHandler(channelName));
            channel.setMethodCallHandler({});
        }
        QVERIFY(!ChannelMessenger::instance().hasHandler(channelName));

        const Outcome got = call(channel, QStringLiteral("anything"));
        QVERIFY(got.failure);
        QCOMPARE(got.failure->kind(), ChannelException::Kind::MissingHandler);
        QVERIFY(got.failure->message().contains(channelName));
        // In the "handler removed" row this shows that the old handler did not see the call.
        QCOMPARE(calls, 0);
    }

    // A handler that answers at once must still not run inside the caller's call: callers take a
    // guard and state before their first co_await and rely on nothing happening in between.
    void deliveryIsAsynchronous()
    {
        MethodChannel channel(channelName);
        int calls = 0;
        channel.setMethodCallHandler([&](const MethodCall &, const MethodResult &result) {
            ++calls;
            result.success(QStringLiteral("done"));
        });

        // A QCoro task starts at once, so invokeMethod has already run up to its first suspension
        // when it returns.
        QCoro::Task<QVariant> pending = channel.invokeMethod(QStringLiteral("now"));
        QCOMPARE(calls, 0);
        QVERIFY(!pending.isReady());
        QCOMPARE(runSync(std::move(pending)), QVariant(QStringLiteral("done")));
        QCOMPARE(calls, 1);
    }

    // Calls in flight at once each get their own answer, even when answered in the other order.
    void concurrentCallsKeepTheirOwnAnswers()
    {
        MethodChannel channel(channelName);
        // Holds copies, since both handler parameters are references that end when the handler
        // returns.
        std::vector<std::pair<MethodCall, MethodResult>> pending;
        channel.setMethodCallHandler([&](const MethodCall &c, const MethodResult &result) {
            pending.emplace_back(c, result);
            if (pending.size() == 2) {
                // Newest first: the call carrying 2 is answered before the one carrying 1. Each
                // answer echoes its own argument, so swapped answers would show up as wrong
                // numbers.
                for (auto it = pending.crbegin(); it != pending.crend(); ++it)
                    it->second.success(it->first.arguments);
            }
        });
        QCoro::Task<QVariant> first = channel.invokeMethod(QStringLiteral("echo"), 1);
        // Both calls must be started before either is waited for: the handler answers nothing
        // until it holds two, so waiting on the first alone would never end.
        QCoro::Task<QVariant> second = channel.invokeMethod(QStringLiteral("echo"), 2);
        QCOMPARE(runSync(std::move(first)), QVariant(1));
        QCOMPARE(runSync(std::move(second)), QVariant(2));
    }
};

// No GUI is needed, but the QCoreApplication this creates is: the zero timers fire from its event
// loop.
QTEST_GUILESS_MAIN(TestMethodChannel)
#include "tst_methodchannel.moc"
