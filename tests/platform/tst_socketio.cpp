/*
 * Checks the Socket.IO client against a real Node server on this machine: its address, heartbeat,
 * back-off, events, reconnects and refusals. One server process is started before the first test
 * and shared by the tests that need it; its printed port becomes the address that options() hands
 * to each client. A test attaches its log and signal spies before open(), sends an event that
 * makes the server act, and then runs the event loop in the QTRY macros until the reply or the
 * disconnect shows up. The back-off, heartbeat and address tests call the client's calculations
 * without opening a connection, and the silent-server test replaces the timers with a fake clock.
 */
#include "platform/socket/socketioclient.h"
#include "support/devserviceprocess.h"
#include "support/fakeclock.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// Events as the client delivered them, in order.
struct EventLog
{
    QList<std::pair<QString, QJsonArray>> events;

    // The lambda keeps this log's address and the connection has no context object, so the log
    // must stay where it is, neither moved nor copied elsewhere, while the client delivers events.
    void attach(SocketIoClient &client)
    {
        QObject::connect(&client, &PushSocket::event, [this](const QString &name, const QJsonArray &args) {
            events.append({name, args});
        });
    }
    // The first argument of the last "zv" event of `type`, or an empty object.
    QJsonObject lastZv(const QString &type) const
    {
        // Goes from the newest event back, so a repeated type such as "pong" gives its latest
        // state. An event without arguments turns into an empty object here and is passed over.
        for (auto it = events.crbegin(); it != events.crend(); ++it) {
            const QJsonObject o = it->second.first().toObject();
            if (it->first == QLatin1String("zv") && o.value("type").toString() == type)
                return o;
        }
        // An empty object stands for "not arrived yet", which lets tests poll with isEmpty() or
        // compare with QJsonObject().
        return {};
    }
    // Goes by the event's name alone: all "zv" events count together, whatever their type.
    int count(const QString &name) const
    {
        return int(std::count_if(events.cbegin(), events.cend(), [&](const auto &e) { return e.first == name; }));
    }
};

} // namespace

class TestSocketIo : public QObject
{
    Q_OBJECT

private:
    // Runs from initTestCase() to cleanupTestCase(). Each test opens its own connection to it, so
    // no client state passes from one test to the next.
    QProcess m_server;
    QString m_url;

    // Each call returns a fresh copy that a test may change before making its client. The delays
    // of 20 to 40 ms replace the default 1 to 5 s, so that tests which reconnect in real time end
    // quickly.
    PushSocketOptions options(QList<std::pair<QString, QString>> query = {}) const
    {
        PushSocketOptions o;
        o.url = m_url;
        o.query = std::move(query);
        o.reconnectionDelay = 20ms;
        o.reconnectionDelayMax = 40ms;
        return o;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // A skip in initTestCase() skips the whole test class, including the tests that never talk
        // to the server.
        const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
        if (node.isEmpty())
            QSKIP("node is not installed");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Node looks in NODE_PATH for modules it does not find near the script, so the server
        // script can load them from a folder elsewhere.
        env.insert(QStringLiteral("NODE_PATH"), QStringLiteral(ZV_NODE_MODULES));
        m_server.setProcessEnvironment(env);
        // Only the error output is passed through to the test's own; standard output stays
        // readable here, as the port line comes on it.
        m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_server.start(node, {QStringLiteral(ZV_REFERENCE_SERVER)});
        QVERIFY(m_server.waitForStarted());
        // Also ends when the server exits, so a script that fails at start is reported at once and
        // not after 20 s.
        QTRY_VERIFY_WITH_TIMEOUT(m_server.canReadLine() || m_server.state() != QProcess::Running, 20000);
        const QByteArray line = m_server.readLine().trimmed();
        QVERIFY2(line.startsWith("PORT "), line.constData());
        m_url = QStringLiteral("http://127.0.0.1:") + QString::fromLatin1(line.mid(5));
    }

    void cleanupTestCase()
    {
        // The state check covers a server that never started or has already ended. Otherwise its
        // standard input is closed as the sign to stop, and it is killed only if it is still there
        // after 5 s.
        if (m_server.state() == QProcess::Running) {
            m_server.closeWriteChannel();
            if (!m_server.waitForFinished(5000))
                m_server.kill();
        }
    }

