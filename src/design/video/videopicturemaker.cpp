/*
 * Converts frames to pictures on a worker thread, one job at a time. Each job takes its frame and
 * spare picture along, and its result is posted back to this object's thread, where it is stored
 * and the next job starts.
 */
#include "videopicturemaker.h"

#include "videoframeimage.h"

VideoPictureMaker::VideoPictureMaker(QObject *parent)
    : QObject(parent)
    , m_worker(new QObject)
{
    m_thread.setObjectName(QStringLiteral("videoPictures"));
    m_worker->moveToThread(&m_thread);
    // The worker has no parent, as an object with one cannot change threads, so the end of its
    // thread deletes it.
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread.start();
}

VideoPictureMaker::~VideoPictureMaker()
{
    // What the thread still posts here is dropped with this object.
    m_thread.quit();
    m_thread.wait();
}

void VideoPictureMaker::take(const QVideoFrame &frame, QSize shownAt)
{
    m_waiting = frame;
    m_waitingShownAt = shownAt;
    if (!m_busy)
        makeNext();
}

QImage VideoPictureMaker::takePicture()
{
    return std::exchange(m_picture, {});
}

void VideoPictureMaker::makeNext()
{
    // Starting a job leaves m_waiting invalid, so the chain stops here unless take() has stored
    // another frame meanwhile.
    if (!m_waiting.isValid()) {
        m_busy = false;
        return;
    }
    m_busy = true;
    QMetaObject::invokeMethod(
        m_worker,
        [this, frame = std::exchange(m_waiting, {}), shownAt = m_waitingShownAt,
         spare = std::exchange(m_spare, {})]() mutable {
            QImage picture = videoFrameImage(frame, std::move(spare), shownAt);
            // This object outlives the thread (its destructor waits for it).
            QMetaObject::invokeMethod(
                this,
                [this, picture = std::move(picture)]() mutable {
                    // A failed conversion keeps the earlier picture, and the chain still goes on.
                    if (!picture.isNull())
                        m_picture = std::move(picture);
                    Q_EMIT pictureMade();
                    makeNext();
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}
