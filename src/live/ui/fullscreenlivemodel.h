#pragma once

#include "core/async/zvtimer.h"
#include "platform/player/liveplayer.h"
#include "platform/window/windowfullscreen.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QWindow>
#include <memory>

#include "livescreenmodel.h"

// The fullscreen live view over the live screen it was opened from. It owns nothing of the screen:
// the player shown is always the screen's current one, read again on every change of the screen, so a
// quality switch or a swap of players shows the new player at once and a disposed one is never kept.
// The screen's values of the moment of opening (name, viewers, sending, sign-in, moderation) stay as
// they were while the view is open. The window goes fullscreen with the view and back to its previous
// state when it closes.
class FullscreenLiveModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(LivePlayer *player READ player NOTIFY playerChanged)
    Q_PROPERTY(bool playing READ playing NOTIFY changed)
    Q_PROPERTY(bool muted READ muted NOTIFY changed)
    Q_PROPERTY(bool controlsVisible READ controlsVisible NOTIFY changed)
    Q_PROPERTY(bool chatOpen READ chatOpen NOTIFY changed)
    Q_PROPERTY(bool open READ isOpen NOTIFY changed)
    Q_PROPERTY(QString channelName READ channelName NOTIFY changed)
    Q_PROPERTY(qint64 viewerCount READ viewerCount NOTIFY changed)
    // "Viewers" and the count, for the chat panel's header.
    Q_PROPERTY(QString viewersLabel READ viewersLabel NOTIFY changed)
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY changed)
    Q_PROPERTY(bool sending READ sending NOTIFY changed)

public:
    static constexpr std::chrono::milliseconds controlsShowFor{3'000};

    explicit FullscreenLiveModel(QObject *parent = nullptr);
    explicit FullscreenLiveModel(ZvTimerFactory timers, QObject *parent = nullptr);
    ~FullscreenLiveModel() override;

    // Opens the view over `screen` when its player is ready; false (and nothing happens) otherwise.
    // `window` goes fullscreen; none leaves the window as it is.
    Q_INVOKABLE bool openOver(LiveScreenModel *screen, QWindow *window = nullptr);
    // Closes the view: the window's state comes back and the screen shows its overlay again.
    Q_INVOKABLE void close();

    bool isOpen() const { return !m_screen.isNull(); }
    // The screen's current player while it is ready; none otherwise.
    LivePlayer *player() const;
    bool playing() const;
    bool muted() const;
    bool controlsVisible() const { return m_controlsVisible; }
    bool chatOpen() const { return m_chatOpen; }
    QString channelName() const { return m_channelName; }
    qint64 viewerCount() const { return m_viewerCount; }
    QString viewersLabel() const;
    bool signedIn() const { return m_signedIn; }
    bool sending() const { return m_sending; }

    // A tap on the video: pause when it plays, play otherwise; the screen's own paused mark stays as it was.
    Q_INVOKABLE void togglePlayPause();
    Q_INVOKABLE void toggleMute();
    Q_INVOKABLE void toggleChat();
    Q_INVOKABLE void setChatOpen(bool open);
    // Shows the controls and hides them 3 s after the last call.
    Q_INVOKABLE void scheduleHide();
    // The pointer moved over the video: as `scheduleHide`, announcing only a change.
    Q_INVOKABLE void pointerMoved();

Q_SIGNALS:
    void changed();
    void playerChanged();
    // The view is gone (closed here, or its screen lost its stream or went away).
    void closed();

private:
    void follow();
    void showControls(bool announce);

    ZvTimerFactory m_timers;
    QPointer<LiveScreenModel> m_screen;
    QPointer<LivePlayer> m_shownPlayer;
    QMetaObject::Connection m_screenChanged;
    QMetaObject::Connection m_playerState;
    WindowFullscreen m_window;
    bool m_controlsVisible = true;
    bool m_chatOpen = true;
    std::unique_ptr<ZvOneShotTimer> m_hideTimer;
    QString m_channelName;
    qint64 m_viewerCount = 0;
    bool m_signedIn = false;
    bool m_sending = false;
};