    void backoffDelays_data()
    {
        QTest::addColumn<int>("attempt");
        QTest::addColumn<double>("random");
        QTest::addColumn<int>("expected");
        QTest::newRow("first, no jitter") << 0 << 0.0 << 1000;
        // The jitter is 0.99 × 0.5 × 1000 = 495 ms, added to the base of 1000.
        QTest::newRow("first, up by half") << 0 << 0.99 << 1495;
        // The base doubles to 2000 ms and the jitter is 0.25 × 0.5 × 2000 = 250 ms, this time
        // taken off: the random number sets the direction as well as the size.
        QTest::newRow("second, down") << 1 << 0.25 << 1750;
        // 1000 × 2^3 would be 8000 ms, over the 5000 ms maximum.
        QTest::newRow("fourth is capped") << 3 << 0.0 << 5000;
        // 2^400 fits no integer type, so the cap has to hold without the doubled delay ever
        // wrapping to a small or negative one.
        QTest::newRow("far on stays capped") << 400 << 0.5 << 5000;
    }

    void backoffDelays()
    {
        QFETCH(int, attempt);
        QFETCH(double, random);
        QFETCH(int, expected);
        const PushSocketOptions o; // 1 s, at most 5 s, factor 0.5
        QCOMPARE(SocketIoClient::backoff(o, attempt, random).count(), expected);
    }

    // The server's heartbeat settings are outside input: none of them may switch off the dead-link
    // check, overflow, or wrap in the timer (2^32 + 5 ms must not become 5 ms).
    void heartbeatFromHandshake_data()
    {
        QTest::addColumn<QByteArray>("handshake");
        QTest::addColumn<qint64>("interval");
        QTest::addColumn<qint64>("timeout");
        const qint64 cap = qint64(SocketIoClient::heartbeatCap.count());
        QTest::newRow("as given") << QByteArray(R"({"pingInterval":200,"pingTimeout":1000})") << qint64(200) << qint64(1000);
        // 25000 and 20000 ms are the fallbacks; the rows below expect them for negative, zero and
        // non-numeric values too.
        QTest::newRow("missing") << QByteArray("{}") << qint64(25000) << qint64(20000);
        QTest::newRow("negative") << QByteArray(R"({"pingInterval":-1,"pingTimeout":-30000})") << qint64(25000) << qint64(20000);
        QTest::newRow("zero") << QByteArray(R"({"pingInterval":0,"pingTimeout":0})") << qint64(25000) << qint64(20000);
        QTest::newRow("texts") << QByteArray(R"({"pingInterval":"200","pingTimeout":null})") << qint64(25000) << qint64(20000);
        // Each value is judged by itself: the interval is cut to the cap while the timeout of 5 ms
        // is kept.
        QTest::newRow("2^32+5 does not wrap") << QByteArray(R"({"pingInterval":4294967301,"pingTimeout":5})") << cap << qint64(5);
        // Both numbers lie beyond the 64-bit integer range (about 9.22e18), so the limit must be
        // applied before any conversion to an integer.
        QTest::newRow("huge") << QByteArray(R"({"pingInterval":1e300,"pingTimeout":9.3e18})") << cap << cap;
        // Fractions are cut, not rounded: 1500.9 becomes 1500, and 0.5 becomes 0, which then
        // counts as missing.
        QTest::newRow("fraction") << QByteArray(R"({"pingInterval":0.5,"pingTimeout":1500.9})") << qint64(25000) << qint64(1500);
    }

    void heartbeatFromHandshake()
    {
        QFETCH(QByteArray, handshake);
        QFETCH(qint64, interval);
        QFETCH(qint64, timeout);
        const auto beat = SocketIoClient::heartbeat(QJsonDocument::fromJson(handshake).object());
        QCOMPARE(qint64(beat.interval.count()), interval);
        QCOMPARE(qint64(beat.timeout.count()), timeout);
        // Whatever the server says, the check stays within what a timer can hold.
        QVERIFY(beat.interval + beat.timeout <= 2 * SocketIoClient::heartbeatCap);
    }

    void handshakeAddress()
    {
        PushSocketOptions o;
        o.url = QStringLiteral("https://chat.zv.example");
        // In the second value "&" and "=" would split the query and a bare "+" is often read as a
        // space, so all three must come out percent-encoded. The https scheme turns into wss.
        o.query = {{"channel", "12"}, {"x", "a&b=c d+"}};
        SocketIoClient client(o);
        QCOMPARE(client.handshakeUrl().toString(QUrl::FullyEncoded),
                 QStringLiteral("wss://chat.zv.example/socket.io/?EIO=4&transport=websocket&channel=12&x=a%26b%3Dc%20d%2B"));
    }

