#include "videoframeimage.h"

#include "videoframeshape.h"
#include "videoorientation.h"

#include <QTransform>
#include <QVideoFrame>

#include <algorithm>
#include <cmath>

namespace {

// The colour matrix in 16.16 fixed point, each term looked up by its sample's value: three lookups and
// additions a channel instead of a matrix product a pixel. Same matrix as the shaders', rounded once.
struct YuvTables
{
    explicit YuvTables(const QMatrix4x4 &m)
    {
        int *const tables[3][3] = {{r[0], r[1], r[2]}, {g[0], g[1], g[2]}, {b[0], b[1], b[2]}};
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 3; ++column)
                for (int value = 0; value < 256; ++value)
                    tables[row][column][value] = int(std::lround(double(m(row, column)) * value * 65536.0));
            // The constant term, and half a step so that the shift rounds.
            offset[row] = int(std::lround(double(m(row, 3)) * 255.0 * 65536.0)) + 32768;
        }
    }
    static int channel(int fixed) { return std::clamp(fixed >> 16, 0, 255); }

    int r[3][256], g[3][256], b[3][256];
    int offset[3];
};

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

QImage videoFrameImage(const QVideoFrame &frame, QImage spare)
{
    const std::optional<VideoFrameShape> shape = videoFrameShape(frame.pixelFormat());
    if (!shape)
        return upright(frame.toImage(), VideoOrientation::afterToImage(frame));
    QVideoFrame mapped = frame;
    if (!mapped.map(QVideoFrame::ReadOnly))
        return {};
    const QSize size = frame.size();
    QImage image = spare.size() == size && spare.format() == QImage::Format_RGB32 && spare.isDetached()
                       ? std::move(spare)
                       : QImage(size, QImage::Format_RGB32);
    const YuvTables tables(videoYuvToRgb(frame.surfaceFormat(), *shape));
    const VideoPlane &luma = shape->planes[0];
    const VideoPlane &first = shape->planes[1];
    const VideoPlane &second = shape->planes[2];
    const bool planar = shape->layout == VideoLayout::Planar;
    const int step = planar ? 1 : 2;
    for (int y = 0; y < size.height(); ++y) {
        const uchar *yRow = mapped.bits(luma.framePlane) + qsizetype(y) * mapped.bytesPerLine(luma.framePlane);
        const uchar *uRow = mapped.bits(first.framePlane)
                            + qsizetype(y / first.heightDivisor) * mapped.bytesPerLine(first.framePlane);
        const uchar *vRow = planar ? mapped.bits(second.framePlane)
                                         + qsizetype(y / second.heightDivisor) * mapped.bytesPerLine(second.framePlane)
                                   : uRow + 1;
        auto *out = reinterpret_cast<QRgb *>(image.scanLine(y));
        const int divisor = first.widthDivisor;
        const auto pixel = [&](int l, int r, int g, int b) {
            return qRgb(YuvTables::channel(tables.r[0][l] + r), YuvTables::channel(tables.g[0][l] + g),
                        YuvTables::channel(tables.b[0][l] + b));
        };
        // The pixels that share one colour sample: two by two in 4:2:0 and 4:2:2, else one by one.
        int x = 0, c = 0;
        for (; x + divisor <= size.width(); x += divisor, c += step) {
            const int u = uRow[c], v = vRow[c];
            const int r = tables.r[1][u] + tables.r[2][v] + tables.offset[0];
            const int g = tables.g[1][u] + tables.g[2][v] + tables.offset[1];
            const int b = tables.b[1][u] + tables.b[2][v] + tables.offset[2];
            if (divisor == 2) {
                out[x] = pixel(yRow[x], r, g, b);
                out[x + 1] = pixel(yRow[x + 1], r, g, b);
            } else {
                for (int i = x; i < x + divisor; ++i)
                    out[i] = pixel(yRow[i], r, g, b);
            }
        }
        // An odd last column has a colour sample of its own.
        if (x < size.width()) {
            const int u = uRow[c], v = vRow[c];
            for (; x < size.width(); ++x)
                out[x] = pixel(yRow[x], tables.r[1][u] + tables.r[2][v] + tables.offset[0],
                               tables.g[1][u] + tables.g[2][v] + tables.offset[1],
                               tables.b[1][u] + tables.b[2][v] + tables.offset[2]);
        }
    }
    mapped.unmap();
    return upright(std::move(image), VideoOrientation::of(frame));
}
