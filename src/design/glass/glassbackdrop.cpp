/*
 * Gives glass surfaces a blurred picture of what lies behind them, with one blur shared by all
 * surfaces on the same backdrop. Each GlassBackdrop joins the GlassBlurShare for its backdrop and
 * leaves it when inactive or incomplete. Once per frame the share unites the areas its users need,
 * picks a shrink level and passes changes to a QML layer that does the drawing. The users then
 * fetch the output for their own sigma and the captured area in their own coordinates. A share
 * lives as long as it has users and its backdrop exists.
 */
#include "glassbackdrop.h"

#include "core/diag/zvlog.h"

#include <QQmlComponent>
#include <QQuickWindow>
#include <algorithm>
#include <cmath>

namespace {
constexpr qreal eps = 1e-3;

// Allows for rounding noise from coordinate mapping, which would otherwise count as a change in
// every frame.
bool nearlyEqual(const QRectF &a, const QRectF &b)
{
    return std::abs(a.x() - b.x()) < eps && std::abs(a.y() - b.y()) < eps && std::abs(a.width() - b.width()) < eps
        && std::abs(a.height() - b.height()) < eps;
}

// Along one axis: keep the current length while it still fits (and is not far too long), else round
// the needed length up to the quantum; never longer than the bounds; centred on what is needed and
// slid inside the bounds.
void span(qreal start, qreal length, qreal boundsStart, qreal boundsLength, qreal current, qreal *outStart,
          qreal *outLength)
{
    const qreal quantum = GlassBackdrop::sizeQuantum;
    qreal size = current;
    // Keeping the size avoids a new one at each small move. A need of 2.3 quanta gives 3, which is
    // then kept until the need rises above 3 or drops below 1.
    if (size < length || size > length + 2 * quantum)
        size = std::ceil(length / quantum) * quantum;
    // Also keeps the clamp below valid, since its upper limit cannot then fall under its lower
    // one.
    size = std::min(size, boundsLength);
    const qreal centre = start + length / 2;
    *outStart = std::clamp(centre - size / 2, boundsStart, boundsStart + boundsLength - size);
    *outLength = size;
}
} // namespace

// Builds one side of a symmetric blur as a centre and eight pairs of neighbouring pixels. Each
// pair is read as one sample placed between its two pixels, relying on linear filtering to mix
// them. A sigma near zero returns the kernel as it was default-constructed.
GlassKernel GlassKernel::gaussian(qreal sigma)
{
    GlassKernel k;
    sigma = std::min(sigma, maximumSigma);
    if (sigma < 0.01)
        return k;
    const int reach = int(std::ceil(3 * sigma));
    auto g = [&](int i) { return i <= reach ? std::exp(-0.5 * i * i / (sigma * sigma)) : 0.0; };
    double total = g(0);
    double offsets[8] = {}, weights[8] = {};
    for (int pair = 0; pair < 8; ++pair) {
        const int i = 2 * pair + 1;
        const double a = g(i), b = g(i + 1), w = a + b;
        // The sample sits nearer the heavier pixel: for sigma 2 the first pair weighs 0.88 and
        // 0.61, giving an offset of about 1.41. Beyond the reach both weights are 0, and the plain
        // index avoids dividing by zero.
        offsets[pair] = w > 0 ? i + b / w : i;
        weights[pair] = w;
        // Counted twice because each pair is used on both sides of the centre; dividing by the
        // total then keeps brightness unchanged.
        total += 2 * w;
    }
    k.centre = g(0) / total;
    k.offsetsA = QVector4D(offsets[0], offsets[1], offsets[2], offsets[3]);
    k.offsetsB = QVector4D(offsets[4], offsets[5], offsets[6], offsets[7]);
    k.weightsA = QVector4D(weights[0], weights[1], weights[2], weights[3]) / total;
    k.weightsB = QVector4D(weights[4], weights[5], weights[6], weights[7]) / total;
    return k;
}

// Stronger blurs tolerate a smaller picture: sigma 3 gives 1, 5 gives 2, and 8 or more gives 4,
// the largest level.
int GlassBackdrop::levelFor(qreal sigma)
{
    int level = 1;
    while (level < 4 && sigma >= 4 * level)
        level *= 2;
    return level;
}

