#pragma once

#include "storyvideo.h"

class QMediaPlayer;

// A video story over Qt Multimedia; the sound stays off.
class QtStoryVideo : public StoryVideo
{
    Q_OBJECT

public:
    explicit QtStoryVideo(const QUrl &address, QObject *parent = nullptr);
    ~QtStoryVideo() override;

    static StoryVideoFactory factory();

    QCoro::Task<bool> initialize() override;
    bool isInitialized() const override { return m_initialized; }
    qint64 positionMs() const override;
    qint64 durationMs() const override;
    void setLooping(bool looping) override;
    void play() override;
    void pause() override;
    void setVideoOutput(QObject *output) override;
    void dispose() override;

Q_SIGNALS:
    // The open's wait is over; told once (see settle).
    void settled();

private:
    // Ends the open's wait, once: the player goes on reporting after it failed (an invalid medium and
    // its error), and a second telling while the first is still queued for the waiting coroutine
    // would reach it after it has gone on.
    void settle();

    QUrl m_address;
    bool m_settled = false;
    QMediaPlayer *m_player = nullptr;
    bool m_initialized = false;
    bool m_disposed = false;
};
