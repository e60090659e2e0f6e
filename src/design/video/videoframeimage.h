#pragma once

#include <QImage>
#include <QSize>

class QVideoFrame;

// A frame as a picture in colour and upright, for the software renderer: the YUV layouts the shaders
// read are converted here with the same colour matrix (scaled first by libyuv where asked); every other
// one by Qt. `shownAt`, the size in pixels the whole frame
// is drawn at once upright, makes a smaller frame's worth of work where the frame is shown smaller than
// it is: the picture comes out at that size (never larger than the frame), so nothing scales it again
// when it is drawn. `spare`, a picture no one else holds of the size made, is written over instead of a
// new one (no fresh pages each frame).
QImage videoFrameImage(const QVideoFrame &frame, QImage spare = {}, QSize shownAt = {});
