// Runs on a private session bus (dbus-run-session), where the test registers its own settings portal.
#include "design/theme/desktopanimations.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QSignalSpy>
#include <QTest>

// Stands in for xdg-desktop-portal's settings: answers Read for one setting and can announce changes.
class FakeSettingsPortal : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    // An invalid variant, the state before a test sets it, means the portal does not know the
    // setting, and Read then answers with an error.
    QVariant value;
    bool wrapTwice = true; // as the portal's Read does: a variant holding a variant
    // Counts refused questions too. It is never reset by the portal itself, so a test comparing it
    // must set it to 0 first.
    int reads = 0;

public Q_SLOTS:
    // QtDBus fills the trailing QDBusMessage with the incoming call and leaves it out of the D-Bus
    // signature, so callers pass two strings. The slot needs it to answer with an error instead of
    // a value.
    QDBusVariant Read(const QString &nameSpace, const QString &key, const QDBusMessage &message)
    {
        ++reads;
        if (nameSpace != QLatin1String(DesktopAnimations::settingNamespace)
            || key != QLatin1String(DesktopAnimations::settingKey) || !value.isValid()) {
            // Keeps QtDBus from sending the returned value as the reply, so the error sent next is
            // the only answer the caller gets.
            message.setDelayedReply(true);
            // Looks up the connection by name, so the name must match the one portalBus was opened
            // under.
            QDBusConnection(QStringLiteral("portal")).send(message.createErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"), QStringLiteral("Requested setting not found")));
            return {};
        }
        return wrapTwice ? QDBusVariant(QVariant::fromValue(QDBusVariant(value))) : QDBusVariant(value);
    }
};

// Portal and reader use two separate connections to the same bus: portalBus is opened under its
// own name, while the readers get sessionBus(). Calls and signals therefore travel through the bus
// as they would between two processes.
class TestDesktopAnimations : public QObject
{
    Q_OBJECT

    QDBusConnection portalBus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("portal"));
    FakeSettingsPortal portal;

    void announce(const QString &key, const QVariant &value)
    {
        // The reader hears this only if path, interface and signal name match what it subscribed
        // to.
        QDBusMessage signal = QDBusMessage::createSignal(QString::fromLatin1(DesktopAnimations::portalPath),
                                                         QString::fromLatin1(DesktopAnimations::settingsInterface),
                                                         QStringLiteral("SettingChanged"));
        signal << QString::fromLatin1(DesktopAnimations::settingNamespace) << key << QVariant::fromValue(QDBusVariant(value));
        // Inside a helper a failed QVERIFY returns from the helper only; the failure is recorded,
        // but the calling test goes on.
        QVERIFY(portalBus.send(signal));
    }

    bool publish()
    {
        // Must run before a reader is constructed, because its question goes out at once. A name
        // that cannot be taken skips the object, and the caller's QVERIFY reports it.
        return portalBus.registerService(QString::fromLatin1(DesktopAnimations::portalService))
            && portalBus.registerObject(QString::fromLatin1(DesktopAnimations::portalPath), &portal,
                                        QDBusConnection::ExportAllSlots);
    }

    void unpublish()
    {
        portalBus.unregisterObject(QString::fromLatin1(DesktopAnimations::portalPath));
        portalBus.unregisterService(QString::fromLatin1(DesktopAnimations::portalService));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(QDBusConnection::sessionBus().isConnected(), "run under dbus-run-session");
        QVERIFY(portalBus.isConnected());
    }

    // Runs after each test function and each data row, even a failed one, so the next publish()
    // can register afresh and noPortalMeansAnimationsAllowed finds no portal.
    void cleanup() { unpublish(); }

    void portalAnswer_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("wrapTwice");
        QTest::addColumn<bool>("disabled");
        QTest::newRow("animations on") << QVariant(true) << true << false;
        QTest::newRow("animations off") << QVariant(false) << true << true;
        QTest::newRow("off, wrapped once") << QVariant(false) << false << true;
        QTest::newRow("a string is not a boolean") << QVariant(QStringLiteral("false")) << true << false;
        QTest::newRow("a number is not a boolean") << QVariant(0) << true << false;
        QTest::newRow("setting unknown to the portal") << QVariant() << true << false;
    }

    void portalAnswer()
    {
        QFETCH(QVariant, value);
        QFETCH(bool, wrapTwice);
        QFETCH(bool, disabled);
        portal.value = value;
        portal.wrapTwice = wrapTwice;
        portal.reads = 0;
        QVERIFY(publish());

        DesktopAnimations reader(QDBusConnection::sessionBus());
        // The question goes out without blocking: nothing is known before the event loop runs.
        QVERIFY(!reader.settled());
        QVERIFY(!reader.disabled());
        // Not too late although the reader already exists: the reply is handled in the event loop,
        // which first runs inside wait().
        QSignalSpy settled(&reader, &DesktopAnimations::settledChanged);
        QVERIFY(settled.wait());
        QCOMPARE(portal.reads, 1);
        QCOMPARE(reader.disabled(), disabled);
    }

    void noPortalMeansAnimationsAllowed()
    {
        DesktopAnimations reader(QDBusConnection::sessionBus());
        QSignalSpy settled(&reader, &DesktopAnimations::settledChanged);
        QVERIFY(settled.wait());
        QVERIFY(!reader.disabled());
    }

    void noBusMeansAnimationsAllowed()
    {
        // A connection name that was never opened gives a disconnected connection. No reply can
        // come, so the reader has to be settled straight from its constructor, without a wait.
        DesktopAnimations reader(QDBusConnection(QStringLiteral("never connected")));
        QVERIFY(reader.settled());
        QVERIFY(!reader.disabled());
    }

    void followsTheDesktopWhileRunning()
    {
        portal.value = true;
        QVERIFY(publish());
        DesktopAnimations reader(QDBusConnection::sessionBus());
        QSignalSpy settled(&reader, &DesktopAnimations::settledChanged);
        QVERIFY(settled.wait());
        QVERIFY(!reader.disabled());

        QSignalSpy changed(&reader, &DesktopAnimations::disabledChanged);
        // Both signals leave on one connection and arrive in order, so a change wrongly caused by
        // this one would show in the count checked below.
        announce(QStringLiteral("gtk-theme"), QStringLiteral("Adwaita")); // another setting: ignored
        announce(QString::fromLatin1(DesktopAnimations::settingKey), false);
        QVERIFY(changed.wait());
        QCOMPARE(changed.count(), 1);
        QVERIFY(reader.disabled());

        // The spy still holds the first change; wait() returns for a new emission only.
        announce(QString::fromLatin1(DesktopAnimations::settingKey), true);
        QVERIFY(changed.wait());
        QVERIFY(!reader.disabled());
    }
};

QTEST_GUILESS_MAIN(TestDesktopAnimations)
#include "tst_desktopanimations.moc"
