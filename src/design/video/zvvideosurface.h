#pragma once

#include <QQuickItem>
#include <QVideoFrame>
#include <QtQml/qqmlregistration.h>

#include <QVideoSink>

// Shows the frames handed to its sink (`videoSink()`, which a player or capture session draws
// into), drawn by the window's own renderer. Unlike Qt's VideoOutput it brings nothing of the media
// stack into the window: no GL display or context of GStreamer's joins the window's, no thread of
// theirs touches its display connection. (A VideoOutput in a GL window has GStreamer set up its GL
// display and context there: two threads on the window's X connection and a few hundred ms on the
// GUI thread, and the window's render thread could hang beside them.) The story camera's preview is
// one of these too.
class VideoPictureMaker;

class ZvVideoSurface : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(FillMode fillMode READ fillMode WRITE setFillMode NOTIFY fillModeChanged)
    // The size of the last frame as shown, turned upright (empty before the first).
    Q_PROPERTY(QSize frameSize READ frameSize NOTIFY frameSizeChanged)

public:
    enum FillMode {
        Stretch,
        PreserveAspectFit,
        PreserveAspectCrop
    };
    Q_ENUM(FillMode)

    explicit ZvVideoSurface(QQuickItem *parent = nullptr);
    ~ZvVideoSurface() override;

    Q_INVOKABLE QVideoSink *videoSink() const { return m_sink; }

    FillMode fillMode() const { return m_fillMode; }
    void setFillMode(FillMode mode);
    QSize frameSize() const { return m_frameSize; }

    // Where the `source` part (0..1) of a picture of `frame` pixels (as shown) is drawn inside `bounds`.
    struct Placement
    {
        QRectF target;
        QRectF source;
    };
    static Placement place(QSizeF frame, const QRectF &bounds, FillMode mode);

Q_SIGNALS:
    void fillModeChanged();
    void frameSizeChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    void takeFrame(const QVideoFrame &frame);
    // The size in device pixels the whole frame is drawn at now (upright), for a picture made at that size.
    QSize shownPictureSize() const;

    QVideoSink *m_sink;
    // On the software renderer: the frames' pictures, made away from the GUI thread.
    VideoPictureMaker *m_pictures = nullptr;
    QVideoFrame m_frame;
    bool m_frameChanged = false;
    FillMode m_fillMode = PreserveAspectFit;
    QSize m_frameSize;
};
