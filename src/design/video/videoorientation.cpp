/*
 * Reads from a frame how it must be turned, and maps a point of the upright picture back to the
 * stored frame by undoing those steps in reverse: mirroring, rotation, then row order.
 */
#include "videoorientation.h"

#include <QVideoFrame>

VideoOrientation VideoOrientation::of(const QVideoFrame &frame)
{
    const QVideoFrameFormat format = frame.surfaceFormat();
    VideoOrientation o;
    o.rotation = int(frame.rotationAngle()) % 360;
    // Two mirrorings cancel out, so only differing flags leave one to do.
    o.mirrored = frame.mirrored() != format.isMirrored();
    o.bottomUp = format.scanLineDirection() == QVideoFrameFormat::BottomToTop;
    return o;
}

VideoOrientation VideoOrientation::afterToImage(const QVideoFrame &frame)
{
    VideoOrientation o;
    o.mirrored = frame.surfaceFormat().isMirrored();
    return o;
}

QPointF VideoOrientation::framePoint(QPointF shown) const
{
    const double u = mirrored ? 1 - shown.x() : shown.x();
    const double v = shown.y();
    // Undo the rotation: a clockwise turn by 90 degrees shows the frame's point (x, y) at (1 - y, x).
    QPointF p;
    switch (rotation) {
    case 90:
        p = {v, 1 - u};
        break;
    case 180:
        p = {1 - u, 1 - v};
        break;
    case 270:
        p = {1 - v, u};
        break;
    default:
        p = {u, v};
    }
    // With rotation 90, shown (0, 0) gives (0, 1), and flipped rows make it (0, 0).
    if (bottomUp)
        p.setY(1 - p.y());
    return p;
}
