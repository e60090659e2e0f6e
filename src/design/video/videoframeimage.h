#pragma once

#include <QImage>

class QVideoFrame;

// A frame as a picture in colour and upright, for the software renderer: the YUV layouts the shaders
// read are converted here with the same colour matrix; every other one by Qt.
QImage videoFrameImage(const QVideoFrame &frame);
