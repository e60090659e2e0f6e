#pragma once

#include <QImage>
#include <QSGGeometryNode>
#include <QVideoFrame>

#include "videoorientation.h"

class VideoFrameMaterial;

// A video frame drawn by the scene graph's renderer (not the software one): the frame's planes are
// uploaded as textures of their own and a shader turns them into colour. Lives on the render thread.
class VideoFrameNode : public QSGGeometryNode
{
public:
    VideoFrameNode();
    ~VideoFrameNode() override;

    void setFrame(const QVideoFrame &frame);
    // `target` in item coordinates; `source` the part of the picture shown, 0..1 across and down it
    // as it is shown (the frame is turned upright here: rotated, mirrored, its rows' order).
    void place(const QRectF &target, const QRectF &source);

private:
    QSGGeometry m_geometry;
    VideoFrameMaterial *m_material = nullptr;
    // The frame whose planes the textures upload from: mapped until the next one comes.
    QVideoFrame m_mapped;
    // What a frame of a layout the shaders do not read becomes.
    QImage m_converted;
    VideoOrientation m_orientation;
};
