#include "qtstoryvideo.h"

#include "core/async/lateguard.h"
#include "core/net/webaddress.h"

#include <QCoroSignal>
#include <QMediaPlayer>
#include <QTimer>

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
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferedMedia
            || status == QMediaPlayer::InvalidMedia)
            Q_EMIT settled();
    });
    connect(m_player, &QMediaPlayer::errorOccurred, this, &QtStoryVideo::settled);
}

QtStoryVideo::~QtStoryVideo()
{
    dispose();
}

StoryVideoFactory QtStoryVideo::factory()
{
    return [](const QUrl &address) -> StoryVideo * { return new QtStoryVideo(address); };
}

QCoro::Task<bool> QtStoryVideo::initialize()
{
    // Only web addresses reach the media framework: it would open a local file too.
    if (m_initialized || m_disposed || !WebAddress::isWebAddress(m_address))
        co_return m_initialized;
    const LateGuard guard(this);
    QTimer timeout;
    timeout.setSingleShot(true);
    connect(&timeout, &QTimer::timeout, this, &QtStoryVideo::settled);
    timeout.start(openTimeoutMs);
    m_player->setSource(m_address);
    const auto status = m_player->mediaStatus();
    if (status != QMediaPlayer::LoadedMedia && status != QMediaPlayer::BufferedMedia)
        co_await qCoro(this, &QtStoryVideo::settled);
    if (!guard || m_disposed)
        co_return false;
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
    m_disposed = true;
    m_player->stop();
    m_player->setVideoOutput(nullptr);
    m_player->setSource(QUrl());
    Q_EMIT settled();
}
