/*
 * Loads one picture and paints it as the brush of a rounded box. A change of source or decode
 * width goes through request(), which drops the pending response, empties the picture and loads
 * again, at once or when the provider's response finishes; each result arrives through take(). The
 * radius, fill mode and square bottom only repaint, as they don't affect the decoded image.
 */
#include "zvroundedpicture.h"

#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QQmlEngine>
#include <QQuickAsyncImageProvider>
#include <QQuickImageProvider>
#include <QQuickTextureFactory>
#include <algorithm>
#include <functional>
#include <memory>

namespace {
// Image's fill modes, as QML gives them.
constexpr int stretch = 0;
constexpr int fit = 1;
} // namespace

ZvRoundedPicture::ZvRoundedPicture(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

ZvRoundedPicture::~ZvRoundedPicture()
{
    dropResponse();
}

template<typename T>
bool ZvRoundedPicture::assign(T &field, const T &value, void (ZvRoundedPicture::*changed)())
{
    // An equal value stops here, so setting a property again neither reloads nor repaints. The
    // field is written before the signal, so handlers read the new value.
    if (field == value)
        return false;
    field = value;
    Q_EMIT std::invoke(changed, this);
    return true;
}

void ZvRoundedPicture::setSource(const QUrl &source)
{
    if (assign(m_source, source, &ZvRoundedPicture::sourceChanged))
        request();
}

void ZvRoundedPicture::setDecodeWidth(int width)
{
    if (assign(m_decodeWidth, width, &ZvRoundedPicture::decodeWidthChanged))
        request();
}

void ZvRoundedPicture::setRadius(qreal radius)
{
    if (assign(m_radius, radius, &ZvRoundedPicture::radiusChanged))
        update();
}

void ZvRoundedPicture::setFillMode(int mode)
{
    if (assign(m_fillMode, mode, &ZvRoundedPicture::fillModeChanged))
        update();
}

void ZvRoundedPicture::setSquareBottom(bool square)
{
    if (assign(m_squareBottom, square, &ZvRoundedPicture::squareBottomChanged))
        update();
}

void ZvRoundedPicture::componentComplete()
{
    // The base call comes first because it marks the item complete, and request() does nothing
    // before that. Properties set during creation thus lead to one request with their final
    // values.
    QQuickPaintedItem::componentComplete();
    request();
}

void ZvRoundedPicture::dropResponse()
{
    if (!m_response)
        return;
    // Disconnected before the cancel, so a finish it raises can't reach this item. The response is
    // ours to delete, and deleteLater() spares one that is still in a call.
    m_response->disconnect(this);
    m_response->cancel();
    m_response->deleteLater();
    m_response = nullptr;
}

void ZvRoundedPicture::take(const QImage &image)
{
    // The signal tells only of a switch between having a picture and having none. As request()
    // empties the picture first, a reload reports false and then true.
    const bool wasLoaded = loaded();
    m_image = image;
    if (wasLoaded != loaded())
        Q_EMIT loadedChanged();
    update();
}

void ZvRoundedPicture::request()
{
    if (!isComponentComplete())
        return;
    dropResponse();
    // The old picture goes at once, so a source that fails or isn't supported leaves the item
    // empty rather than showing the previous one.
    take({});
    if (m_source.scheme() == QLatin1String("qrc") || m_source.isLocalFile()) {
        take(readLocal());
        return;
    }
    QQmlEngine *engine = qmlEngine(this);
    if (!engine || m_source.scheme() != QLatin1String("image"))
        return;
    // image://<provider>/<id>, the id as the Image item passes it (without the leading slash).
    const QString id = m_source.toString(QUrl::RemoveScheme | QUrl::RemoveAuthority).mid(1);
    // A height of 0 leaves that side open, so only the width limits the decoding; a width of 0
    // sets no limit either.
    const QSize requested(std::max(0, m_decodeWidth), 0);
    QQmlImageProviderBase *base = engine->imageProvider(m_source.host());
    if (auto *async = dynamic_cast<QQuickAsyncImageProvider *>(base)) {
        QQuickImageResponse *response = async->requestImageResponse(id, requested);
        m_response = response;
        connect(
            response, &QQuickImageResponse::finished, this, [this, response] {
                // A finish already queued is delivered even after the disconnect in
                // dropResponse(); the comparison throws away such a late answer to an earlier
                // request.
                if (response != m_response)
                    return;
                // Cleared before take(), whose loadedChanged may lead a handler to set a new
                // source: dropResponse() then finds nothing to cancel.
                m_response = nullptr;
                response->deleteLater();
                if (!response->errorString().isEmpty())
                    return;
                const std::unique_ptr<QQuickTextureFactory> factory(response->textureFactory());
                if (factory)
                    take(factory->image());
            },
            Qt::QueuedConnection);
    } else if (auto *plain = dynamic_cast<QQuickImageProvider *>(base);
               plain && plain->imageType() == QQmlImageProviderBase::Image) {
        QSize size;
        take(plain->requestImage(id, &size, requested));
    }
}

QImage ZvRoundedPicture::readLocal() const
{
    // QImageReader knows resources by a colon path: qrc:/a/b.png is read as :/a/b.png.
    const QString path = m_source.isLocalFile() ? m_source.toLocalFile() : QLatin1Char(':') + m_source.path();
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    // Only shrinks: 4000x3000 at a decode width of 200 is read as 200x150, and a narrower picture
    // keeps its size. The height is at least 1, so a very flat picture doesn't vanish.
    if (m_decodeWidth > 0 && full.width() > m_decodeWidth)
        reader.setScaledSize(QSize(m_decodeWidth, std::max(1, full.height() * m_decodeWidth / full.width())));
    return reader.read();
}

QRectF ZvRoundedPicture::placed(const QSizeF &picture, const QRectF &box, int fillMode)
{
    if (fillMode == stretch || picture.isEmpty())
        return box;
    const qreal sx = box.width() / picture.width();
    const qreal sy = box.height() / picture.height();
    // The smaller scale shows the whole picture, the larger one covers the box. For 200x100 in a
    // 100x100 box, fit takes 0.5 and gives 100x50 at (0, 25); crop takes 1 and gives 200x100 at
    // (-50, 0).
    const qreal scale = fillMode == fit ? std::min(sx, sy) : std::max(sx, sy);
    const QSizeF size = picture * scale;
    return QRectF(box.center() - QPointF(size.width() / 2, size.height() / 2), size);
}

void ZvRoundedPicture::paint(QPainter *painter)
{
    if (m_image.isNull())
        return;
    const QRectF box = boundingRect();
    const QRectF target = placed(m_image.size(), box, m_fillMode);
    QPainterPath rounded;
    // Square lower corners: the rounding reaches a radius below the box and is cut off there.
    rounded.addRoundedRect(box.adjusted(0, 0, 0, m_squareBottom ? m_radius : 0), m_radius, m_radius);
    QPainterPath picture;
    // An image brush repeats beyond its edges, so the shape is limited to the picture's own area;
    // otherwise fit would fill the empty bands with copies.
    picture.addRect(target.intersected(box));
    // The picture as the brush of the rounded box, so its corners are antialiased (a clip path is not).
    QBrush brush(m_image);
    QTransform transform;
    // Translate before scale means that image pixels are scaled first and then moved, so the
    // offset stays in item units.
    transform.translate(target.x(), target.y());
    transform.scale(target.width() / m_image.width(), target.height() / m_image.height());
    brush.setTransform(transform);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setPen(Qt::NoPen);
    painter->setBrush(brush);
    painter->drawPath(rounded.intersected(picture));
}
