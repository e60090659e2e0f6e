#pragma once

#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QRectF>
#include <QSize>
#include <QVector4D>

class QQuickWindow;
class GlassBlurShare;

// One direction of a Gaussian of at most 5 texels sigma, as the blur shader takes it: the centre
// weight, then 8 fetches each side, each placed between two neighbouring texels by their weights so
// that one linearly filtered fetch reads both (17 fetches instead of 31, the discrete kernel's
// exact weights). Unused fetches have weight 0.
struct GlassKernel
{
    Q_GADGET
    QML_VALUE_TYPE(glassKernel)
    Q_PROPERTY(qreal centre MEMBER centre CONSTANT)
    Q_PROPERTY(QVector4D offsetsA MEMBER offsetsA CONSTANT)
    Q_PROPERTY(QVector4D offsetsB MEMBER offsetsB CONSTANT)
    Q_PROPERTY(QVector4D weightsA MEMBER weightsA CONSTANT)
    Q_PROPERTY(QVector4D weightsB MEMBER weightsB CONSTANT)

public:
    static constexpr qreal maximumSigma = 5.0;

    qreal centre = 1;
    QVector4D offsetsA, offsetsB; // in texels
    QVector4D weightsA, weightsB; // each side; centre + 2 · (all weights) = 1

    static GlassKernel gaussian(qreal sigma);
    bool operator==(const GlassKernel &) const = default;
};

// One glass surface's part in the blur of its backdrop.
//
// Every surface over the same backdrop shares one blur, so a list of glass rows costs no more than
// one panel: the backdrop is captured once around all of them (at half resolution for the strong
// blurs glass uses: the blur is what costs on a software renderer, and nothing finer than a couple of
// pixels survives it anyway); a Gaussian of `level` logical pixels blurs it across and down while
// shrinking it to one texel per `level` pixels (a box filter there would let stripes and text alias
// into bands that crawl while scrolling); then, for each sigma the surfaces ask for, the rest of it is
// blurred at that coarse level, where it is cheap. A surface samples the result for its sigma
// (`source`) where its own rectangle lies in it (`viewRect`). `backdrop` must not contain the surface.
class GlassBackdrop : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *target READ target WRITE setTarget NOTIFY inputsChanged)
    Q_PROPERTY(QQuickItem *backdrop READ backdrop WRITE setBackdrop NOTIFY inputsChanged)
    Q_PROPERTY(qreal sigma READ sigma WRITE setSigma NOTIFY inputsChanged)
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY inputsChanged)
    // The item whose layer holds the blurred capture, or null while there is none.
    Q_PROPERTY(QQuickItem *source READ source NOTIFY viewChanged)
    // Where the blurred capture lies, in target coordinates.
    Q_PROPERTY(QRectF viewRect READ viewRect NOTIFY viewChanged)

public:
    // The coarse stage's kernel reaches 5 texels of sigma: with level 4, 20 logical pixels or so.
    static constexpr qreal maximumSigma = 20.0;
    // Capture sizes are rounded up to this many logical pixels, so the capture keeps its textures
    // while the surfaces move within it.
    static constexpr int sizeQuantum = 32;

    struct Capture
    {
        QRectF rect; // in backdrop coordinates
        QSize size; // texels of the capture: blurSize · level / step
        QSize blurSize; // texels of the coarse level, one per `level` logical pixels
        int level = 1;
        int step = 1; // logical pixels per texel of the capture
        bool operator==(const Capture &) const = default;
        bool isEmpty() const { return size.isEmpty(); }
    };

    static qreal reach(qreal sigma) { return 3 * sigma; }
    // How many times the blur shrinks its capture in each direction: 1, 2 or 4. Shrinking by a level
    // takes a Gaussian of that many texels first; at least as much again must be left for the coarse
    // stage, so it has real work and the upscaled result stays smooth.
    static int levelFor(qreal sigma);
    // Logical pixels per texel of the capture for a level.
    static int stepFor(int level) { return level >= 4 ? 2 : 1; }
    // The first stage's sigma is `level` logical pixels; here in texels of the capture. What is left
    // of `sigma` for the coarse stage, in its texels (the two add up in variance).
    static qreal prefilterSigma(int level) { return level > 1 ? qreal(level) / stepFor(level) : 0; }
    static qreal coarseSigma(qreal sigma, int level);
    // What one surface needs captured, all in backdrop coordinates.
    static QRectF wanted(const QRectF &target, const QRectF &bounds, qreal sigma);
    // The shared capture around `needed`: the current one's size when it still fits well, else a
    // size rounded up to the quantum; centred on `needed` and slid inside `bounds`.
    static Capture captureFor(const QRectF &needed, const QRectF &bounds, int level, const Capture &current);
    static Capture captureFor(const QRectF &needed, const QRectF &bounds, int level);

    explicit GlassBackdrop(QObject *parent = nullptr);
    ~GlassBackdrop() override;

    QQuickItem *target() const { return m_target; }
    void setTarget(QQuickItem *item);
    QQuickItem *backdrop() const { return m_backdrop; }
    void setBackdrop(QQuickItem *item);
    qreal sigma() const { return m_sigma; }
    void setSigma(qreal sigma);
    bool active() const { return m_active; }
    void setActive(bool active);

    QQuickItem *source() const { return m_source; }
    QRectF viewRect() const { return m_viewRect; }

    // What this surface needs captured now, in backdrop coordinates (empty when nothing).
    QRectF wantedNow() const;
    void updateView();

Q_SIGNALS:
    void inputsChanged();
    void viewChanged();

private:
    void rejoin();

    QPointer<QQuickItem> m_target;
    QPointer<QQuickItem> m_backdrop;
    QPointer<GlassBlurShare> m_share;
    QPointer<QQuickItem> m_source;
    qreal m_sigma = 0;
    bool m_active = true;
    QRectF m_viewRect;
};

// The blur of one backdrop, shared by the surfaces over it; made by the first, gone with the last.
// Its passes live in the window's content item, outside every backdrop.
class GlassBlurShare : public QObject
{
    Q_OBJECT

public:
    static GlassBlurShare *join(GlassBackdrop *user, QQuickItem *backdrop);
    void leave(GlassBackdrop *user);

    // The blurred result for one of the users' sigmas, or null.
    QQuickItem *output(qreal sigma) const;
    const GlassBackdrop::Capture &capture() const { return m_capture; }
    // Recomputes the capture from the users' rectangles and tells them; runs once per frame.
    void update();

    // How many shares exist: each is one capture and its passes.
    static int count();

private:
    using Key = QQuickItem *;
    explicit GlassBlurShare(QQuickItem *backdrop);
    ~GlassBlurShare() override;
    void watchWindow();
    void makeLayer();

    static QHash<Key, GlassBlurShare *> &registry();

    Key m_key;
    QPointer<QQuickItem> m_backdrop;
    QList<qreal> m_sigmas; // the users' sigmas, rounded to hundredths, ascending
    QList<QPointer<GlassBackdrop>> m_users;
    QPointer<QQuickWindow> m_window;
    QMetaObject::Connection m_frame;
    QPointer<QQuickItem> m_layer;
    GlassBackdrop::Capture m_capture;
};