    void connectsWithQueryAndAuth()
    {
        // The odd value mixes separators, a space, a plus and a non-Latin letter. The server sends
        // back the query as it decoded it, so this checks the encoding over the whole way.
        SocketIoClient client(options({{"channel", "12"}, {"odd", "a&b=ب c+"}}));
        client.setAuth(QJsonObject{{"token", "t-1"}});
        EventLog log;
        log.attach(client);
        QSignalSpy up(&client, &PushSocket::connected);
        client.open();
        QTRY_COMPARE_WITH_TIMEOUT(up.size(), 1, 10000);
        QVERIFY(client.isConnected());
        QVERIFY(!client.sessionId().isEmpty());
        // The greeting is an event of its own and may come after the connected signal, so it is
        // waited for separately.
        QTRY_VERIFY(!log.lastZv("hello").isEmpty());
        const QJsonObject hello = log.lastZv("hello");
        QCOMPARE(hello.value("query").toObject().value("channel").toString(), QStringLiteral("12"));
        QCOMPARE(hello.value("query").toObject().value("odd").toString(), QStringLiteral("a&b=ب c+"));
        QCOMPARE(hello.value("auth").toObject().value("token").toString(), QStringLiteral("t-1"));
        client.close();
        // close() takes effect at once: no event loop runs between it and this check.
        QVERIFY(!client.isConnected());
    }

    void otherNamespace()
    {
        PushSocketOptions o = options();
        o.nsp = QStringLiteral("/side");
        SocketIoClient client(o);
        EventLog log;
        log.attach(client);
        client.open();
        // Waiting for this namespace's own greeting first gives the check below a point in time at
        // which to find the other one absent.
        QTRY_VERIFY_WITH_TIMEOUT(!log.lastZv("side").isEmpty(), 10000);
        QCOMPARE(log.lastZv("hello"), QJsonObject()); // the main namespace's greeting is not ours
    }

    void answersPingsAndStaysUp()
    {
        SocketIoClient client(options());
        EventLog log;
        log.attach(client);
        QSignalSpy down(&client, &PushSocket::disconnected);
        client.open();
        // The server counts our pongs; three means three pings came and were answered.
        QTRY_VERIFY_WITH_TIMEOUT(log.lastZv("pong").value("count").toInt() >= 3, 20000);
        QVERIFY(client.isConnected());
        QCOMPARE(down.size(), 0);
    }

    void eventsBothWays()
    {
        SocketIoClient client(options());
        EventLog log;
        log.attach(client);
        QVERIFY(!client.emitEvent("echo", {1})); // not connected yet: nothing is queued
        QSignalSpy up(&client, &PushSocket::connected);
        client.open();
        QTRY_COMPARE_WITH_TIMEOUT(up.size(), 1, 10000);

        QJsonArray acked;
        // A flag of its own, since an answer without arguments would leave `acked` as empty as no
        // answer at all.
        bool gotAck = false;
        // With a callback the server's reply comes back as the acknowledgement, with the arguments
        // under "echo". Without one, as further down, the same arguments return as an "echoed"
        // event.
        QVERIFY(client.emitEvent("echo", {QStringLiteral("سلام"), QJsonObject{{"n", 2}}}, [&](const QJsonArray &args) {
            acked = args;
            gotAck = true;
        }));
        QTRY_VERIFY(gotAck);
        QCOMPARE(acked.first().toObject().value("echo").toArray(),
                 (QJsonArray{QStringLiteral("سلام"), QJsonObject{{"n", 2}}}));

        client.emitEvent("echo", {QStringLiteral("plain"), 3});
        QTRY_COMPARE(log.count("echoed"), 1);
        QCOMPARE(log.events.last().second, (QJsonArray{QStringLiteral("plain"), 3}));

        // An event that wants an answer gets one.
        client.emitEvent("ask");
        // The server sends "question" and asks for an answer; "answered" is its report that the
        // client's answer came in.
        QTRY_COMPARE(log.count("answered"), 1);
        QCOMPARE(log.count("question"), 1);
    }

    // With a reader, events reach it as their text, unparsed, and none reaches the signal; an event
    // that wants an answer gets one when the reader took it, none when it refused it.
    void eventTextsGoToTheReader_data()
    {
        QTest::addColumn<bool>("takes");
        QTest::newRow("taken") << true;
        QTest::newRow("refused") << false;
    }

