/*
 * Draws a video frame as a textured rectangle in the Qt Quick scene graph. setFrame() maps the
 * frame and hands pointers to its planes to the material's textures, or converts it to one picture
 * where its layout is not known or mapping fails. Nothing is uploaded then: the renderer calls
 * updateSampledImage() while preparing a draw, and the upload is queued from there. The frame
 * therefore stays mapped until the next setFrame() or the node's end. place() uses the orientation
 * setFrame() stored, so it must run afterwards, and again when the orientation changes.
 */
#include "videoframenode.h"

#include "videoframeshape.h"

#include <QSGMaterial>
#include <QSGMaterialShader>
#include <QSGTexture>
#include <QtGui/private/qrhi_p.h>

#include <array>

namespace {

using Layout = VideoLayout;

// One plane of a frame, uploaded to a texture when the renderer asks for it.
class PlaneTexture : public QSGTexture
{
public:
    PlaneTexture()
    {
        // A colour plane can have fewer samples than the luma plane, so linear filtering fills in
        // the pixels between them; clamping keeps the opposite edge from bleeding in.
        setFiltering(QSGTexture::Linear);
        setHorizontalWrapMode(QSGTexture::ClampToEdge);
        setVerticalWrapMode(QSGTexture::ClampToEdge);
    }
    ~PlaneTexture() override
    {
        if (m_texture)
            m_texture->deleteLater();
    }

    // `bits` must stay valid until the next frame's data comes.
    void setData(QRhiTexture::Format format, QSize size, const uchar *bits, int stride, int bytes)
    {
        m_format = format;
        m_size = size;
        m_bits = bits;
        m_stride = stride;
        m_bytes = bytes;
        m_pending = bits != nullptr;
    }

    qint64 comparisonKey() const override { return qint64(qintptr(this)); }
    QRhiTexture *rhiTexture() const override { return m_texture; }
    QSize textureSize() const override { return m_size; }
    bool hasAlphaChannel() const override { return m_format == QRhiTexture::BGRA8; }
    bool hasMipmaps() const override { return false; }

    void commitTextureOperations(QRhi *rhi, QRhiResourceUpdateBatch *updates) override
    {
        // The renderer can ask again for a redraw without a new frame; the texture then already
        // holds the picture and nothing is uploaded.
        if (!m_pending || m_size.isEmpty())
            return;
        m_pending = false;
        if (!m_texture || m_texture->pixelSize() != m_size || m_texture->format() != m_format) {
            if (m_texture)
                m_texture->deleteLater();
            m_texture = rhi->newTexture(m_format, m_size);
            if (!m_texture->create()) {
                delete m_texture;
                m_texture = nullptr;
                return;
            }
        }
        const int texel = m_format == QRhiTexture::R8 ? 1 : m_format == QRhiTexture::RG8 ? 2
                                                                                         : 4;
        // Bytes of real pixels in a row, which the stride may exceed: an RG8 plane 960 wide needs
        // 1920, and with a stride of 2048 the last 128 are padding, not pixels.
        const int row = m_size.width() * texel;
        QRhiTextureSubresourceUploadDescription plane;
        // fromRawData() copies nothing: the upload reads the mapped frame or m_converted directly,
        // which is why VideoFrameNode holds on to both.
        if (m_stride == row) {
            plane = QRhiTextureSubresourceUploadDescription(
                QByteArray::fromRawData(reinterpret_cast<const char *>(m_bits), row * m_size.height()));
        } else if (rhi->isFeatureSupported(QRhi::ImageDataStride)) {
            plane = QRhiTextureSubresourceUploadDescription(
                QByteArray::fromRawData(reinterpret_cast<const char *>(m_bits), m_bytes));
            plane.setDataStride(quint32(m_stride));
        } else {
            // Rows padded and no way to say so: copied out tight.
            QByteArray tight(qsizetype(row) * m_size.height(), Qt::Uninitialized);
            for (int y = 0; y < m_size.height(); ++y)
                memcpy(tight.data() + qsizetype(y) * row, m_bits + qsizetype(y) * m_stride, size_t(row));
            plane = QRhiTextureSubresourceUploadDescription(tight);
        }
        updates->uploadTexture(m_texture, QRhiTextureUploadEntry(0, 0, plane));
    }

private:
    QRhiTexture *m_texture = nullptr;
    QRhiTexture::Format m_format = QRhiTexture::R8;
    QSize m_size;
    const uchar *m_bits = nullptr;
    int m_stride = 0;
    int m_bytes = 0;
    bool m_pending = false;
};

class VideoShader : public QSGMaterialShader
{
public:
    explicit VideoShader(Layout layout)
    {
        const QString dir = QStringLiteral(":/qt/qml/Zelvane/Design/video/shaders/");
        setShaderFileName(VertexStage, dir + QStringLiteral("video.vert.qsb"));
        const char *fragment = layout == Layout::Planar ? "videoplanar.frag.qsb"
            : layout == Layout::SemiPlanar              ? "videosemiplanar.frag.qsb"
                                                        : "videopacked.frag.qsb";
        setShaderFileName(FragmentStage, dir + QLatin1String(fragment));
    }