// The target is widened because a blur also reads pixels around it, then cut to the backdrop,
// outside which there is nothing to capture.
QRectF GlassBackdrop::wanted(const QRectF &target, const QRectF &bounds, qreal sigma)
{
    if (target.isEmpty() || bounds.isEmpty() || sigma <= 0)
        return {};
    const qreal r = reach(sigma);
    return target.adjusted(-r, -r, r, r).intersected(bounds);
}

// Finds what the second stage still has to blur, in shrunken pixels. Variances of successive blurs
// add, so the first stage's share is subtracted as squares: sigma 28 at level 4 leaves sqrt(784 -
// 16) = 27.7, or about 6.9 after dividing by 4.
qreal GlassBackdrop::coarseSigma(qreal sigma, int level)
{
    const qreal first = level > 1 ? level : 0;
    const qreal rest = std::sqrt(std::max(0.0, sigma * sigma - first * first));
    return std::min(GlassKernel::maximumSigma, rest / level);
}

GlassBackdrop::Capture GlassBackdrop::captureFor(const QRectF &needed, const QRectF &bounds, int level,
                                                 const Capture &current)
{
    Capture c;
    if (needed.isEmpty() || bounds.isEmpty() || level < 1)
        return c;
    c.level = level;
    c.step = stepFor(level);
    // The old size is worth keeping only at the same level; otherwise a current length of 0 makes
    // span() choose afresh.
    const bool reuse = !current.isEmpty() && current.level == c.level;
    qreal x, y, w, h;
    span(needed.x(), needed.width(), bounds.x(), bounds.width(), reuse ? current.rect.width() : 0, &x, &w);
    span(needed.y(), needed.height(), bounds.y(), bounds.height(), reuse ? current.rect.height() : 0, &y, &h);
    c.rect = QRectF(x, y, w, h);
    // Rounded up so that the edge is covered, with eps taken off first so that 100.0004 does not
    // become 101. At least one pixel remains on each side.
    c.blurSize = QSize(std::max(1, int(std::ceil(w / c.level - eps))), std::max(1, int(std::ceil(h / c.level - eps))));
    // Derived from the rounded blur size rather than from the rectangle, so both pictures keep an
    // exact ratio.
    c.size = c.blurSize * (c.level / c.step);
    return c;
}

GlassBackdrop::Capture GlassBackdrop::captureFor(const QRectF &needed, const QRectF &bounds, int level)
{
    return captureFor(needed, bounds, level, Capture());
}

GlassBackdrop::GlassBackdrop(QObject *parent)
    : QObject(parent)
{
}

GlassBackdrop::~GlassBackdrop()
{
    if (m_share)
        m_share->leave(this);
}

void GlassBackdrop::setTarget(QQuickItem *item)
{
    if (item == m_target)
        return;
    // The old item would otherwise keep triggering rejoin() through its window changes.
    if (m_target)
        disconnect(m_target, nullptr, this, nullptr);
    m_target = item;
    // A surface that moves into a window (or out of one) joins or leaves.
    if (item)
        connect(item, &QQuickItem::windowChanged, this, &GlassBackdrop::rejoin);
    rejoin();
    Q_EMIT inputsChanged();
}

void GlassBackdrop::setBackdrop(QQuickItem *item)
{
    if (item == m_backdrop)
        return;
    m_backdrop = item;
    rejoin();
    Q_EMIT inputsChanged();
}

void GlassBackdrop::setSigma(qreal sigma)
{
    // Zero is allowed and means no blur: rejoin() then leaves the share.
    sigma = std::clamp(sigma, 0.0, maximumSigma);
    if (qFuzzyCompare(sigma, m_sigma))
        return;
    m_sigma = sigma;
    rejoin();
    Q_EMIT inputsChanged();
}

void GlassBackdrop::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    rejoin();
    Q_EMIT inputsChanged();
}

