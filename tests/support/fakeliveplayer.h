#pragma once

#include "platform/player/liveplayer.h"

#include <QCoroSignal>
#include <QList>
#include <QUrl>
#include <chrono>
#include <memory>

// A player whose start the test scripts: ready at once, failing at once, or held until settled.
class FakePlayer : public LivePlayer
{
    Q_OBJECT
public:
    enum class Start { Ready, Fail, Hold };

    FakePlayer(QUrl url, Start start)
        : m_url(std::move(url))
        , m_start(start)
    {
    }

    QUrl source() const override { return m_url; }
    QCoro::Task<bool> initialize(std::chrono::milliseconds timeout) override
    {
        timeouts << timeout;
        bool ok = m_start == Start::Ready;
        if (m_start == Start::Hold) {
            co_await qCoro(this, &FakePlayer::settled);
            ok = m_settleAs;
        }
        m_initialized = ok;
        Q_EMIT changed();
        co_return ok;
    }
    void playAhead() override { ranAhead = true; }
    bool isInitialized() const override { return m_initialized && !disposed; }
    bool isPlaying() const override { return m_playing; }
    bool isBuffering() const override { return m_buffering; }
    bool hasFailed() const override { return m_failed; }
    double volume() const override { return m_volume; }
    double aspectRatio() const override { return aspect; }
    void play() override { setPlaying(true); }
    void pause() override { setPlaying(false); }
    void setVolume(double volume) override { m_volume = volume; }
    void setLooping(bool looping) override { this->looping = looping; }
    void setVideoOutput(QObject *) override {}
    void dispose() override
    {
        disposed = true;
        ++*disposals;
    }

    void settle(bool ok)
    {
        m_settleAs = ok;
        Q_EMIT settled();
    }
    void setPlaying(bool playing)
    {
        m_playing = playing;
        Q_EMIT changed();
    }
    // An error, or the stream's end, once it played.
    void stopForGood()
    {
        m_failed = true;
        m_playing = false;
        Q_EMIT changed();
    }
    void setBuffering(bool buffering)
    {
        m_buffering = buffering;
        Q_EMIT changed();
    }

    // The picture's shape; 0 until a first frame when a test says so.
    double aspect = 16.0 / 9.0;
    void showFirstPicture()
    {
        aspect = 16.0 / 9.0;
        Q_EMIT changed();
    }

    QList<std::chrono::milliseconds> timeouts;
    bool disposed = false;
    // How often it was disposed; outlives the player, so a test can count after it was deleted.
    std::shared_ptr<int> disposals = std::make_shared<int>(0);
    bool looping = true;
    // Asked to run ahead of its screen (silent, unseen until played).
    bool ranAhead = false;

Q_SIGNALS:
    void settled();

private:
    QUrl m_url;
    Start m_start;
    bool m_initialized = false;
    bool m_playing = false;
    bool m_buffering = false;
    bool m_failed = false;
    bool m_settleAs = false;
    double m_volume = -1;
};
