#include "zvvideosurface.h"

#include "videoframeimage.h"
#include "videoframenode.h"
#include "videopicturemaker.h"
#include "videoorientation.h"

#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGRendererInterface>

#include <cmath>

namespace {

// The picture of a frame on the software renderer; the node owns each picture's texture.
struct SoftwareFrameNode : QSGNode
{
    explicit SoftwareFrameNode(QSGImageNode *image)
        : image(image)
    {
        image->setFiltering(QSGTexture::Linear);
        appendChildNode(image);
    }
    void show(QSGTexture *next)
    {
        image->setTexture(next);
        texture.reset(next);
    }
    void place(const QRectF &target, const QRectF &source)
    {
        const QSizeF size = texture->textureSize();
        image->setRect(target);
        image->setSourceRect(QRectF(source.x() * size.width(), source.y() * size.height(),
                                    source.width() * size.width(), source.height() * size.height()));
    }

    QSGImageNode *image;
    std::unique_ptr<QSGTexture> texture;
    // The picture shown and the one before it, written over by the next frame once its texture is gone.
    QImage shown, spare;
};

} // namespace

ZvVideoSurface::ZvVideoSurface(QQuickItem *parent)
    : QQuickItem(parent)
    , m_sink(new QVideoSink(this))
{
    setFlag(ItemHasContents);
    // From a player the frames come on this thread; from a capture session on its streaming thread
    // (queued here then).
    connect(m_sink, &QVideoSink::videoFrameChanged, this, &ZvVideoSurface::takeFrame);
}

ZvVideoSurface::~ZvVideoSurface() = default;

void ZvVideoSurface::setFillMode(FillMode mode)
{
    if (m_fillMode == mode)
        return;
    m_fillMode = mode;
    update();
    Q_EMIT fillModeChanged();
}

void ZvVideoSurface::takeFrame(const QVideoFrame &frame)
{
    m_frame = frame;
    m_frameChanged = true;
    if (!m_pictures && frame.isValid() && window() && window()->rendererInterface()
        && !QSGRendererInterface::isApiRhiBased(window()->rendererInterface()->graphicsApi())) {
        m_pictures = new VideoPictureMaker(this);
        connect(m_pictures, &VideoPictureMaker::pictureMade, this, &QQuickItem::update);
    }
    const QSize shown = frame.isValid() ? VideoOrientation::of(frame).shownSize(frame.size()) : m_frameSize;
    const bool resized = shown != m_frameSize;
    m_frameSize = shown;
    // A picture being made draws when it is there (a frame drawn now would show the last one again).
    if (m_pictures && frame.isValid())
        m_pictures->take(frame, shownPictureSize());
    else
        update();
    if (resized)
        Q_EMIT frameSizeChanged();
}

QSize ZvVideoSurface::shownPictureSize() const
{
    const Placement placement = place(QSizeF(m_frameSize), boundingRect(), m_fillMode);
    if (placement.source.isEmpty() || !window())
        return {};
    const qreal ratio = window()->effectiveDevicePixelRatio();
    return QSizeF(placement.target.width() / placement.source.width() * ratio,
                  placement.target.height() / placement.source.height() * ratio)
        .toSize();
}

void ZvVideoSurface::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        update();
}

ZvVideoSurface::Placement ZvVideoSurface::place(QSizeF frame, const QRectF &bounds, FillMode mode)
{
    const QRectF whole(0, 0, 1, 1);
    if (frame.isEmpty() || bounds.isEmpty() || mode == Stretch)
        return {bounds, whole};
    const QSizeF scaled = frame.scaled(bounds.size(), mode == PreserveAspectFit ? Qt::KeepAspectRatio : Qt::KeepAspectRatioByExpanding);
    if (mode == PreserveAspectFit) {
        QRectF target(QPointF(), scaled);
        target.moveCenter(bounds.center());
        return {target, whole};
    }
    // Cropped: the middle of the frame that fills the bounds.
    const double w = bounds.width() / scaled.width();
    const double h = bounds.height() / scaled.height();
    return {bounds, QRectF((1 - w) / 2, (1 - h) / 2, w, h)};
}

QSGNode *ZvVideoSurface::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    const bool changed = std::exchange(m_frameChanged, false);
    if (!m_frame.isValid() || width() <= 0 || height() <= 0 || !window()) {
        delete old;
        return nullptr;
    }
    const Placement placement = place(QSizeF(m_frameSize), boundingRect(), m_fillMode);

    if (!QSGRendererInterface::isApiRhiBased(window()->rendererInterface()->graphicsApi())) {
        // The software renderer: the frame as a picture.
        auto *node = static_cast<SoftwareFrameNode *>(old);
        if (!node)
            node = new SoftwareFrameNode(window()->createImageNode());
        if (m_pictures) {
            // The newest picture made, and the one before until then (nothing before the first).
            if (m_pictures->hasNewPicture()) {
                QImage picture = m_pictures->takePicture();
                node->show(window()->createTextureFromImage(picture));
                m_pictures->giveBack(std::exchange(node->shown, std::move(picture)));
            }
            if (!node->texture) {
                delete node;
                return nullptr;
            }
        } else if (changed || !node->texture) {
            QImage picture = videoFrameImage(m_frame, std::exchange(node->spare, {}), shownPictureSize());
            if (picture.isNull()) {
                delete node;
                return nullptr;
            }
            node->show(window()->createTextureFromImage(picture));
            node->spare = std::exchange(node->shown, std::move(picture));
        }
        // On whole device pixels: a picture made at the size it is shown is then drawn as it is, not
        // scaled again.
        const qreal ratio = window()->effectiveDevicePixelRatio();
        const auto snap = [ratio](qreal v) { return std::round(v * ratio) / ratio; };
        const QRectF &t = placement.target;
        node->place(QRectF(QPointF(snap(t.left()), snap(t.top())), QPointF(snap(t.right()), snap(t.bottom()))),
                    placement.source);
        return node;
    }

    auto *node = static_cast<VideoFrameNode *>(old);
    if (!node) {
        node = new VideoFrameNode;
        node->setFrame(m_frame);
    } else if (changed) {
        node->setFrame(m_frame);
    }
    node->place(placement.target, placement.source);
    return node;
}
