#pragma once

#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <QUrl>
#include <functional>

// The player of one video story: a short file from the service, played once. `changed` announces
// every change of position, duration or state.
class StoryVideo : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the story viewer")

public:
    using QObject::QObject;

    // Opens the video; true when it can play. Called once.
    virtual QCoro::Task<bool> initialize() = 0;
    virtual bool isInitialized() const = 0;
    virtual qint64 positionMs() const = 0;
    // 0 while unknown.
    virtual qint64 durationMs() const = 0;
    virtual void setLooping(bool looping) = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    // Where the picture goes: a ZvVideoSurface (or a QVideoSink); null detaches.
    Q_INVOKABLE virtual void setVideoOutput(QObject *output) = 0;
    // Stops and lets go of the file. Safe to call twice.
    virtual void dispose() = 0;

Q_SIGNALS:
    void changed();
};

using StoryVideoFactory = std::function<StoryVideo *(const QUrl &address)>;
