#pragma once

#include <QImage>

class QVideoFrame;

// A frame as a picture in colour and upright, for the software renderer: the YUV layouts the shaders
// read are converted here with the same colour matrix; every other one by Qt. `spare`, a picture no
// one else holds of the same size, is written over instead of a new one (no fresh pages each frame).
QImage videoFrameImage(const QVideoFrame &frame, QImage spare = {});
