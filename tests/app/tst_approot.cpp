/*
 * Checks the application root, first through the real start-up and then on bare roots. The first
 * test runs appMain against a fake site and looks at what it leaves in the view, its engine and
 * the platform registry. The others build a root on the stack, hand it objects and read them back
 * through static lookups, so one root must be gone before the next test makes its own.
 */
#include "app.h"
#include "main.h"
#include "platform/imagecache/networkimageprovider.h"
#include "platform/platformregistry.h"
#include "support/fakeservice.h"
#include "support/testenv.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QtTest>

// Stands in for an app-wide state object.
class ProbeState : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
};

class OtherState : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
};

class TestAppRoot : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void entryPointBindsTheEngineAndShowsTheRoot()
    {
        FakeService site;
        TestEnv env(site.baseUrl());
        QQuickView view;
        runSync(zelvane::appMain(&view));

        QVERIFY(view.rootObject());
        QCOMPARE(view.rootObject()->objectName(), QStringLiteral("appView"));
        QVERIFY(view.engine()->imageProvider(QStringLiteral("net")));
        auto *loader = PlatformRegistry::instance().find<NetworkImageLoader>(QStringLiteral("image_loader"));
        QVERIFY(loader);
        QCOMPARE(loader->cache().maxImages(), 80);
        // 40 × 1024 × 1024 = 41,943,040 bytes, held beside the limit of 80 images.
        QCOMPARE(loader->cache().maxBytes(), qint64(41'943'040));
        // The start-up talks to nobody yet: the client only opened its jar and token.
        QVERIFY(site.requests().isEmpty());
        // The root made by appMain outlives the call, so the test deletes it here.
        delete ZelvaneApp::instance();
    }

    void stateObjectsAreMadeOnceAndProvidedByType()
    {
        ZelvaneApp root;
        auto *first = new ProbeState;
        auto *second = new ProbeState;
        root.provide(first);
        root.provide(second); // never replaced
        // The root kept the first object, so the second still belongs to the test.
        delete second;
        QCOMPARE(ZelvaneApp::provided<ProbeState>(), first);
        QCOMPARE(ZelvaneApp::provided<OtherState>(), nullptr);
    }

    void qmlSeesTheSameObjectAndNeverOwnsIt()
    {
        ZelvaneApp root;
        auto *probe = new ProbeState;
        probe->setObjectName(QStringLiteral("the one"));
        root.provide(probe);
        qmlRegisterSingletonType<ProbeState>("ZelvaneTest", 1, 0, "ProbeState", [](QQmlEngine *engine, QJSEngine *) {
            return ZelvaneApp::provideToQml<ProbeState>(engine);
        });
        {
            // The inner scope destroys the engine before the checks below. A QML engine deletes a
            // singleton it owns, so a wrong ownership would show there.
            QQmlEngine engine;
            QQmlComponent component(&engine);
            component.setData("import QtQml\nimport ZelvaneTest\nQtObject { objectName: ProbeState.objectName }", QUrl());
            std::unique_ptr<QObject> object(component.create());
            QVERIFY2(object, qPrintable(component.errorString()));
            QCOMPARE(object->objectName(), QStringLiteral("the one"));
        }
        // The engine is gone; the root's object lives on.
        QCOMPARE(ZelvaneApp::provided<ProbeState>(), probe);
        QCOMPARE(probe->objectName(), QStringLiteral("the one"));
    }

    void splashIsDoneOnce()
    {
        ZelvaneApp root;
        QSignalSpy spy(&root, &ZelvaneApp::splashDoneChanged);
        QVERIFY(!root.splashDone());
        root.markSplashDone();
        root.markSplashDone();
        QVERIFY(root.splashDone());
        QCOMPARE(spy.count(), 1);
    }
};

QTEST_MAIN(TestAppRoot)
#include "tst_approot.moc"