    void eventTextsGoToTheReader()
    {
        QFETCH(bool, takes);
        SocketIoClient client(options());
        EventLog log;
        log.attach(client);
        QList<QJsonArray> texts;
        // Set before open(), so that the greeting goes to the reader as well. The text is copied
        // and parsed within the call, so nothing keeps the view afterwards.
        client.setEventReader([&texts, takes](QByteArrayView json) {
            texts.append(QJsonDocument::fromJson(json.toByteArray()).array());
            return takes;
        });
        auto named = [&texts](const char *name) {
            return int(std::count_if(texts.cbegin(), texts.cend(),
                                     [name](const QJsonArray &a) { return a.first().toString() == QLatin1String(name); }));
        };
        QSignalSpy up(&client, &PushSocket::connected);
        client.open();
        QTRY_COMPARE_WITH_TIMEOUT(up.size(), 1, 10000);
        client.emitEvent("echo", {QStringLiteral("سلام"), 3});
        QTRY_COMPARE(named("echoed"), 1);
        const auto echoed = std::find_if(texts.cbegin(), texts.cend(),
                                         [](const QJsonArray &a) { return a.first().toString() == QLatin1String("echoed"); });
        // The reader gets the whole event array: the name first, then the arguments, where the
        // signal delivers the two apart.
        QCOMPARE(*echoed, (QJsonArray{QStringLiteral("echoed"), QStringLiteral("سلام"), 3}));
        client.emitEvent("ask");
        QTRY_COMPARE(named("question"), 1);
        if (takes) {
            QTRY_COMPARE(named("answered"), 1);
        } else {
            // The answer would come back as "answered" before this echo does.
            client.emitEvent("echo", {1});
            // Two, because the echo sent before "ask" is already in the list.
            QTRY_COMPARE(named("echoed"), 2);
            QCOMPARE(named("answered"), 0);
        }
        QCOMPARE(log.events.size(), 0);
    }

