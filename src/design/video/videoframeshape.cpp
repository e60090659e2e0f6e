/*
 * Describes where each supported YUV format keeps its planes and builds the matrix that turns its
 * samples into RGB. The shape comes first, since the matrix needs it to know whether the chroma
 * samples arrive swapped. A format without a shape gives nullopt.
 */
#include "videoframeshape.h"

std::optional<VideoFrameShape> videoFrameShape(QVideoFrameFormat::PixelFormat format)
{
    using F = QVideoFrameFormat;
    const VideoPlane luma{0, 1, 1, 1};
    switch (format) {
    case F::Format_YUV420P:
        return VideoFrameShape{VideoLayout::Planar, {luma, {1, 1, 2, 2}, {2, 1, 2, 2}}, 3, false};
    case F::Format_YV12:
        // YV12 stores V before U. Naming plane 2 first restores the order Y, U, V, so the matrix
        // needs no swap.
        return VideoFrameShape{VideoLayout::Planar, {luma, {2, 1, 2, 2}, {1, 1, 2, 2}}, 3, false};
    case F::Format_YUV422P:
        return VideoFrameShape{VideoLayout::Planar, {luma, {1, 1, 2, 1}, {2, 1, 2, 1}}, 3, false};
    case F::Format_NV12:
        return VideoFrameShape{VideoLayout::SemiPlanar, {luma, {1, 2, 2, 2}, {}}, 2, false};
    case F::Format_NV21:
        return VideoFrameShape{VideoLayout::SemiPlanar, {luma, {1, 2, 2, 2}, {}}, 2, true};
    default:
        return std::nullopt;
    }
}

QMatrix4x4 videoYuvToRgb(const QVideoFrameFormat &format, const VideoFrameShape &shape)
{
    // Luma weights of red and blue.
    double kr = 0.2126;
    double kb = 0.0722;
    switch (format.colorSpace()) {
    case QVideoFrameFormat::ColorSpace_BT601:
        kr = 0.299;
        kb = 0.114;
        break;
    case QVideoFrameFormat::ColorSpace_BT2020:
        kr = 0.2627;
        kb = 0.0593;
        break;
    default:
        break;
    }
    // The three weights sum to 1; for BT.709 green gets 1 - 0.2126 - 0.0722 = 0.7152.
    const double kg = 1 - kr - kb;

    // First to Y in 0..1 and U, V in -0.5..0.5; video range leaves 16..235 (Y) and 16..240 (U, V).
    const bool full = format.colorRange() == QVideoFrameFormat::ColorRange_Full;
    const float ys = full ? 1.0f : 255.0f / 219.0f;
    const float cs = full ? 1.0f : 255.0f / 224.0f;
    // The offset is scaled too, because the matrix multiplies before it adds: a stored 16 gives 0
    // and 235 gives 219 / 219 = 1.
    const float yo = full ? 0.0f : -16.0f / 255.0f * ys;
    const float co = -128.0f / 255.0f * cs;
    const QMatrix4x4 normalise(ys, 0, 0, yo,
                               0, cs, 0, co,
                               0, 0, cs, co,
                               0, 0, 0, 1);
    const QMatrix4x4 toRgb(1, 0, float(2 * (1 - kr)), 0,
                           1, float(-2 * kb * (1 - kb) / kg), float(-2 * kr * (1 - kr) / kg), 0,
                           1, float(2 * (1 - kb)), 0, 0,
                           0, 0, 0, 1);
    // The right factor acts first, so samples are normalised before they are turned into colour.
    QMatrix4x4 m = toRgb * normalise;
    if (shape.swapsChroma) {
        // Columns 1 and 2 weigh the second and third sample, so exchanging them lets V arrive
        // first.
        const QVector4D u = m.column(1);
        m.setColumn(1, m.column(2));
        m.setColumn(2, u);
    }
    return m;
}
