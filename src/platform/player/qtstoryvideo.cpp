/*
 * Plays one web video through a QMediaPlayer. Opening it sets the source and then waits for a
 * single settled signal, which a final media status, a player error, the timeout or dispose can
 * raise; the first of them ends the wait. The outcome is then read from the player itself, not
 * from what raised the signal. Once disposed, the play, pause and output calls do nothing.
 */
#include "qtstoryvideo.h"

#include "core/async/lateguard.h"
#include "core/net/webaddress.h"
#include "mediasources.h"

#include <QCoroSignal>
#include <QMediaPlayer>
#include <QTimer>
#include <utility>

namespace {
constexpr int openTimeoutMs = 15000;
}

QtStoryVideo::QtStoryVideo(const QUrl &address, QObject *parent)
    : StoryVideo(parent)
    , m_address(address)
    , m_player(new QMediaPlayer(this))
{
    connect(m_player, &QMediaPlayer::positionChanged, this, &StoryVideo::changed);
    connect(m_player, &QMediaPlayer::durationChanged, this, &StoryVideo::changed);
    connect(m_player, &QMediaPlayer::playbackStateChanged, this, &StoryVideo::changed);
    // Only these statuses end the open's wait. Buffering or loading leaves it running until a
    // later status, an error or the timeout.
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferedMedia
            || status == QMediaPlayer::InvalidMedia)
            settle();
    });
    connect(m_player, &QMediaPlayer::errorOccurred, this, &QtStoryVideo::settle);
}

void QtStoryVideo::settle()
{
    if (std::exchange(m_settled, true))
        return;
    Q_EMIT settled();
}

QtStoryVideo::~QtStoryVideo()
{
    // The player is a child, and QObject deletes children after this body, so it is still alive
    // here.
    dispose();
}

StoryVideoFactory QtStoryVideo::factory()
{
    return [](const QUrl &address) -> StoryVideo * { return new QtStoryVideo(address); };
}

QCoro::Task<bool> QtStoryVideo::initialize()
{
    // Only web addresses reach the media framework: it would open a local file too, here and in
    // anything the video names.
    if (m_initialized || m_disposed || !WebAddress::isWebAddress(m_address) || !MediaSources::holdToWeb())
        co_return m_initialized;
    const LateGuard guard(this);
    QTimer timeout;
    timeout.setSingleShot(true);
    connect(&timeout, &QTimer::timeout, this, &QtStoryVideo::settle);
    timeout.start(openTimeoutMs);
    m_player->setSource(m_address);
    // An answer given while the source was being set has had its telling.
    const auto status = m_player->mediaStatus();
    // settled is told only once, so waiting after it was told would never end, not even by the
    // timeout.
    if (!m_settled && status != QMediaPlayer::LoadedMedia && status != QMediaPlayer::BufferedMedia)
        co_await qCoro(this, &QtStoryVideo::settled);
    if (!guard || m_disposed)
        co_return false;
    // BufferingMedia does not end the wait, but a timeout that finds the player buffering without
    // an error still counts as opened.
    const auto now = m_player->mediaStatus();
    m_initialized = m_player->error() == QMediaPlayer::NoError
        && (now == QMediaPlayer::LoadedMedia || now == QMediaPlayer::BufferedMedia || now == QMediaPlayer::BufferingMedia);
    Q_EMIT changed();
    co_return m_initialized;
}

qint64 QtStoryVideo::positionMs() const
{
    return m_player->position();
}

qint64 QtStoryVideo::durationMs() const
{
    return m_player->duration();
}

void QtStoryVideo::setLooping(bool looping)
{
    m_player->setLoops(looping ? QMediaPlayer::Infinite : 1);
}

void QtStoryVideo::play()
{
    if (!m_disposed)
        m_player->play();
}

void QtStoryVideo::pause()
{
    if (!m_disposed)
        m_player->pause();
}

void QtStoryVideo::setVideoOutput(QObject *output)
{
    if (!m_disposed)
        m_player->setVideoOutput(output);
}

void QtStoryVideo::dispose()
{
    if (m_disposed)
        return;
    // Set first, so that a second call made from the player's signals below returns at once, and
    // so that an initialize released by settle sees it and answers false.
    m_disposed = true;
    m_player->stop();
    m_player->setVideoOutput(nullptr);
    m_player->setSource(QUrl());
    settle();
}
