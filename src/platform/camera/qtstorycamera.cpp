/*
 * Runs one camera at a time on a capture session that lives as long as this object. open()
 * replaces the camera and its image capture and waits until the camera runs; capture() needs that
 * pair and saves a photo into a file made beforehand. Either wait can outlast release(), another
 * open() or this object, so both check what is left before they touch members again.
 */
#include "qtstorycamera.h"

#include "camerawait.h"
#include "core/async/lateguard.h"
#include "core/storage/uploadfile.h"

#include <QCamera>
#include <QFile>
#include <QImageCapture>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QPointer>
#include <stdexcept>

QtStoryCamera::QtStoryCamera(QObject *parent)
    : StoryCamera(parent)
    , m_session(std::make_unique<QMediaCaptureSession>())
{
}

QtStoryCamera::~QtStoryCamera()
{
    release();
}

QCoro::Task<bool> QtStoryCamera::requestPermission()
{
    co_return true;
}

QList<CameraDescription> QtStoryCamera::cameras() const
{
    QList<CameraDescription> out;
    // A device that reports no position counts as not facing back.
    for (const QCameraDevice &device : QMediaDevices::videoInputs())
        out.append({QString::fromUtf8(device.id()), device.description(), device.position() == QCameraDevice::BackFace});
    return out;
}

QCoro::Task<> QtStoryCamera::open(int index)
{
    release();
    const QList<QCameraDevice> devices = QMediaDevices::videoInputs();
    // With two devices, 0 and 1 pass while -1 and 2 throw; an empty list refuses every index. The
    // previous camera is closed by then.
    if (index < 0 || index >= devices.size())
        throw std::runtime_error("No camera available on this device.");
    m_camera = new QCamera(devices[index], this);
    m_capture = new QImageCapture(this);
    m_capture->setFileFormat(QImageCapture::JPEG);
    m_capture->setQuality(QImageCapture::HighQuality);
    m_session->setCamera(m_camera);
    m_session->setImageCapture(m_capture);
    m_session->setVideoOutput(m_output);
    const QPointer<QCamera> camera = m_camera;
    camera->start();
    const LateGuard guard(this);
    std::exception_ptr failed;
    // Started, or failed, within start() already: nothing to wait for.
    if (!camera->isActive() && camera->error() == QCamera::NoError) {
        try {
            co_await CameraWait::active(camera.data(), startLimit, zvQtTimerFactory());
        } catch (...) {
            // Held back because release() may only run once the check below shows that this camera
            // is still the current one.
            failed = std::current_exception();
        }
        // The guard comes first, as m_camera may only be read while this object exists. A
        // different m_camera means release() or another open() took over during the wait, so this
        // call throws without closing the newer camera.
        if (!guard || !camera || camera != m_camera)
            throw std::runtime_error(CameraWait::closed.toStdString());
    }
    if (!failed && camera->isActive())
        co_return;
    // Read before release() gives the camera up for deletion.
    const QString why = camera->errorString();
    release();
    if (failed)
        std::rethrow_exception(failed);
    throw std::runtime_error((why.isEmpty() ? CameraWait::startFailed : why).toStdString());
}

bool QtStoryCamera::isOpen() const
{
    return m_camera && m_camera->isActive();
}

void QtStoryCamera::release()
{
    if (m_camera) {
        m_camera->stop();
        m_session->setCamera(nullptr);
        m_session->setImageCapture(nullptr);
        // Deletion is deferred to the event loop; a wait still pending on either object ends as
        // closed when it is destroyed.
        m_camera->deleteLater();
        m_capture->deleteLater();
        m_camera = nullptr;
        m_capture = nullptr;
    }
}

QCoro::Task<QString> QtStoryCamera::capture()
{
    if (!m_capture || !m_capture->isReadyForCapture())
        throw std::runtime_error("The camera is not ready.");
    QImageCapture *capture = m_capture;
    // In the app's private cache, readable by the user alone from the start: the camera writes into
    // the file made here, which keeps its mode.
    const QString path = UploadFile::newPath(QStringLiteral("zelvane-story"), QStringLiteral(".jpg"));
    QFile made(path);
    // NewOnly refuses a path that already exists, so no other file is overwritten.
    if (path.isEmpty() || !made.open(QIODevice::WriteOnly | QIODevice::NewOnly) || !UploadFile::seal(path))
        throw std::runtime_error(CameraWait::photoFailed.toStdString());
    made.close();
    const LateGuard guard(this);
    QString saved;
    try {
        saved = co_await CameraWait::photo(
            capture, m_camera, [capture, path] { capture->captureToFile(path); },
            photoLimit, zvQtTimerFactory());
    } catch (...) {
        UploadFile::discard(path);
        throw;
    }
    // The photo may have been saved, but its owner is gone, so the file is removed.
    if (!guard) {
        UploadFile::discard(path);
        throw std::runtime_error(CameraWait::closed.toStdString());
    }
    // If the photo was saved under another name, the file prepared here is left over.
    if (saved != path)
        UploadFile::discard(path);
    UploadFile::seal(saved);
    co_return saved;
}

void QtStoryCamera::setVideoOutput(QObject *output)
{
    m_output = output;
    m_session->setVideoOutput(output);
}
