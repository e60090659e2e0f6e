/*
 * Shows a live screen's player fullscreen while the screen keeps owning it. openOver copies the
 * values that stay fixed, listens to the screen and puts the window fullscreen; after that, follow
 * runs on each change of the screen and either moves to its current player or closes the view. A
 * set m_screen is what makes the view open, so methods test it before they act. Each showing of
 * the controls starts a new timer that hides them later.
 */
#include "fullscreenlivemodel.h"

#include "livescreenmodel.h"

#include "core/text/s.h"

FullscreenLiveModel::FullscreenLiveModel(QObject *parent)
    : FullscreenLiveModel(zvQtTimerFactory(), parent)
{
}

FullscreenLiveModel::FullscreenLiveModel(ZvTimerFactory timers, QObject *parent)
    : QObject(parent)
    , m_timers(std::move(timers))
{
}

FullscreenLiveModel::~FullscreenLiveModel()
{
    // Closing here gives the window its state back and tells the screen that it is no longer
    // fullscreen.
    if (isOpen())
        close();
}

bool FullscreenLiveModel::openOver(LiveScreenModel *screen, QWindow *window)
{
    if (!screen || isOpen() || !screen->playerReady() || screen->closing())
        return false;
    m_screen = screen;
    const StreamPreview shown = screen->shownPreview();
    m_channelName = shown.name();
    m_viewerCount = shown.viewerCount();
    m_signedIn = screen->signedIn();
    m_sending = screen->chatComposer()->sendingChat();
    m_chatOpen = true;
    // Connected before setFullscreen, so a change the screen announces from there already reaches
    // follow.
    m_screenChanged = connect(screen, &LiveScreenModel::changed, this, &FullscreenLiveModel::follow);
    screen->setFullscreen(true);
    m_window.enter(window);
    // Picks up the current player and its signal, which no change of the screen may have announced
    // yet.
    follow();
    scheduleHide();
    Q_EMIT changed();
    return true;
}

void FullscreenLiveModel::close()
{
    if (!isOpen())
        return;
    LiveScreenModel *screen = m_screen.data();
    // Cleared and disconnected before the window and the screen are touched: a change announced
    // during the rest finds the view closed, so neither follow nor a second close runs again. The
    // local pointer keeps the screen reachable.
    m_screen.clear();
    disconnect(m_screenChanged);
    disconnect(m_playerState);
    m_hideTimer.reset();
    m_shownPlayer.clear();
    m_window.restore();
    screen->setFullscreen(false);
    // A screen that is leaving has no overlay to bring back.
    if (!screen->closing())
        screen->bumpControls();
    Q_EMIT playerChanged();
    Q_EMIT changed();
    Q_EMIT closed();
}

LivePlayer *FullscreenLiveModel::player() const
{
    return m_screen && m_screen->playerReady() ? m_screen->player() : nullptr;
}

bool FullscreenLiveModel::playing() const
{
    const LivePlayer *current = player();
    return current && current->isPlaying();
}

QString FullscreenLiveModel::viewersLabel() const
{
    return S::viewers() + QLatin1Char(' ') + QString::number(m_viewerCount);
}

bool FullscreenLiveModel::muted() const
{
    return m_screen && m_screen->muted();
}

// The screen changed: a new player is shown as soon as the screen has it; a stream that failed or a
// screen that is leaving ends the view, since the screen then shows the failure or is gone.
void FullscreenLiveModel::follow()
{
    if (!m_screen)
        return;
    if (m_screen->closing() || m_screen->hasError()) {
        close();
        return;
    }
    LivePlayer *current = player();
    if (current != m_shownPlayer.data()) {
        // The old player's signal is dropped before the new one is connected, so `changed` follows
        // one player at a time. With no ready player, nothing is connected until a later change
        // brings one.
        disconnect(m_playerState);
        m_shownPlayer = current;
        if (current)
            m_playerState = connect(current, &LivePlayer::changed, this, &FullscreenLiveModel::changed);
        Q_EMIT playerChanged();
    }
    Q_EMIT changed();
}

void FullscreenLiveModel::togglePlayPause()
{
    if (LivePlayer *current = player()) {
        if (current->isPlaying())
            current->pause();
        else
            current->play();
    }
    scheduleHide();
    Q_EMIT changed();
}

void FullscreenLiveModel::toggleMute()
{
    if (!m_screen)
        return;
    m_screen->setMuted(!m_screen->muted());
    scheduleHide();
    Q_EMIT changed();
}

void FullscreenLiveModel::toggleChat()
{
    setChatOpen(!m_chatOpen);
}

void FullscreenLiveModel::setChatOpen(bool open)
{
    if (m_chatOpen == open)
        return;
    m_chatOpen = open;
    Q_EMIT changed();
}

void FullscreenLiveModel::scheduleHide()
{
    showControls(true);
}

void FullscreenLiveModel::pointerMoved()
{
    // The argument is read before showControls sets the flag, so only hidden controls cause an
    // announcement; the timer restarts on every move.
    showControls(!m_controlsVisible);
}

void FullscreenLiveModel::showControls(bool announce)
{
    m_controlsVisible = true;
    QPointer<FullscreenLiveModel> self(this);
    // Assigning the new timer replaces the one before, which restarts the 3 s.
    m_hideTimer = m_timers(controlsShowFor, [self] {
        // The view may be gone or closed by the time the timer fires.
        if (!self || !self->isOpen())
            return;
        self->m_controlsVisible = false;
        Q_EMIT self->changed();
    });
    if (announce)
        Q_EMIT changed();
}
