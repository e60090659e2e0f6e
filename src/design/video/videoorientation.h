#pragma once

#include <QPointF>
#include <QSize>

class QVideoFrame;

// How a frame is turned to be shown upright: rotated clockwise by `rotation` degrees (0, 90, 180,
// 270), then mirrored left to right as shown (the order Qt's own conversion keeps). `bottomUp`: its
// rows are stored last row first. A phone's video says its rotation; a front camera's frames come
// mirrored.
struct VideoOrientation
{
    int rotation = 0;
    bool mirrored = false;
    bool bottomUp = false;

    // What the frame asks for (the frame's mirroring and its format's, its rotation, its rows' order).
    static VideoOrientation of(const QVideoFrame &frame);
    // What is left to do for the picture QVideoFrame::toImage() makes of it: Qt already turns that
    // picture by the frame's rotation and mirroring and the rows' order, but not by the format's mirroring.
    static VideoOrientation afterToImage(const QVideoFrame &frame);

    bool turnsSideways() const { return rotation == 90 || rotation == 270; }
    // The size of the frame as shown.
    QSize shownSize(QSize frameSize) const { return turnsSideways() ? frameSize.transposed() : frameSize; }
    // The point of the stored frame (0..1 across its rows and down them) that lands on `shown` (0..1
    // across and down the picture as shown).
    QPointF framePoint(QPointF shown) const;

    bool operator==(const VideoOrientation &) const = default;
};
