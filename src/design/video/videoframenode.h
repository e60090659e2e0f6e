#pragma once

#include <QImage>
#include <QSGGeometryNode>
#include <QVideoFrame>

class VideoFrameMaterial;

// A video frame drawn by the scene graph's renderer (not the software one): the frame's planes are
// uploaded as textures of their own and a shader turns them into colour. Lives on the render thread.
class VideoFrameNode : public QSGGeometryNode
{
public:
    VideoFrameNode();
    ~VideoFrameNode() override;

    void setFrame(const QVideoFrame &frame);
    // `target` in item coordinates; `source` the part of the frame shown, 0..1 (a mirrored frame is
    // turned round here).
    void place(const QRectF &target, const QRectF &source);

private:
    QSGGeometry m_geometry;
    VideoFrameMaterial *m_material = nullptr;
    // The frame whose planes the textures upload from: mapped until the next one comes.
    QVideoFrame m_mapped;
    // What a frame of a layout the shaders do not read becomes.
    QImage m_converted;
    bool m_mirrored = false;
    bool m_bottomUp = false;
};
