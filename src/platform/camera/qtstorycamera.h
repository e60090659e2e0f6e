#pragma once

#include "storycamera.h"

#include <chrono>
#include <memory>

class QCamera;
class QImageCapture;
class QMediaCaptureSession;

// The camera through Qt Multimedia.
class QtStoryCamera : public StoryCamera
{
    Q_OBJECT

public:
    explicit QtStoryCamera(QObject *parent = nullptr);
    ~QtStoryCamera() override;

    QCoro::Task<bool> requestPermission() override;
    QList<CameraDescription> cameras() const override;
    QCoro::Task<> open(int index) override;
    bool isOpen() const override;
    void release() override;
    QCoro::Task<QString> capture() override;
    void setVideoOutput(QObject *output) override;

    // How long a camera gets to start, and a photo to be saved.
    static constexpr std::chrono::milliseconds startLimit{8000};
    static constexpr std::chrono::milliseconds photoLimit{10000};

private:
    std::unique_ptr<QMediaCaptureSession> m_session;
    QCamera *m_camera = nullptr;
    QImageCapture *m_capture = nullptr;
    QObject *m_output = nullptr;
};