    bool updateUniformData(RenderState &state, QSGMaterial *newMaterial, QSGMaterial *oldMaterial) override;
    void updateSampledImage(RenderState &state, int binding, QSGTexture **texture, QSGMaterial *newMaterial,
                            QSGMaterial *oldMaterial) override;
};

} // namespace

class VideoFrameMaterial : public QSGMaterial
{
public:
    explicit VideoFrameMaterial(Layout layout)
        : layout(layout)
    {
    }

    QSGMaterialType *type() const override
    {
        // The scene graph caches shaders by the address of the type, so each layout needs one of
        // its own; with a single type, planar frames could be drawn by the shader made for another
        // layout. The layout's value is the index and must stay below 3.
        static std::array<QSGMaterialType, 3> types;
        return &types[size_t(layout)];
    }
    QSGMaterialShader *createShader(QSGRendererInterface::RenderMode) const override
    {
        return new VideoShader(layout);
    }
    int compare(const QSGMaterial *other) const override
    {
        // Each video node has textures of its own: two nodes never share a draw.
        return this == other ? 0 : (this < other ? -1 : 1);
    }

    const Layout layout;
    QMatrix4x4 colour;
    std::array<PlaneTexture, 3> planes;
};

bool VideoShader::updateUniformData(RenderState &state, QSGMaterial *newMaterial, QSGMaterial *oldMaterial)
{
    auto *material = static_cast<VideoFrameMaterial *>(newMaterial);
    QByteArray *buffer = state.uniformData();
    // The uniform block in bytes: 0 to 63 the combined matrix, 64 to 127 the colour matrix, 128 to
    // 131 the opacity, 132 in all. The shaders must declare the same order.
    Q_ASSERT(buffer->size() >= 132);
    if (state.isMatrixDirty())
        memcpy(buffer->data(), state.combinedMatrix().constData(), 64);
    // Written every time, since the renderer's dirty flags cover the matrix and the opacity but
    // not a colour matrix changed by setFrame().
    memcpy(buffer->data() + 64, material->colour.constData(), 64);
    if (state.isOpacityDirty()) {
        const float opacity = state.opacity();
        memcpy(buffer->data() + 128, &opacity, 4);
    }
    Q_UNUSED(oldMaterial);
    return true;
}

void VideoShader::updateSampledImage(RenderState &state, int binding, QSGTexture **texture, QSGMaterial *newMaterial,
                                     QSGMaterial *)
{
    auto *material = static_cast<VideoFrameMaterial *>(newMaterial);
    // Samplers start at binding 1: bindings 1 to 3 become planes 0 to 2, and for any other the
    // texture is left as it was.
    const int plane = binding - 1;
    if (plane < 0 || plane >= int(material->planes.size()))
        return;
    PlaneTexture *planeTexture = &material->planes[size_t(plane)];
    planeTexture->commitTextureOperations(state.rhi(), state.resourceUpdateBatch());
    *texture = planeTexture;
}

