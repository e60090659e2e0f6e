#pragma once

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QQmlEngine>
#include <QString>

struct CameraDescription
{
    QString id;
    QString name;
    bool facesBack = false;
};

// The camera for still photos: the list of cameras, one of them open with its preview, and the
// shutter. Failures are raised as std::runtime_error with a text that may be shown.
class StoryCamera : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the compose screen")

public:
    using QObject::QObject;

    // The desktop asks nobody; other platforms may ask the user.
    virtual QCoro::Task<bool> requestPermission() = 0;
    virtual QList<CameraDescription> cameras() const = 0;
    // Opens the camera at `index` of cameras(), closing any other.
    virtual QCoro::Task<> open(int index) = 0;
    virtual bool isOpen() const = 0;
    virtual void release() = 0;
    // Takes a photo into a file of its own; answers its path.
    virtual QCoro::Task<QString> capture() = 0;
    // Where the preview goes: a ZvVideoSurface (or a QVideoSink); null detaches.
    Q_INVOKABLE virtual void setVideoOutput(QObject *output) = 0;
};
