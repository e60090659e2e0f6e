#include "videoframeimage.h"

#include "videoframeshape.h"
#include "videoorientation.h"

#include <QTransform>
#include <QVideoFrame>

#include <libyuv/scale.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// The colour matrix in fixed point. Per channel: the colour samples' part, (first·U + second·V + offset)
// in 13 fractional bits, brought to 6; luma's part, Y·luma in 6 fractional bits from a 14-bit factor;
// their sum in 16 bits, saturated (a sum out of range is out of 0..255 anyway). Rounded, one step at most
// from the matrix's own values. (libyuv's own converters keep their factors in 8 bits, which puts
// BT.709's blue 10 steps off in saturated colours: it only scales here.)
struct YuvFixed
{
    explicit YuvFixed(const QMatrix4x4 &m)
        // The matrices here weigh Y the same in every channel.
        : luma(uint16_t(std::lround(double(m(0, 0)) * 16384.0)))
    {
        for (int row = 0; row < 3; ++row) {
            first[row] = int16_t(std::lround(double(m(row, 1)) * 8192.0));
            second[row] = int16_t(std::lround(double(m(row, 2)) * 8192.0));
            // The constant term, and half a step so that the last shift rounds.
            offset[row] = int32_t(std::lround(double(m(row, 3)) * 255.0 * 8192.0)) + 4096;
        }
    }
    int chroma(int row, int u, int v) const
    {
        return std::clamp((u * first[row] + v * second[row] + offset[row]) >> 7, -32768, 32767);
    }
    int lumaPart(int y) const { return int((uint32_t(y) * 256u * luma) >> 16); }
    static int channel(int lumaPart, int chroma)
    {
        return std::clamp(std::clamp(lumaPart + chroma, -32768, 32767) >> 6, 0, 255);
    }

    uint16_t luma;
    int16_t first[3], second[3];
    int32_t offset[3];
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

#ifdef __SSE2__
// Eight pixels of a row that shares one colour sample between two, in the same arithmetic as
// YuvFixed's. `u` holds U and V in pairs when `paired` (semi-planar), else `u` and `v` are rows of their own.
void eightPixels(const uint8_t *y, const uint8_t *u, const uint8_t *v, bool paired, const YuvFixed &f, QRgb *out)
{
    const __m128i zero = _mm_setzero_si128();
    __m128i uv;
    if (paired) {
        uv = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(u));
    } else {
        int32_t us, vs;
        std::memcpy(&us, u, 4);
        std::memcpy(&vs, v, 4);
        uv = _mm_unpacklo_epi8(_mm_cvtsi32_si128(us), _mm_cvtsi32_si128(vs));
    }
    uv = _mm_unpacklo_epi8(uv, zero);
    // Y·256 in each 16-bit lane, times the 14-bit factor, keeps the high half: Y·luma in 6 bits.
    const __m128i luma = _mm_mulhi_epu16(_mm_unpacklo_epi8(zero, _mm_loadl_epi64(reinterpret_cast<const __m128i *>(y))),
                                         _mm_set1_epi16(int16_t(f.luma)));
    __m128i channels[3];
    for (int row = 0; row < 3; ++row) {
        const __m128i factors = _mm_set1_epi32(int32_t(uint16_t(f.first[row]) | uint32_t(uint16_t(f.second[row])) << 16));
        const __m128i chroma = _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(uv, factors), _mm_set1_epi32(f.offset[row])), 7);
        const __m128i packed = _mm_packs_epi32(chroma, chroma);
        const __m128i sum = _mm_adds_epi16(luma, _mm_unpacklo_epi16(packed, packed));
        const __m128i shifted = _mm_srai_epi16(sum, 6);
        channels[row] = _mm_packus_epi16(shifted, shifted);
    }
    // Memory order of RGB32 here: blue, green, red, alpha.
    const __m128i bg = _mm_unpacklo_epi8(channels[2], channels[1]);
    const __m128i ra = _mm_unpacklo_epi8(channels[0], _mm_set1_epi8(char(0xff)));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out), _mm_unpacklo_epi16(bg, ra));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 4), _mm_unpackhi_epi16(bg, ra));
}
#endif

void toRgb(const Planes &p, const VideoFrameShape &shape, const YuvFixed &f, QImage &image)
{
    const VideoPlane &first = shape.planes[1];
    const VideoPlane &second = shape.planes[2];
    const bool planar = shape.layout == VideoLayout::Planar;
    const int step = planar ? 1 : 2;
    const int width = p.size.width();
    const int divisor = first.widthDivisor;
    for (int y = 0; y < p.size.height(); ++y) {
        const uint8_t *yRow = p.data[0] + qsizetype(y) * p.stride[0];
        const uint8_t *uRow = p.data[1] + qsizetype(y / first.heightDivisor) * p.stride[1];
        const uint8_t *vRow = planar ? p.data[2] + qsizetype(y / second.heightDivisor) * p.stride[2] : uRow + 1;
        auto *out = reinterpret_cast<QRgb *>(image.scanLine(y));
        int x = 0;
#ifdef __SSE2__
        if (divisor == 2) {
            for (; x + 8 <= width; x += 8)
                eightPixels(yRow + x, uRow + x / 2 * step, vRow + x / 2, !planar, f, out + x);
        }
#endif
        // The pixels that share one colour sample (two by two in 4:2:0 and 4:2:2), and an odd last
        // column with a sample of its own.
        for (; x < width; ++x) {
            const int c = x / divisor * step;
            const int l = f.lumaPart(yRow[x]);
            out[x] = qRgb(YuvFixed::channel(l, f.chroma(0, uRow[c], vRow[c])),
                          YuvFixed::channel(l, f.chroma(1, uRow[c], vRow[c])),
                          YuvFixed::channel(l, f.chroma(2, uRow[c], vRow[c])));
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
    toRgb(planes, *shape, YuvFixed(videoYuvToRgb(frame.surfaceFormat(), *shape)), image);
    mapped.unmap();
    return upright(std::move(image), orientation);
}
