#include "platform/keepawake/keepawake.h"

#include <QDBusConnection>
#include <QtTest>

// The desktop's screen saver as the test's own service on the private session bus.
class FakeScreenSaver : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    QStringList inhibits;
    QList<uint> uninhibits;
    uint next = 40;

public Q_SLOTS:
    uint Inhibit(const QString &app, const QString &reason)
    {
        inhibits << app + QLatin1Char('|') + reason;
        return ++next;
    }
    void UnInhibit(uint cookie) { uninhibits << cookie; }
};

class TestKeepAwake : public QObject
{
    Q_OBJECT

    FakeScreenSaver m_saver;

private Q_SLOTS:
    void withoutAScreenSaverNothingHappens()
    {
        KeepAwake &keeper = KeepAwake::instance();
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
        QDBusConnection bus = QDBusConnection::sessionBus();
        QVERIFY2(bus.isConnected(), "needs a session bus (run under dbus-run-session)");
        QVERIFY(bus.registerService(QStringLiteral("org.freedesktop.ScreenSaver")));
        QVERIFY(bus.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &m_saver, QDBusConnection::ExportAllSlots));

        KeepAwake &keeper = KeepAwake::instance();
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
};

QTEST_MAIN(TestKeepAwake)
#include "tst_keepawake.moc"
