#include "qtstorycamera.h"

#include <QCamera>
#include <QCoroSignal>
#include <QDir>
#include <QImageCapture>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QStandardPaths>
#include <QUuid>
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
    for (const QCameraDevice &device : QMediaDevices::videoInputs())
        out.append({QString::fromUtf8(device.id()), device.description(), device.position() == QCameraDevice::BackFace});
    return out;
}

QCoro::Task<> QtStoryCamera::open(int index)
{
    release();
    const QList<QCameraDevice> devices = QMediaDevices::videoInputs();
    if (index < 0 || index >= devices.size())
        throw std::runtime_error("No camera available on this device.");
    m_camera = new QCamera(devices[index], this);
    m_capture = new QImageCapture(this);
    m_capture->setFileFormat(QImageCapture::JPEG);
    m_capture->setQuality(QImageCapture::HighQuality);
    m_session->setCamera(m_camera);
    m_session->setImageCapture(m_capture);
    m_session->setVideoOutput(m_output);
    QCamera *camera = m_camera;
    camera->start();
    if (!camera->isActive() && camera->error() == QCamera::NoError)
        co_await qCoro(camera, &QCamera::activeChanged, std::chrono::milliseconds(8000));
    if (camera != m_camera)
        throw std::runtime_error("The camera was closed.");
    if (!camera->isActive()) {
        const QString why = camera->errorString();
        release();
        throw std::runtime_error((why.isEmpty() ? QStringLiteral("The camera could not be started.") : why).toStdString());
    }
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
    const QString path = QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation))
                             .filePath(QStringLiteral("zelvane-story-%1.jpg").arg(QUuid::createUuid().toString(QUuid::Id128)));
    QString saved;
    QString failure;
    auto done = connect(capture, &QImageCapture::imageSaved, this, [&](int, const QString &file) { saved = file; });
    auto failed = connect(capture, &QImageCapture::errorOccurred, this,
                          [&](int, QImageCapture::Error, const QString &text) { failure = text; });
    capture->captureToFile(path);
    while (saved.isEmpty() && failure.isEmpty() && capture == m_capture) {
        const auto result = co_await qCoro(capture, &QImageCapture::imageSaved, std::chrono::milliseconds(10000));
        if (!result && saved.isEmpty() && failure.isEmpty())
            failure = QStringLiteral("The photo could not be taken.");
    }
    disconnect(done);
    disconnect(failed);
    if (saved.isEmpty())
        throw std::runtime_error((failure.isEmpty() ? QStringLiteral("The photo could not be taken.") : failure).toStdString());
    co_return saved;
}

void QtStoryCamera::setVideoOutput(QObject *output)
{
    m_output = output;
    m_session->setVideoOutput(output);
}
