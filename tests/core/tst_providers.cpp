/*
 * Exercises a registry that keeps one live object per type, and the way a QML singleton is drawn
 * from it. The registry is reached through static calls, so an entry outlives the test function
 * that made it. Each test therefore ends with the entry for ProbeState empty, by withdrawing or
 * deleting what it provided.
 */
#include "core/registry/providers.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QTest>
#include <memory>

// Stands in for an app-wide state object that QML reaches as a singleton.
class ProbeState : public QObject, public ProvidedSingleton<ProbeState>
{
    Q_OBJECT
public:
    explicit ProbeState(QObject *parent)
        : QObject(parent)
    {
    }
};

// Not provided anywhere: it serves to show that a lookup by a derived type misses while a
// ProbeState is registered.
class DerivedProbe : public ProbeState
{
    Q_OBJECT
public:
    using ProbeState::ProbeState;
};

class TestProviders : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theFirstProvidedObjectOfATypeStaysUntilWithdrawn()
    {
        ProbeState first(nullptr);
        ProbeState second(nullptr);
        QVERIFY(Providers::provide(&first));
        QVERIFY(!Providers::provide(&second));
        QCOMPARE(Providers::get<ProbeState>(), &first);
        // Found by the type it was provided as, not a type derived from it.
        QCOMPARE(Providers::get<DerivedProbe>(), nullptr);

        Providers::withdraw(&second); // not the provided one: nothing changes
        QCOMPARE(Providers::get<ProbeState>(), &first);
        Providers::withdraw(&first);
        QCOMPARE(Providers::get<ProbeState>(), nullptr);
        // The entry is free again, so the object refused above is now accepted.
        QVERIFY(Providers::provide(&second));
        Providers::withdraw(&second);
    }

    void aDeletedObjectIsNeverFound()
    {
        auto *probe = new ProbeState(nullptr);
        Providers::provide(probe);
        // No withdraw() comes first: destruction alone must clear the entry, or the lookup would
        // return a dangling pointer.
        delete probe;
        QCOMPARE(Providers::get<ProbeState>(), nullptr);
    }

    void qmlGetsTheProvidedObjectAndNeverOwnsIt()
    {
        auto probe = std::make_unique<ProbeState>(nullptr);
        probe->setObjectName(QStringLiteral("the one"));
        Providers::provide(probe.get());
        qmlRegisterSingletonType<ProbeState>("ProvidersTest", 1, 0, "ProbeState", &ProbeState::create);
        {
            // Leaving this scope destroys the engine before the checks below. An engine deletes
            // the singletons it owns, so reading the name afterwards relies on ownership having
            // stayed with `probe`.
            QQmlEngine engine;
            QQmlComponent component(&engine);
            component.setData("import QtQml\nimport ProvidersTest\nQtObject { objectName: ProbeState.objectName }", QUrl());
            std::unique_ptr<QObject> object(component.create());
            QVERIFY2(object, qPrintable(component.errorString()));
            QCOMPARE(object->objectName(), QStringLiteral("the one"));
        }
        // The engine is gone; the provided object lives on.
        QCOMPARE(Providers::get<ProbeState>(), probe.get());
        QCOMPARE(probe->objectName(), QStringLiteral("the one"));
        Providers::withdraw(probe.get());
    }
};

QTEST_GUILESS_MAIN(TestProviders)
#include "tst_providers.moc"
