#include "videoframeimage.h"

#include "videoframeshape.h"
#include "videoorientation.h"

#include <QTransform>
#include <QVideoFrame>

#include <algorithm>

namespace {

QImage upright(QImage image, const VideoOrientation &o)
{
    if (o.bottomUp)
        image.mirror(false, true);
    if (o.rotation != 0)
        image = image.transformed(QTransform().rotate(o.rotation));
    if (o.mirrored)
        image.mirror(true, false);
    return image;
}

} // namespace

QImage videoFrameImage(const QVideoFrame &frame)
{
    const std::optional<VideoFrameShape> shape = videoFrameShape(frame.pixelFormat());
    if (!shape)
        return upright(frame.toImage(), VideoOrientation::afterToImage(frame));
    QVideoFrame mapped = frame;
    if (!mapped.map(QVideoFrame::ReadOnly))
        return {};
    const QSize size = frame.size();
    QImage image(size, QImage::Format_RGB32);
    const QMatrix4x4 m = videoYuvToRgb(frame.surfaceFormat(), *shape);
    const VideoPlane &luma = shape->planes[0];
    const VideoPlane &first = shape->planes[1];
    const VideoPlane &second = shape->planes[2];
    const bool planar = shape->layout == VideoLayout::Planar;
    const auto channel = [](float v) { return std::clamp(int(v * 255.0f + 0.5f), 0, 255); };
    for (int y = 0; y < size.height(); ++y) {
        const uchar *yRow = mapped.bits(luma.framePlane) + qsizetype(y) * mapped.bytesPerLine(luma.framePlane);
        const uchar *uRow = mapped.bits(first.framePlane)
                            + qsizetype(y / first.heightDivisor) * mapped.bytesPerLine(first.framePlane);
        const uchar *vRow = planar ? mapped.bits(second.framePlane)
                                         + qsizetype(y / second.heightDivisor) * mapped.bytesPerLine(second.framePlane)
                                   : uRow + 1;
        const int step = planar ? 1 : 2;
        auto *out = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const int c = (x / first.widthDivisor) * step;
            const QVector4D rgb = m.map(QVector4D(yRow[x] / 255.0f, uRow[c] / 255.0f, vRow[c] / 255.0f, 1.0f));
            out[x] = qRgb(channel(rgb.x()), channel(rgb.y()), channel(rgb.z()));
        }
    }
    mapped.unmap();
    return upright(std::move(image), VideoOrientation::of(frame));
}
