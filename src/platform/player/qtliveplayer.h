#pragma once

#include "liveplayer.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QSize>
#include <QTimer>
#include <memory>

class BusWatches;
class QAudioOutput;
class QMediaPlayer;
class QVideoSink;
class QVideoFrame;
class PlayerReadyWait;

// The live player over Qt Multimedia (GStreamer on Linux). Without an audio device the sound goes
// nowhere and the picture plays on.
class QtLivePlayer : public LivePlayer
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds starvedAfter{2'500};

    explicit QtLivePlayer(const QUrl &hlsUrl, QObject *parent = nullptr);
    ~QtLivePlayer() override;

    QUrl source() const override { return m_source; }
    QCoro::Task<bool> initialize(std::chrono::milliseconds timeout) override;
    void playAhead() override;

    bool isInitialized() const override { return m_initialized; }
    bool isPlaying() const override;
    bool isBuffering() const override;
    bool hasFailed() const override { return m_failed; }
    double volume() const override;
    double aspectRatio() const override;

    void play() override;
    void pause() override;
    void setVolume(double volume) override;
    void setLooping(bool looping) override;
    void setVideoOutput(QObject *output) override;
    void dispose() override;

private:
    struct Observed
    {
        bool initialized = false;
        bool playing = false;
        bool buffering = false;
        bool failed = false;
        double volume = 0;
        double aspectRatio = 0;
        bool operator==(const Observed &) const = default;
    };
    Observed observe() const;
    // Emits `changed` when what the outside can see differs from what it saw last.
    void announce();
    void onStatus();
    void startPipeline();
    void restart();
    void onError();
    void onFrame(const QVideoFrame &frame);
    // Silent while it runs ahead unseen; heard from the moment it plays for its screen.
    void syncSound();
    // What runs ahead turned out to have an end: it waits paused at its start like any other.
    void stopRunningAhead();
    // Hands the media objects to a thread of their own to be taken apart; the player plays no more.
    void letGo();
    // The stream moved on: a new frame or a new position.
    // Starts watching for progress: the position must keep advancing while playing.
    void watchProgress();
    // The picture on screen, kept for a new output while paused.
    void keepStillFrame();
    void onProgress();
    void checkProgress();

    const QUrl m_source;
    // The watches of the player's bus on this thread, ended when it is let go.
    std::unique_ptr<BusWatches> m_busWatches;
    // Null once let go.
    QMediaPlayer *m_player = nullptr;
    QAudioOutput *m_audio = nullptr;
    // The player's own sink; its frames go on to m_output, the sink of the place showing the picture.
    QPointer<QVideoSink> m_sink;
    QPointer<QVideoSink> m_output;
    QPointer<PlayerReadyWait> m_wait;
    QSize m_frameSize;
    bool m_initialized = false;
    bool m_failed = false;
    bool m_playWanted = false;
    // Asked to run ahead and not yet played for anyone: the pipeline may be running, without a sound.
    bool m_unseen = false;
    bool m_disposed = false;
    // A clip plays again from its start at its end. Qt's own loop needs a source it calls seekable,
    // which a VOD playlist may not be to every backend: the end of one is a restart, not a failure.
    bool m_looping = false;
    // A server that went away mid-play leaves the pipeline "playing" with nothing arriving and no
    // error; the picture freezes. Counted as buffering once nothing moved for `starvedAfter`.
    QElapsedTimer m_sinceProgress;
    QTimer m_progressWatch;
    bool m_starved = false;
    // Only a stream seen moving is judged: a pipeline that reports neither frames nor positions
    // (no output attached) is not taken for a dead one.
    bool m_progressSeen = false;
    // The picture a paused player shows; a paused pipeline draws nothing into a new output.
    std::shared_ptr<QVideoFrame> m_stillFrame;
    Observed m_announced;
};

// The live screen's default factory.
LivePlayer *makeQtLivePlayer(const QUrl &hlsUrl);
