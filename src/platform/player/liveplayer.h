#pragma once

#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <QUrl>
#include <chrono>
#include <functional>

// One video player of a live HLS stream, as the live screen and the mini player use it. The screen
// makes one per start (a quality switch makes a new one and drops the old one once the new one plays),
// so a player plays one address for its whole life.
//
// Everything runs on the UI thread. `changed` announces every change of the observable state
// (initialised, playing, buffering, failed, size, volume), which is what the stall tracking listens to.
class LivePlayer : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the live screen")
    Q_PROPERTY(QUrl source READ source CONSTANT)
    Q_PROPERTY(bool initialized READ isInitialized NOTIFY changed)
    Q_PROPERTY(bool playing READ isPlaying NOTIFY changed)
    Q_PROPERTY(bool buffering READ isBuffering NOTIFY changed)
    Q_PROPERTY(double volume READ volume NOTIFY changed)
    // The stream stopped for good after it had started: a playback error or the stream's end. It
    // stays so; only a new player plays again.
    Q_PROPERTY(bool failed READ hasFailed NOTIFY changed)
    // The picture's aspect ratio, width / height; 0 while unknown.
    Q_PROPERTY(double aspectRatio READ aspectRatio NOTIFY changed)

public:
    using QObject::QObject;

    virtual QUrl source() const = 0;

    // Opens the stream and waits until it can play: true when it can, false on any failure or when
    // `timeout` passes first. Called once; afterwards `initialized` tells the same.
    virtual QCoro::Task<bool> initialize(std::chrono::milliseconds timeout) = 0;
    // Asked before `initialize`: the stream runs from the moment its source is set instead of waiting
    // paused, so its first picture is at hand when its screen takes it. Until `play()` it makes no
    // sound and reads as not playing. Only for live streams: what runs unseen moves on, and a clip
    // would be past its start by the time it shows. A player that cannot run ahead just waits paused.
    virtual void playAhead() { }

    virtual bool isInitialized() const = 0;
    virtual bool isPlaying() const = 0;
    // Playing was asked for but the picture waits for data.
    virtual bool isBuffering() const = 0;
    virtual bool hasFailed() const = 0;
    virtual double volume() const = 0;
    virtual double aspectRatio() const = 0;

    Q_INVOKABLE virtual void play() = 0;
    Q_INVOKABLE virtual void pause() = 0;
    virtual void setVolume(double volume) = 0;
    virtual void setLooping(bool looping) = 0;

    // Where the picture goes: a ZvVideoSurface, or a QVideoSink or anything with a videoSink();
    // null detaches it. A player shows in one place at a time.
    Q_INVOKABLE virtual void setVideoOutput(QObject *output) = 0;

    // Stops and lets go of the stream; the object itself is deleted later by whoever owns it. Safe to
    // call twice.
    virtual void dispose() = 0;

Q_SIGNALS:
    void changed();
};

// Makes a player for an HLS address. Tests hand the screen a factory of scripted players.
using LivePlayerFactory = std::function<LivePlayer *(const QUrl &hlsUrl)>;
