#pragma once

#include "platform/player/liveplayer.h"

#include <QCoroSignal>
#include <QList>
#include <QPointer>
#include <QUrl>
#include <chrono>
#include <memory>

// What a held start waits on: an object of its own, as the real player's start has. The player settles
// it, failed, when it goes while holding, so the start ends instead of waiting for good (QCoro resumes
// a waiter from a call posted to the signal's sender, and a deleted player's posted calls are dropped).
class FakeStartWait : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    void settled();
};

// A player whose start the test scripts: ready at once, failing at once, or held until settled.
class FakePlayer : public LivePlayer
{
    Q_OBJECT
public:
    enum class Start {
        Ready,
        Fail,
        Hold
    };

    FakePlayer(QUrl url, Start start)
        : m_url(std::move(url))
        , m_start(start)
    {
    }
    ~FakePlayer() override
    {
        if (m_wait)
            Q_EMIT m_wait->settled();
    }

    QUrl source() const override { return m_url; }
    QCoro::Task<bool> initialize(std::chrono::milliseconds timeout) override
    {
        timeouts << timeout;
        bool ok = m_start == Start::Ready;
        if (m_start == Start::Hold) {
            const QPointer<FakePlayer> self(this);
            FakeStartWait wait;
            m_wait = &wait;
            co_await qCoro(&wait, &FakeStartWait::settled);
            if (!self)
                co_return false;
            m_wait = nullptr;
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
    void setVideoOutput(QObject *) override { }
    void dispose() override
    {
        disposed = true;
        ++*disposals;
    }

    void settle(bool ok)
    {
        m_settleAs = ok;
        if (m_wait)
            Q_EMIT m_wait->settled();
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

private:
    QUrl m_url;
    Start m_start;
    bool m_initialized = false;
    bool m_playing = false;
    bool m_buffering = false;
    bool m_failed = false;
    bool m_settleAs = false;
    FakeStartWait *m_wait = nullptr; // the held start's, while it holds
    double m_volume = -1;
};
