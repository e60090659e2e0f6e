#pragma once

#include "core/registry/providers.h"
#include "discovery/streampreview.h"
#include "platform/player/liveplayer.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <optional>

// The live player parked above the tab bar after its live screen was left with back. A player has one
// owner at a time: the live screen while it is open, this object while parked; whoever lets go of it
// for good disposes it.
//
// Changes are announced a moment later, never in the middle of the call: the live screen parks its
// player during its own removal, when nothing should rebuild yet.
class MiniPlayerState : public QObject, public ProvidedSingleton<MiniPlayerState>
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool hasPreview READ hasPreview NOTIFY changed)
    Q_PROPERTY(StreamPreview preview READ previewOrEmpty NOTIFY changed)
    Q_PROPERTY(LivePlayer *controller READ controller NOTIFY changed)
    // The parked player when it can play, else null.
    Q_PROPERTY(LivePlayer *safeController READ safeController NOTIFY changed)
    Q_PROPERTY(bool muted READ muted NOTIFY changed)

public:
    explicit MiniPlayerState(QObject *parent);
    ~MiniPlayerState() override;

    bool hasPreview() const { return m_preview.has_value(); }
    const std::optional<StreamPreview> &preview() const { return m_preview; }
    StreamPreview previewOrEmpty() const { return m_preview.value_or(StreamPreview()); }
    LivePlayer *controller() const { return m_controller; }
    LivePlayer *safeController() const;
    bool muted() const { return m_muted; }

    // Parks a playing player; one parked before goes.
    void attachPlaying(LivePlayer *player, bool muted, const StreamPreview &preview);
    // Hands the parked player to a live screen opening `username`: the caller owns what it gets. A
    // different channel's player is disposed and nothing comes back.
    LivePlayer *adoptForLive(const QString &username);
    Q_INVOKABLE void clear();
    Q_INVOKABLE void togglePlayPause();

    static void safeDispose(LivePlayer *player);

Q_SIGNALS:
    void changed();

private:
    void notifyLater();

    std::optional<StreamPreview> m_preview;
    QPointer<LivePlayer> m_controller;
    bool m_muted = false;
    bool m_notifyPending = false;
};