    void reconnectsAfterTheLinkDrops()
    {
        SocketIoClient client(options({{"channel", "7"}}));
        EventLog log;
        log.attach(client);
        QSignalSpy up(&client, &PushSocket::connected);
        QSignalSpy down(&client, &PushSocket::disconnected);
        client.open();
        QTRY_COMPARE_WITH_TIMEOUT(up.size(), 1, 10000);
        client.emitEvent("drop");
        QTRY_COMPARE_WITH_TIMEOUT(down.size(), 1, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(up.size(), 2, 10000);
        // The counter covers the current outage only, so a later drop starts again from the
        // shortest delay.
        QCOMPARE(client.reconnectAttempts(), 0); // reset once back
        QTRY_COMPARE(log.count("zv") >= 2, true);
    }

    // A message past the bound ends the connection before it is read (as a drop: the client comes
    // back); one within it arrives whole.
    void oversizedMessageEndsTheLink_data()
    {
        QTest::addColumn<quint64>("bound");
        QTest::addColumn<int>("within");
        QTest::addColumn<int>("beyond");
        // 204800 characters must pass and 307200 must not, so the default bound has to lie between
        // them.
        QTest::newRow("the default bound") << PushSocketOptions().maxMessageBytes << (200 << 10) << (300 << 10);
        // The bound is 65536 bytes. A text of 61440 leaves 4096 for the JSON and protocol
        // characters around it; one of 81920 is over by itself.
        QTest::newRow("a bound of its own") << quint64(64 << 10) << (60 << 10) << (80 << 10);
    }

    void oversizedMessageEndsTheLink()
    {
        QFETCH(quint64, bound);
        QFETCH(int, within);
        QFETCH(int, beyond);
        PushSocketOptions o = options();
        o.maxMessageBytes = bound;
        SocketIoClient client(o);
        EventLog log;
        log.attach(client);
        QSignalSpy up(&client, &PushSocket::connected);
        QSignalSpy down(&client, &PushSocket::disconnected);
        client.open();
        QTRY_COMPARE_WITH_TIMEOUT(up.size(), 1, 10000);
        client.emitEvent("big", {within});
        QTRY_COMPARE_WITH_TIMEOUT(log.lastZv("big").value("text").toString().size(), within, 10000);
        client.emitEvent("big", {beyond});
        QTRY_COMPARE_WITH_TIMEOUT(down.size(), 1, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(up.size(), 2, 10000);
        // Counted after the reconnect: only the message within the bound was delivered, and the
        // larger one came neither in part nor again on the new connection.
        const auto bigs = std::count_if(log.events.cbegin(), log.events.cend(), [](const auto &e) {
            return e.second.first().toObject().value("type").toString() == QLatin1String("big");
        });
        QCOMPARE(bigs, 1);
    }

    void serverKickIsFinal()
    {
        SocketIoClient client(options());
        QSignalSpy up(&client, &PushSocket::connected);
        QSignalSpy down(&client, &PushSocket::disconnected);
        client.open();
        QTRY_COMPARE_WITH_TIMEOUT(up.size(), 1, 10000);
        // Unlike "drop", this is a disconnect the server orders through the protocol. The client
        // reports it with its own reason and schedules no retry, so the attempt counter stays at
        // 0.
        client.emitEvent("kick");
        QTRY_COMPARE_WITH_TIMEOUT(down.size(), 1, 10000);
        QCOMPARE(down.first().first().toString(), QStringLiteral("io server disconnect"));
        QVERIFY(!client.isConnected());
        QCOMPARE(client.reconnectAttempts(), 0);
    }

    void refusedConnectRetries()
    {
        SocketIoClient client(options());
        // The refusal comes from the server's answer to the auth data, not from the network. It
        // still counts as a failed attempt, so the client tries again, with the same data, until
        // close().
        client.setAuth(QJsonObject{{"refuse", true}});
        QSignalSpy failed(&client, &PushSocket::connectError);
        QSignalSpy up(&client, &PushSocket::connected);
        client.open();
        QTRY_VERIFY_WITH_TIMEOUT(failed.size() >= 2, 10000);
        QCOMPARE(failed.first().first().toString(), QStringLiteral("refused by test"));
        // By the time the second failure is reported, the retry that follows it is already
        // counted.
        QVERIFY(client.reconnectAttempts() >= 2);
        QCOMPARE(up.size(), 0);
        client.close();
    }

    void silentServerCountsAsDropped()
    {
        FakeClock clock;
        SocketIoClient::Dependencies deps;
        // Only the client's timers follow the fake clock; the socket stays real. That is why the
        // disconnect can be checked right after advance(), while connecting still needs a QTRY
        // wait.
        deps.timers = clock.factory();
        // Zero random means no jitter, so the first back-off is exactly the 20 ms of
        // reconnectionDelay that the test advances by later.
        deps.random = [] { return 0.0; };
        SocketIoClient client(options(), deps);
        QSignalSpy up(&client, &PushSocket::connected);
        QSignalSpy down(&client, &PushSocket::disconnected);
        client.open();
        QTRY_COMPARE_WITH_TIMEOUT(up.size(), 1, 10000);
        // No ping within interval + timeout (200 + 1000 ms of the test's clock).
        clock.advance(1200ms);
        QCOMPARE(down.size(), 1);
        QCOMPARE(down.first().first().toString(), QStringLiteral("ping timeout"));
        QVERIFY(!client.isConnected());
        clock.advance(20ms); // the first back-off
        QTRY_COMPARE_WITH_TIMEOUT(up.size(), 2, 10000);
    }

    // The dev service's chat server pushes its bots' lines to a channel's sockets.
    void devServiceChat()
    {
        // A server apart from the shared one. Declared before the client, it is destroyed after
        // it, so the client never sees it go away.
        DevServiceProcess service;
        QVERIFY(service.start(QStringLiteral(ZV_DEVSERVICE)));

        PushSocketOptions o = options({{"channel", "101"}});
        o.url = service.chatUrl;
        SocketIoClient client(o);
        EventLog log;
        log.attach(client);
        QSignalSpy up(&client, &PushSocket::connected);
        client.open();
        QTRY_COMPARE_WITH_TIMEOUT(up.size(), 1, 10000);
        // Bots speak every few seconds somewhere; channel 101 gets its share.
        QTRY_VERIFY_WITH_TIMEOUT(!log.lastZv("message").isEmpty(), 60000);
        const QJsonObject line = log.lastZv("message");
        // A missing or non-numeric id would read as 0 and fail here.
        QCOMPARE(line.value("channel_id").toInteger(), 101);
        QVERIFY(!line.value("message").toString().isEmpty());
        QVERIFY(line.value("id").toInteger() >= 1000);
        client.close();
    }

    void unreachableServerFailsAndRetries()
    {
        PushSocketOptions o = options();
        o.url = QStringLiteral("http://127.0.0.1:9"); // discard port: nothing listens
        // Limits the retries, not the tries: the first connect does not count, so 2 allows three
        // failures in all.
        o.reconnectionAttempts = 2;
        SocketIoClient client(o);
        QSignalSpy failed(&client, &PushSocket::connectError);
        client.open();
        QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 3, 10000); // the first try and two more
        // After giving up, the counter keeps the number of retries made; only a successful connect
        // sets it back.
        QCOMPARE(client.reconnectAttempts(), 2);
    }
};

// Makes a QCoreApplication without a GUI, which gives the sockets, the processes and the QTRY
// waits their event loop without needing a display.
QTEST_GUILESS_MAIN(TestSocketIo)
#include "tst_socketio.moc"