VideoFrameNode::VideoFrameNode()
    : m_geometry(QSGGeometry::defaultAttributes_TexturedPoint2D(), 4)
{
    setGeometry(&m_geometry);
    // Only the material is owned, so setMaterial() deletes the one it replaces. The geometry is a
    // member of this node; with OwnsGeometry set as well, the base class would try to delete it.
    setFlag(OwnsMaterial);
}

VideoFrameNode::~VideoFrameNode()
{
    if (m_mapped.isMapped())
        m_mapped.unmap();
}

void VideoFrameNode::setFrame(const QVideoFrame &frame)
{
    // A successful map() needs its unmap(), and the assignment below drops the node's hold on the
    // old frame. From here until setData() the textures point at bytes that may be gone, so no
    // draw may come in between.
    if (m_mapped.isMapped())
        m_mapped.unmap();
    m_mapped = frame;
    m_converted = {};

    const QVideoFrameFormat format = frame.surfaceFormat();
    m_orientation = VideoOrientation::of(frame);
    const std::optional<VideoFrameShape> shape = videoFrameShape(frame.pixelFormat());
    const Layout layout = shape ? shape->layout : Layout::Packed;
    if (!m_material || m_material->layout != layout) {
        m_material = new VideoFrameMaterial(layout);
        setMaterial(m_material);
    }

    const QSize size = frame.size();
    if (shape && m_mapped.map(QVideoFrame::ReadOnly)) {
        m_material->colour = videoYuvToRgb(format, *shape);
        for (int i = 0; i < shape->planeCount; ++i) {
            const VideoPlane &source = shape->planes[size_t(i)];
            m_material->planes[size_t(i)].setData(source.channels == 1 ? QRhiTexture::R8 : QRhiTexture::RG8,
                                                  source.sizeIn(size), m_mapped.bits(source.framePlane),
                                                  m_mapped.bytesPerLine(source.framePlane),
                                                  m_mapped.mappedBytes(source.framePlane));
        }
    } else {
        m_mapped = {};
        // True when the format is known but map() failed: the material picked above expects
        // separate planes and has to give way to a packed one.
        if (m_material->layout != Layout::Packed) {
            m_material = new VideoFrameMaterial(Layout::Packed);
            setMaterial(m_material);
        }
        m_converted = frame.toImage();
        // On little-endian machines both formats lie in memory as blue, green, red, alpha, the
        // order BGRA8 expects; anything else is converted first.
        if (m_converted.format() != QImage::Format_ARGB32_Premultiplied && m_converted.format() != QImage::Format_RGB32)
            m_converted.convertTo(QImage::Format_ARGB32_Premultiplied);
        m_material->planes[0].setData(QRhiTexture::BGRA8, m_converted.size(), m_converted.constBits(),
                                      int(m_converted.bytesPerLine()), int(m_converted.sizeInBytes()));
        m_orientation = VideoOrientation::afterToImage(frame);
    }
    markDirty(DirtyMaterial);
}

void VideoFrameNode::place(const QRectF &target, const QRectF &source)
{
    // The rectangle's corners in the order of a triangle strip, each with the frame's point that
    // lands there.
    const QPointF corners[4][2] = {{target.topLeft(), source.topLeft()},
                                   {target.bottomLeft(), source.bottomLeft()},
                                   {target.topRight(), source.topRight()},
                                   {target.bottomRight(), source.bottomRight()}};
    QSGGeometry::TexturedPoint2D *vertices = m_geometry.vertexDataAsTexturedPoint2D();
    for (int i = 0; i < 4; ++i) {
        // The stored orientation takes effect here through the texture coordinates alone; the
        // vertex positions stay those of the target.
        const QPointF texture = m_orientation.framePoint(corners[i][1]);
        vertices[i].set(float(corners[i][0].x()), float(corners[i][0].y()), float(texture.x()), float(texture.y()));
    }
    markDirty(DirtyGeometry);
}
