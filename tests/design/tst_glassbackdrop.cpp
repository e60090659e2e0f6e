// The shared blur behind glass surfaces: who shares, what is captured, where each surface finds its
// part. Frames are driven by hand (the window's per-frame signal), so nothing here waits on time.
#include "design/glass/glassbackdrop.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>

namespace {
const char *scene = R"(
import QtQuick
import Zelvane.Design
Item {
    width: 400; height: 800
    property alias page: page
    property alias a: a
    property alias b: b
    property alias c: c
    property alias trackerA: trackerA
    property alias trackerB: trackerB
    property alias trackerC: trackerC
    Item { id: page; anchors.fill: parent }
    Item { id: a; x: 20; y: 40; width: 200; height: 60 }
    Item { id: b; x: 20; y: 500; width: 200; height: 60 }
    Item { id: c; x: 100; y: 300; width: 100; height: 40 }
    GlassBackdrop { id: trackerA; target: a; backdrop: page; sigma: 14.8 }
    GlassBackdrop { id: trackerB; target: b; backdrop: page; sigma: 14.8 }
    GlassBackdrop { id: trackerC; target: c; backdrop: page; sigma: 15.6; active: false }
}
)";

GlassBackdrop *tracker(QQuickItem *root, const char *name)
{
    return root->property(name).value<GlassBackdrop *>();
}

QQuickItem *item(QQuickItem *root, const char *name)
{
    return root->property(name).value<QQuickItem *>();
}
} // namespace

class TestGlassBackdrop : public QObject
{
    Q_OBJECT

    std::unique_ptr<QQuickView> view;
    QQuickItem *root = nullptr;

    void frame() { Q_EMIT view->afterAnimating(); }

private Q_SLOTS:
    void init()
    {
        view = std::make_unique<QQuickView>();
        view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(view->engine());
        component.setData(scene, QUrl());
        root = qobject_cast<QQuickItem *>(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        view->setContent(QUrl(), nullptr, root);
    }

    void cleanup()
    {
        view.reset();
        QCOMPARE(GlassBlurShare::count(), 0); // the last user takes the share with it
    }

    void surfacesOverOneBackdropShareOneCapture()
    {
        QCOMPARE(GlassBlurShare::count(), 1);
        GlassBackdrop *a = tracker(root, "trackerA");
        GlassBackdrop *b = tracker(root, "trackerB");
        QVERIFY(a->source());
        QCOMPARE(a->source(), b->source()); // the same sigma: the same result

        // The capture covers both, widened by the reach; each sees it from where it stands.
        const QRectF captured = a->viewRect().translated(20, 40);
        QCOMPARE(b->viewRect().translated(20, 500), captured);
        const QRectF page(0, 0, 400, 800);
        QVERIFY(captured.contains(QRectF(20, 40, 200, 60).adjusted(-44.4, -44.4, 44.4, 44.4).intersected(page)));
        QVERIFY(captured.contains(QRectF(20, 500, 200, 60).adjusted(-44.4, -44.4, 44.4, 44.4).intersected(page)));
        QVERIFY(page.contains(captured));
    }

    void anotherSigmaGetsItsOwnResultFromTheSameCapture()
    {
        GlassBackdrop *a = tracker(root, "trackerA");
        GlassBackdrop *c = tracker(root, "trackerC");
        QVERIFY(!c->source()); // inactive: takes no part
        c->setActive(true);
        QCOMPARE(GlassBlurShare::count(), 1);
        QVERIFY(c->source());
        QVERIFY(c->source() != a->source());
        QCOMPARE(c->viewRect().translated(100, 300), a->viewRect().translated(20, 40));

        // Moving to the first sigma joins that result; leaving drops it.
        c->setSigma(14.8);
        QCOMPARE(c->source(), a->source());
        c->setActive(false);
        QVERIFY(!c->source());
        QVERIFY(a->source());
    }

    void followsTheSurfacesFrameByFrame()
    {
        GlassBackdrop *a = tracker(root, "trackerA");
        GlassBackdrop *b = tracker(root, "trackerB");
        QSignalSpy moved(a, &GlassBackdrop::viewChanged);
        const QRectF before = a->viewRect();

        // A surface scrolled by 30 px: nothing until the next frame, then its view shifts with it.
        item(root, "a")->setY(70);
        QCOMPARE(a->viewRect(), before);
        frame();
        QVERIFY(moved.count() >= 1);
        QCOMPARE(a->viewRect().size(), before.size()); // the same textures
        QCOMPARE(a->viewRect().translated(20, 70), b->viewRect().translated(20, 500));
        QVERIFY(a->viewRect().contains(QRectF(0, 0, 200, 60).adjusted(-20, -44.4, 44.4, 44.4)));
        QVERIFY(a->viewRect() != before);

        // A frame where nothing moved announces nothing.
        moved.clear();
        frame();
        QCOMPARE(moved.count(), 0);
    }

    void aSurfaceThatGoesLeavesTheRestBlurring()
    {
        GlassBackdrop *a = tracker(root, "trackerA");
        GlassBackdrop *b = tracker(root, "trackerB");
        delete b;
        frame();
        QCOMPARE(GlassBlurShare::count(), 1);
        QVERIFY(a->source());
        // The capture shrinks to what is left, about the top surface.
        QVERIFY(a->viewRect().height() < 300);
    }

    void aBackdropThatGoesTakesTheBlurWithIt()
    {
        GlassBackdrop *a = tracker(root, "trackerA");
        delete item(root, "page");
        QVERIFY(!a->source());
        QVERIFY(a->viewRect().isEmpty());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(GlassBlurShare::count(), 0);
    }
};

QTEST_MAIN(TestGlassBackdrop)
#include "tst_glassbackdrop.moc"
