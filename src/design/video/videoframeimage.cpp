#include "videoframeimage.h"

#include "videoframeshape.h"
#include "videoorientation.h"

#include <QTransform>
#include <QVideoFrame>

#include <libyuv/scale.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The colour matrix in 16.16 fixed point, each term looked up by its sample's value: three lookups and
// additions a channel instead of a matrix product a pixel. Same matrix as the shaders', rounded once.
// (libyuv's own converters keep their factors in 8 bits, which puts BT.709's blue 10 steps off in
// saturated colours: it only scales here.)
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

// The planes of a frame, as read or as scaled.
struct Planes
{
    const uint8_t *data[3] = {};
    int stride[3] = {};
    QSize size;
};

// Scaled planes, kept by the thread that makes pictures so that a frame reuses the last one's memory.
struct ScaledPlanes
{
    std::vector<uint8_t> bytes;

    Planes scale(const Planes &from, const VideoFrameShape &shape, QSize to)
    {
        Planes out;
        out.size = to;
        const bool semiPlanar = shape.layout == VideoLayout::SemiPlanar;
        const int planes = semiPlanar ? 2 : 3;
        qsizetype sizes[3] = {};
        for (int i = 0; i < planes; ++i) {
            const QSize plane = shape.planes[i].sizeIn(to);
            out.stride[i] = plane.width() * (semiPlanar && i == 1 ? 2 : 1);
            sizes[i] = qsizetype(out.stride[i]) * plane.height();
        }
        bytes.resize(size_t(sizes[0] + sizes[1] + sizes[2]));
        uint8_t *next = bytes.data();
        for (int i = 0; i < planes; ++i) {
            out.data[i] = next;
            next += sizes[i];
        }
        auto *y = const_cast<uint8_t *>(out.data[0]);
        auto *u = const_cast<uint8_t *>(out.data[1]);
        auto *v = const_cast<uint8_t *>(out.data[2]);
        const int w = from.size.width(), h = from.size.height();
        if (semiPlanar) {
            // NV21's plane holds V then U: the pairs scale the same either way.
            libyuv::NV12Scale(from.data[0], from.stride[0], from.data[1], from.stride[1], w, h, y, out.stride[0], u,
                              out.stride[1], to.width(), to.height(), libyuv::kFilterBilinear);
        } else if (shape.planes[1].heightDivisor == 2) {
            libyuv::I420Scale(from.data[0], from.stride[0], from.data[1], from.stride[1], from.data[2], from.stride[2],
                              w, h, y, out.stride[0], u, out.stride[1], v, out.stride[2], to.width(), to.height(),
                              libyuv::kFilterBilinear);
        } else {
            libyuv::I422Scale(from.data[0], from.stride[0], from.data[1], from.stride[1], from.data[2], from.stride[2],
                              w, h, y, out.stride[0], u, out.stride[1], v, out.stride[2], to.width(), to.height(),
                              libyuv::kFilterBilinear);
        }
        return out;
    }
};

void toRgb(const Planes &p, const VideoFrameShape &shape, const YuvTables &tables, QImage &image)
{
    const VideoPlane &first = shape.planes[1];
    const VideoPlane &second = shape.planes[2];
    const bool planar = shape.layout == VideoLayout::Planar;
    const int step = planar ? 1 : 2;
    const int width = p.size.width();
    const int divisor = first.widthDivisor;
    const auto pixel = [&](int l, int r, int g, int b) {
        return qRgb(YuvTables::channel(tables.r[0][l] + r), YuvTables::channel(tables.g[0][l] + g),
                    YuvTables::channel(tables.b[0][l] + b));
    };
    for (int y = 0; y < p.size.height(); ++y) {
        const uint8_t *yRow = p.data[0] + qsizetype(y) * p.stride[0];
        const uint8_t *uRow = p.data[1] + qsizetype(y / first.heightDivisor) * p.stride[1];
        const uint8_t *vRow = planar ? p.data[2] + qsizetype(y / second.heightDivisor) * p.stride[2] : uRow + 1;
        auto *out = reinterpret_cast<QRgb *>(image.scanLine(y));
        // The pixels that share one colour sample: two by two in 4:2:0 and 4:2:2, else one by one.
        int x = 0, c = 0;
        for (; x + divisor <= width; x += divisor, c += step) {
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
        if (x < width) {
            const int u = uRow[c], v = vRow[c];
            for (; x < width; ++x)
                out[x] = pixel(yRow[x], tables.r[1][u] + tables.r[2][v] + tables.offset[0],
                               tables.g[1][u] + tables.g[2][v] + tables.offset[1],
                               tables.b[1][u] + tables.b[2][v] + tables.offset[2]);
        }
    }
}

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

// The size to convert at: the frame's as stored, or smaller where it is shown smaller.
QSize madeSize(QSize frame, QSize shownAt, const VideoOrientation &o)
{
    if (shownAt.isEmpty())
        return frame;
    const QSize stored = o.rotation % 180 != 0 ? shownAt.transposed() : shownAt;
    // Two pixels at least, so that the colour planes keep a sample.
    const QSize wanted = stored.boundedTo(frame).expandedTo(QSize(2, 2));
    return wanted.width() < frame.width() || wanted.height() < frame.height() ? wanted : frame;
}

} // namespace

QImage videoFrameImage(const QVideoFrame &frame, QImage spare, QSize shownAt)
{
    const std::optional<VideoFrameShape> shape = videoFrameShape(frame.pixelFormat());
    if (!shape)
        return upright(frame.toImage(), VideoOrientation::afterToImage(frame));
    QVideoFrame mapped = frame;
    if (!mapped.map(QVideoFrame::ReadOnly))
        return {};
    const VideoOrientation orientation = VideoOrientation::of(frame);
    Planes planes;
    planes.size = frame.size();
    for (int i = 0; i < shape->planeCount; ++i) {
        const int plane = shape->planes[i].framePlane;
        planes.data[i] = mapped.bits(plane);
        planes.stride[i] = mapped.bytesPerLine(plane);
    }
    const QSize size = madeSize(planes.size, shownAt, orientation);
    thread_local ScaledPlanes scaled;
    if (size != planes.size)
        planes = scaled.scale(planes, *shape, size);
    QImage image = spare.size() == size && spare.format() == QImage::Format_RGB32 && spare.isDetached()
                       ? std::move(spare)
                       : QImage(size, QImage::Format_RGB32);
    toRgb(planes, *shape, YuvTables(videoYuvToRgb(frame.surfaceFormat(), *shape)), image);
    mapped.unmap();
    return upright(std::move(image), orientation);
}