// Matches membership to the current inputs and is called by every setter. The new share is joined
// before the old one is left, and an unchanged share is not left at all, because its last user
// leaving would delete it. Both branches end by refreshing this object's view.
void GlassBackdrop::rejoin()
{
    const bool wanted = m_active && m_target && m_backdrop && m_target->window() && m_sigma > 0;
    GlassBlurShare *next = wanted ? GlassBlurShare::join(this, m_backdrop) : nullptr;
    if (m_share && m_share != next)
        m_share->leave(this);
    m_share = next;
    if (m_share)
        m_share->update();
    else
        updateView();
}

// Works in the backdrop's coordinates, so that the needs of several surfaces can be united.
QRectF GlassBackdrop::wantedNow() const
{
    if (!m_target || !m_backdrop)
        return {};
    const QRectF target = m_target->mapRectToItem(m_backdrop, QRectF(0, 0, m_target->width(), m_target->height()));
    return wanted(target, QRectF(0, 0, m_backdrop->width(), m_backdrop->height()), m_sigma);
}

void GlassBackdrop::updateView()
{
    QQuickItem *source = m_share && m_backdrop ? m_share->output(m_sigma) : nullptr;
    QRectF view;
    if (source && m_target && !m_share->capture().isEmpty())
        view = m_target->mapRectFromItem(m_backdrop, m_share->capture().rect);
    // This runs every frame, so the signal is sent only when the source or the rectangle really
    // changed.
    if (source == m_source && nearlyEqual(view, m_viewRect))
        return;
    m_source = source;
    m_viewRect = view;
    Q_EMIT viewChanged();
}

// --- the shared blur ---

QHash<GlassBlurShare::Key, GlassBlurShare *> &GlassBlurShare::registry()
{
    static QHash<Key, GlassBlurShare *> shares;
    return shares;
}

int GlassBlurShare::count()
{
    return int(registry().size());
}

// Finds or creates the one share for a backdrop. Joining twice is harmless, as a user is listed
// only once; rejoin() depends on that.
GlassBlurShare *GlassBlurShare::join(GlassBackdrop *user, QQuickItem *backdrop)
{
    const Key key = backdrop;
    GlassBlurShare *share = registry().value(key);
    if (!share) {
        share = new GlassBlurShare(backdrop);
        share->m_key = key;
        registry().insert(key, share);
    }
    if (!share->m_users.contains(user))
        share->m_users << user;
    return share;
}

// May delete the share, so callers must not use it afterwards. Cleared entries are dropped too, or
// they would keep an unused share alive.
void GlassBlurShare::leave(GlassBackdrop *user)
{
    m_users.removeAll(user);
    m_users.removeAll(nullptr);
    if (m_users.isEmpty())
        delete this;
}

GlassBlurShare::GlassBlurShare(QQuickItem *backdrop)
    : m_backdrop(backdrop)
{
    connect(backdrop, &QQuickItem::windowChanged, this, &GlassBlurShare::watchWindow);
    // A backdrop that goes takes its blur with it; the users see no source any more.
    connect(backdrop, &QObject::destroyed, this, [this] {
        // Copied because the list is emptied before the users are told. The registry entry goes
        // first, so a later backdrop at the same address cannot find this share, and deletion is
        // deferred because the share's own handler is still running.
        const auto users = m_users;
        registry().remove(m_key);
        m_users.clear();
        delete m_layer;
        for (const auto &user : users) {
            if (user)
                user->updateView();
        }
        deleteLater();
    });
    watchWindow();
}

GlassBlurShare::~GlassBlurShare()
{
    // The key may already be gone or belong to a newer share, which must stay registered.
    if (registry().value(m_key) == this)
        registry().remove(m_key);
    delete m_layer;
}

namespace {
// Rounds to hundredths, so 12.344 and 12.341 share one blur. update() and output() must both use
// it, or the layer would be asked for a sigma it was not given.
qreal sigmaKey(qreal sigma)
{
    return qRound(sigma * 100) / 100.0;
}
} // namespace

QQuickItem *GlassBlurShare::output(qreal sigma) const
{
    if (!m_layer)
        return nullptr;
    QVariant item;
    QMetaObject::invokeMethod(m_layer, "outputFor", Q_RETURN_ARG(QVariant, item), Q_ARG(QVariant, sigmaKey(sigma)));
    return item.value<QQuickItem *>();
}

