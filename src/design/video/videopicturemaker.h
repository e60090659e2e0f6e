#pragma once

#include <QImage>
#include <QObject>
#include <QThread>
#include <QVideoFrame>

// Makes the pictures of a surface's frames for the software renderer on a thread of its own. The
// software renderer draws on the GUI thread, and converting a 720p frame takes it milliseconds a
// frame that the window's own work (a busy chat beside the video) needs. One frame at a time: a frame
// that comes while one is being made waits, and a newer one takes its place.
class VideoPictureMaker : public QObject
{
    Q_OBJECT

public:
    explicit VideoPictureMaker(QObject *parent = nullptr);
    // Waits for the frame being made, if any.
    ~VideoPictureMaker() override;

    // A frame to show (the GUI thread), and the size in pixels the whole of it is drawn at (see
    // videoFrameImage: empty for the frame's own).
    void take(const QVideoFrame &frame, QSize shownAt = {});
    // Whether a picture was made since the last was taken (a frame that could not be read makes none),
    // and that picture.
    bool hasNewPicture() const { return !m_picture.isNull(); }
    QImage takePicture();
    // A picture no longer shown, written over by a later frame.
    void giveBack(QImage spare) { m_spare = std::move(spare); }

Q_SIGNALS:
    void pictureMade();

private:
    void makeNext();

    QThread m_thread;
    QObject *m_worker;
    bool m_busy = false;
    QVideoFrame m_waiting;
    QSize m_waitingShownAt;
    QImage m_spare;
    QImage m_picture;
};
