#include "core/registry/platformregistry.h"
#include "platform/keepawake/screensaverkeepawake.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QSignalSpy>
#include <QTest>

// The desktop's screen saver as the test's own service on the private session bus. It sits on a
// connection of its own, as a real one sits in another process: a blocking call from the app's thread
// then waits on it for real instead of being answered in-process.
class FakeScreenSaver : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    QStringList inhibits;
    QList<uint> uninhibits;
    uint next = 40;
    // When set, Inhibit is answered only by answerNow().
    bool answerLate = false;
    QList<QDBusMessage> unanswered;

    void answerNow(QDBusConnection bus)
    {
        for (const QDBusMessage &call : std::exchange(unanswered, {}))
            bus.send(call.createReply(++next));
    }

public Q_SLOTS:
    uint Inhibit(const QString &app, const QString &reason)
    {
        inhibits << app + QLatin1Char('|') + reason;
        if (!answerLate)
            return ++next;
        setDelayedReply(true);
        unanswered << message();
        return 0;
    }
    void UnInhibit(uint cookie) { uninhibits << cookie; }
};

class TestKeepAwake : public QObject
{
    Q_OBJECT

    FakeScreenSaver m_saver;
    QDBusConnection m_saverBus{QString()};

    void startScreenSaver()
    {
        if (m_saverBus.isConnected())
            return;
        m_saverBus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("screensaver"));
        QVERIFY2(m_saverBus.isConnected(), "needs a session bus (run under dbus-run-session)");
        QVERIFY(m_saverBus.registerService(QStringLiteral("org.freedesktop.ScreenSaver")));
        QVERIFY(m_saverBus.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &m_saver,
                                          QDBusConnection::ExportAllSlots));
    }

private Q_SLOTS:
    void init()
    {
        m_saver.inhibits.clear();
        m_saver.uninhibits.clear();
        m_saver.answerLate = false;
    }

    void cleanup()
    {
        PlatformRegistry::instance().clear();
    }

    void withoutAScreenSaverNothingHappens()
    {
        {
            // Nor without a layer at all.
            KeepAwakeHold unheld(QStringLiteral("watching"));
        }
        ScreenSaverKeepAwake keeper;
        keeper.acquire(QStringLiteral("watching"));
        QCOMPARE(keeper.holders(), 1);
        QTRY_VERIFY(!keeper.asking()); // refused: nobody answers that name
        QVERIFY(!keeper.inhibiting());
        keeper.release();
        keeper.release(); // one too many is harmless
        QCOMPARE(keeper.holders(), 0);
    }

    void holdsAreCountedAgainstOneInhibit()
    {
        startScreenSaver();
        auto layer = std::make_unique<ScreenSaverKeepAwake>();
        ScreenSaverKeepAwake &keeper = *layer;
        PlatformRegistry::instance().registerLayer(QString::fromLatin1(KeepAwake::registryKey), std::move(layer));
        {
            KeepAwakeHold first(QStringLiteral("Watching a live stream"));
            QTRY_VERIFY(keeper.inhibiting());
            KeepAwakeHold second(QStringLiteral("again"));
            QCOMPARE(m_saver.inhibits, QStringList{"Zelvane|Watching a live stream"});
        }
        QTRY_COMPARE(m_saver.uninhibits, QList<uint>{41});
        QVERIFY(!keeper.inhibiting());

        // Let go before the answer came: the hold is undone as soon as it arrives.
        keeper.acquire(QStringLiteral("brief"));
        keeper.release();
        QTRY_COMPARE(m_saver.uninhibits, (QList<uint>{41, 42}));
        QVERIFY(!keeper.inhibiting());
    }

    // A screen saver that takes its time must not hold up the window: the hold returns at once and
    // takes effect when the answer comes.
    void aSlowScreenSaverDoesNotBlock()
    {
        startScreenSaver();
        m_saver.answerLate = true;
        ScreenSaverKeepAwake keeper;
        QSignalSpy changed(&keeper, &ScreenSaverKeepAwake::changed);

        keeper.acquire(QStringLiteral("Watching a live stream"));
        QVERIFY(keeper.asking());
        QTRY_COMPARE(m_saver.unanswered.size(), 1);
        QCOMPARE(m_saver.inhibits, QStringList{"Zelvane|Watching a live stream"});
        QVERIFY(!keeper.inhibiting());

        keeper.acquire(QStringLiteral("again")); // counted, not asked again
        m_saver.answerNow(m_saverBus);
        QTRY_VERIFY(keeper.inhibiting());
        QVERIFY(!keeper.asking());
        QCOMPARE(changed.size(), 1);
        QCOMPARE(m_saver.inhibits.size(), 1);

        keeper.release();
        QVERIFY(keeper.inhibiting());
        keeper.release();
        QVERIFY(!keeper.inhibiting());
        QTRY_COMPARE(m_saver.uninhibits, QList<uint>{m_saver.next});
    }
};

QTEST_MAIN(TestKeepAwake)
#include "tst_keepawake.moc"