// Surfaces move with whatever moves their ancestors (a list scrolling, a sheet sliding): rather than
// follow every ancestor, look once per frame, after animations and before the scene is synchronised.
void GlassBlurShare::watchWindow()
{
    QQuickWindow *window = m_backdrop ? m_backdrop->window() : nullptr;
    // With no layer the work is repeated even for the same window, giving a failed creation
    // another chance.
    if (window == m_window && m_layer)
        return;
    // Drops the old window's frame signal, so a backdrop that moved is not updated by two windows.
    disconnect(m_frame);
    m_window = window;
    delete m_layer;
    if (window) {
        m_frame = connect(window, &QQuickWindow::afterAnimating, this, &GlassBlurShare::update);
        makeLayer();
    }
    update();
}

// Creates the QML item that draws the blur. If there is no engine or the component fails, the
// share stays without a layer and output() returns null.
void GlassBlurShare::makeLayer()
{
    QQmlEngine *engine = qmlEngine(m_backdrop);
    if (!engine)
        return;
    QQmlComponent component(engine, QUrl(QStringLiteral("qrc:/qt/qml/Zelvane/Design/glass/GlassBlurLayer.qml")));
    QObject *made = component.createWithInitialProperties({{QStringLiteral("backdrop"), QVariant::fromValue(m_backdrop.data())}});
    auto *layer = qobject_cast<QQuickItem *>(made);
    if (!layer) {
        qCWarning(lcDesign, "GlassBlurShare: %s", qPrintable(component.errorString()));
        delete made;
        return;
    }
    // The item is deleted from C++, so the QML engine must not collect it as well.
    QQmlEngine::setObjectOwnership(layer, QQmlEngine::CppOwnership);
    layer->setParentItem(m_window->contentItem());
    m_layer = layer;
    // The next update hands the new layer everything.
    m_capture = {};
    m_sigmas.clear();
}

void GlassBlurShare::update()
{
    QRectF needed;
    QList<qreal> sigmas;
    for (const auto &user : std::as_const(m_users)) {
        if (!user)
            continue;
        // Users with nothing visible add an empty rectangle, which leaves the union as it is.
        needed = needed.united(user->wantedNow());
        const qreal key = sigmaKey(user->sigma());
        if (!sigmas.contains(key))
            sigmas << key;
    }
    // Sorting puts the lightest sigma first and makes the comparison with m_sigmas independent of
    // the order in which users joined.
    std::sort(sigmas.begin(), sigmas.end());
    // The first stage serves every sigma, so it shrinks only as far as the lightest allows.
    const int level = sigmas.isEmpty() ? 1 : GlassBackdrop::levelFor(sigmas.constFirst());
    const QRectF bounds = m_backdrop ? QRectF(0, 0, m_backdrop->width(), m_backdrop->height()) : QRectF();
    const GlassBackdrop::Capture next = GlassBackdrop::captureFor(needed, bounds, level, m_capture);

    if (m_layer) {
        // Kernels depend only on level and sigmas, so scrolling alone does not rebuild them.
        if (next.level != m_capture.level || sigmas != m_sigmas) {
            m_layer->setProperty("prefilter", QVariant::fromValue(GlassKernel::gaussian(GlassBackdrop::prefilterSigma(level))));
            QVariantList branches;
            for (qreal sigma : std::as_const(sigmas)) {
                branches << QVariantMap{{QStringLiteral("sigma"), sigma},
                                        {QStringLiteral("kernel"),
                                         QVariant::fromValue(GlassKernel::gaussian(GlassBackdrop::coarseSigma(sigma, level)))}};
            }
            m_layer->setProperty("branches", branches);
        }
        if (!(next.size == m_capture.size && next.blurSize == m_capture.blurSize && nearlyEqual(next.rect, m_capture.rect))) {
            m_layer->setProperty("captureRect", next.rect);
            m_layer->setProperty("captureSize", next.size);
            m_layer->setProperty("blurSize", next.blurSize);
        }
    }
    // Stored before the users are refreshed, because updateView() reads the capture from here.
    m_capture = next;
    m_sigmas = sigmas;
    for (const auto &user : std::as_const(m_users)) {
        if (user)
            user->updateView();
    }
}
