/*
 * Tests FreedesktopNotifications over a real session bus, against a server the test registers
 * itself. initTestCase() exports one server object for the whole run; a test then makes its own
 * client, calls initialize() before show(), and reads what the server recorded. Signals travel the
 * other way through emitFromServer(). init() resets the server between tests except for its number
 * counter, so notifiesAndReplaces(), which expects 101, has to be the first to send a notice.
 */
#include "platform/notifications/freedesktopnotifications.h"
#include "support/testenv.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QSignalSpy>
#include <QTest>
#include <QVariantList>
#include <QVariantMap>

// A notification server of the test's own on the private session bus, on a connection of its own as
// a real one sits in another process.
class FakeNotificationServer : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Call
    {
        QString app;
        // Zero asks for a new notice; any other value names the one to replace.
        uint replaces;
        QString icon, summary, body;
        QStringList actions;
        QVariantMap hints;
        int timeout;
    };
    QList<Call> calls;
    QStringList capabilities{"body", "actions", "body-markup"};
    // The last number handed out, not the next one: it is raised before use, so the first notice
    // gets 101.
    uint next = 100;
    bool refuse = false;

public Q_SLOTS:
    QStringList GetCapabilities() { return capabilities; }
    // QtDBus derives the D-Bus signature from these parameter types, here susssasa{sv}i. Changing
    // a type or the order makes the client's call miss this slot.
    uint Notify(const QString &app, uint replaces, const QString &icon, const QString &summary, const QString &body,
                const QStringList &actions, const QVariantMap &hints, int timeout)
    {
        // The error reply is the whole answer: QtDBus then ignores the returned 0. A refused call
        // is not recorded either.
        if (refuse) {
            sendErrorReply(QDBusError::Failed, "no more notices");
            return 0;
        }
        calls << Call{app, replaces, icon, summary, body, actions, hints, timeout};
        // From next at 100, a call with replaces 0 gets 101; a following call with replaces 101
        // gets 101 back and next stays put.
        return replaces != 0 ? replaces : ++next;
    }
    // QtDBus sends the return value first and then each non-const reference as a further output,
    // which gives the four strings of the reply.
    QString GetServerInformation(QString &vendor, QString &version, QString &spec)
    {
        vendor = "test";
        version = "1";
        spec = "1.2";
        return "fake";
    }
};

class TestDesktopNotifications : public QObject
{
    Q_OBJECT

    FakeNotificationServer m_server;
    // QDBusConnection has no default constructor; initTestCase() assigns the real connection.
    QDBusConnection m_serverBus{QString()};

