#pragma once

#include <QMatrix4x4>
#include <QSize>
#include <QVideoFrameFormat>

#include <array>
#include <optional>

// How a YUV frame's planes are laid out, for the formats the video surface reads as they come
// (every other one is converted to a picture by Qt first).
enum class VideoLayout {
    Planar, // Y, U, V in three planes of one channel each
    SemiPlanar, // Y; U and V interleaved in a second plane
    Packed, // a picture in colour
};

struct VideoPlane
{
    int framePlane = 0;
    int channels = 1;
    // The plane's size as a divisor of the frame's (rounded up).
    int widthDivisor = 1;
    int heightDivisor = 1;

    QSize sizeIn(QSize frame) const
    {
        return {(frame.width() + widthDivisor - 1) / widthDivisor, (frame.height() + heightDivisor - 1) / heightDivisor};
    }
};

struct VideoFrameShape
{
    VideoLayout layout = VideoLayout::Packed;
    // In the order Y, U, V (or Y, UV).
    std::array<VideoPlane, 3> planes{};
    int planeCount = 0;
    // The second plane holds V then U.
    bool swapsChroma = false;
};

std::optional<VideoFrameShape> videoFrameShape(QVideoFrameFormat::PixelFormat format);

// The matrix that turns a sample (Y, U, V, 1) of a frame of `format`, each 0..1 as stored (U and V
// as the shape stores them), into opaque RGBA. An unknown space is taken for BT.709 and an unknown
// range for video range, as streams are encoded.
QMatrix4x4 videoYuvToRgb(const QVideoFrameFormat &format, const VideoFrameShape &shape);