    // The signal crosses the bus, so a client sees it only once events are processed. Argument
    // types count: numbers have to be passed as uint to match the interface's signature. A failing
    // QVERIFY leaves only this helper, not the calling test.
    void emitFromServer(const QString &signal, const QVariantList &arguments)
    {
        QDBusMessage message = QDBusMessage::createSignal("/org/freedesktop/Notifications",
                                                          "org.freedesktop.Notifications", signal);
        message.setArguments(arguments);
        QVERIFY(m_serverBus.send(message));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The server's slots run in the test's own thread, although its connection is separate. A
        // client call that blocked this thread would therefore get no answer before its time-out.
        m_serverBus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "notifications-server");
        QVERIFY2(m_serverBus.isConnected(), "needs a session bus (run under dbus-run-session)");
        QVERIFY(m_serverBus.registerService("org.freedesktop.Notifications"));
        QVERIFY(m_serverBus.registerObject("/org/freedesktop/Notifications", &m_server, QDBusConnection::ExportAllSlots));
    }

    // Runs before each data row too, so one row's capabilities do not leak into the next.
    void init()
    {
        m_server.calls.clear();
        m_server.refuse = false;
        m_server.capabilities = {"body", "actions", "body-markup"};
    }

    void notifiesAndReplaces()
    {
        FreedesktopNotifications notes;
        runSync(notes.initialize());
        QVERIFY(notes.capabilities().contains("body-markup"));

        runSync(notes.show({5, "Sara <b>", "<i>live</i> & more", "zelvane_live", "live:sara", false}));
        QCOMPARE(m_server.calls.size(), 1);
        const auto &first = m_server.calls.at(0);
        QCOMPARE(first.app, QStringLiteral("Zelvane"));
        QCOMPARE(first.replaces, 0u);
        QCOMPARE(first.summary, QStringLiteral("Sara <b>")); // the summary is plain text to every server
        QCOMPARE(first.body, QStringLiteral("&lt;i&gt;live&lt;/i&gt; &amp; more"));
        // Actions travel as pairs of key and label; "default" is the key for activating the notice
        // itself.
        QCOMPARE(first.actions, (QStringList{"default", FreedesktopNotifications::openLabel()}));
        QCOMPARE(first.hints.value("desktop-entry").toString(), QStringLiteral("zelvane"));
        // Minus one leaves the duration to the server.
        QCOMPARE(first.timeout, -1);

        // The same id again replaces the server's notice; another id is a new one.
        runSync(notes.show({5, "Sara", "again", "zelvane_live", "live:sara", false}));
        // The client keeps the server's number for its own id: 5 was answered with 101, so the
        // second show of 5 sends 101.
        QCOMPARE(m_server.calls.at(1).replaces, 101u);
        runSync(notes.show({900039, "update", "body", "zelvane_updates", "update:39", true}));
        QCOMPARE(m_server.calls.at(2).replaces, 0u);
        // The true in this notice's last field arrives as urgency 2, which the notification
        // specification calls critical.
        QCOMPARE(m_server.calls.at(2).hints.value("urgency").toInt(), 2);
    }

    void leavesPlainBodiesAloneWhereMarkupIsNotRead()
    {
        // Without body-markup the server would show an escaped body literally, as "a &lt; b".
        m_server.capabilities = {"body"};
        FreedesktopNotifications notes;
        runSync(notes.initialize());
        runSync(notes.show({1, "t", "a < b", "zelvane_live", "live:x", false}));
        QCOMPARE(m_server.calls.at(0).body, QStringLiteral("a < b"));
    }

    // A channel's name and its line as the server gets them: each reads as written. The summary is plain
    // text to every server, the body is escaped where the server reads markup; neither carries the
    // direction controls that would turn the text, or the words after it, around.
    void outsideTextReadsAsWritten_data()
    {
        QTest::addColumn<QStringList>("capabilities");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("summarySent");
        QTest::addColumn<QString>("bodySent");
        const QStringList markup{"body", "actions", "body-markup"};
        const QStringList plain{"body", "actions"};
        // Right-to-left override, left-to-right isolate and the character that ends an isolate.
        // They are invisible, so they are built from their code points.
        const QString rlo(QChar(0x202E)), lri(QChar(0x2066)), pdi(QChar(0x2069));
        QTest::newRow("markup characters, markup server")
            << markup << "<b>Sara</b> & co"
            << "a < b & c"
            << "<b>Sara</b> & co"
            << "a &lt; b &amp; c";
        QTest::newRow("markup characters, plain server")
            << plain << "<b>Sara</b> & co"
            << "a < b & c"
            << "<b>Sara</b> & co"
            << "a < b & c";
        // Existing entities are not decoded first: the ampersand of "&lt;" is escaped, giving
        // "&amp;lt;", which the server shows as "&lt;" again.
        QTest::newRow("an entity is text too") << markup << "Sara &amp; Mina"
                                               << "&lt;"
                                               << "Sara &amp; Mina"
                                               << "&amp;lt;";
        // Left in, the override would make this name read as "Saraexe.png".
        QTest::newRow("override in the name, markup server")
            << markup << "Sara" + rlo + "gnp.exe" << rlo + "is live"
            << "Saragnp.exe"
            << "is live";
        // Controls go whether or not they are paired, and also where the server reads no markup.
        QTest::newRow("isolates in the name, plain server")
            << plain << lri + "Sara" + pdi + QChar(0x202B) << "on " + pdi + "air"
            << "Sara"
            << "on air";
        // The non-joiner is invisible as well but belongs to the spelling, so dropping every
        // format character would be wrong.
        QTest::newRow("Persian with its non-joiner") << markup << "سارا‌جان"
                                                     << "می‌خواند"
                                                     << "سارا‌جان"
                                                     << "می‌خواند";
    }

    void outsideTextReadsAsWritten()
    {
        QFETCH(QStringList, capabilities);
        QFETCH(QString, title);
        QFETCH(QString, body);
        QFETCH(QString, summarySent);
        QFETCH(QString, bodySent);
        m_server.capabilities = capabilities;
        FreedesktopNotifications notes;
        runSync(notes.initialize());
        runSync(notes.show({1, title, body, "zelvane_live", "live:sara", false}));
        QCOMPARE(m_server.calls.size(), 1);
        QCOMPARE(m_server.calls.at(0).summary, summarySent);
        QCOMPARE(m_server.calls.at(0).body, bodySent);
    }

    void routesTheDefaultActionToItsPayload()
    {
        FreedesktopNotifications notes;
        runSync(notes.initialize());
        runSync(notes.show({5, "Sara", "on air", "zelvane_live", "live:sara", false}));
        QSignalSpy taps(&notes, &DesktopNotifications::tapped);
        // After a new notice, next is that notice's number; reading it keeps the test independent
        // of how many were sent before.
        const uint ours = m_server.next;

        // Another program's notice, and another action of ours: ignored.
        emitFromServer("ActionInvoked", {ours + 50, QStringLiteral("default")});
        emitFromServer("ActionInvoked", {ours, QStringLiteral("snooze")});
        emitFromServer("ActionInvoked", {ours, QStringLiteral("default")});
        // One sender's messages keep their order on the bus, so the two signals to be ignored
        // arrive ahead of this one.
        QTRY_COMPARE(taps.count(), 1);
        QCOMPARE(taps.at(0).at(0).toString(), QStringLiteral("live:sara"));

        // Once closed, the number is no longer ours.
        emitFromServer("NotificationClosed", {ours, 2u});
        emitFromServer("ActionInvoked", {ours, QStringLiteral("default")});
        // Its answer leaves the server's connection after the two signals above, so they have
        // arrived when this returns. Counting taps right after emitting would prove nothing.
        runSync(notes.show({6, "Mina", "on air", "zelvane_live", "live:mina", false}));
        QCOMPARE(taps.count(), 1);
        QCOMPARE(m_server.calls.last().replaces, 0u);
    }

    // Only Notify refuses, so initialize() still succeeds and the exception has to come from
    // show().
    void raisesWhenRefused()
    {
        FreedesktopNotifications notes;
        runSync(notes.initialize());
        m_server.refuse = true;
        QVERIFY_THROWS_EXCEPTION(std::exception, runSync(notes.show({1, "t", "b", "zelvane_live", "live:x", false})));
    }

    // The fake server keeps its name for the whole run, so its absence is played by a client on a
    // connection that was never opened.
    void raisesWithoutAServer()
    {
        FreedesktopNotifications notes{QDBusConnection(QString())};
        QVERIFY_THROWS_EXCEPTION(std::exception, runSync(notes.initialize()));
    }
};

QTEST_MAIN(TestDesktopNotifications)
#include "tst_desktopnotifications.moc"
