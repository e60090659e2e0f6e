#pragma once

#include "account/followstate.h"
#include "account/livealertsswitch.h"
#include "account/wallet/paymentoutcome.h"
#include "core/async/zvstart.h"
#include "core/navigation/navigator.h"
#include "core/values/streampreview.h"
#include "core/values/zvuser.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <functional>
#include <optional>

class AuthService;

// The channel header under the live player: the follow, subscription and donation state it shows,
// who may moderate the chat, the collapsed and expanded forms, and the header's actions. The live
// screen owns it, hands it the preview it shows and runs its two loads when the channel is known.
//
// Follow flag and follower count are the app's FollowState for this channel: a follow made here
// shows on the channel's profile and in the followed tab, and the other way round.
class LiveChannelHeaderModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The live screen owns its channel header.")
    Q_PROPERTY(StreamPreview preview READ preview NOTIFY changed)
    Q_PROPERTY(bool collapsed READ collapsed NOTIFY changed)
    Q_PROPERTY(bool isFollowing READ isFollowing NOTIFY changed)
    Q_PROPERTY(bool followBusy READ followBusy NOTIFY changed)
    Q_PROPERTY(qint64 followerCount READ followerCount NOTIFY changed)
    Q_PROPERTY(QString donateLink READ donateLinkText NOTIFY changed)
    Q_PROPERTY(bool isSubscribed READ isSubscribed NOTIFY changed)
    Q_PROPERTY(qint64 subTier READ subTier NOTIFY changed)
    // The subscribe chip's label: "Sub", "Subscribed" (no tier), or the tier ("Sub T2").
    Q_PROPERTY(QString subLabel READ subLabel NOTIFY changed)
    Q_PROPERTY(bool canModerate READ canModerate NOTIFY changed)
    // The live-alert button shows as on: the viewer follows and live alerts are switched on.
    Q_PROPERTY(bool liveNotifyActive READ liveNotifyActive NOTIFY changed)
    // The collapsed row has the live-alert button only for a preview with a category or its picture.
    Q_PROPERTY(bool showsCollapsedLiveAlerts READ showsCollapsedLiveAlerts NOTIFY changed)
    // The expanded form's category: a picture when the preview has one, else a chip with the name
    // (none for a blank name or the "live" placeholder).
    Q_PROPERTY(QString categoryImage READ categoryImage NOTIFY changed)
    Q_PROPERTY(QString categoryChip READ categoryChip NOTIFY changed)

public:
    struct Dependencies
    {
        // The signed-in user, none when signed out; by default the app's AuthState.
        std::function<std::optional<ZvUser>()> viewer;
        // The sign-in service the requests take their token from; by default the session's.
        std::function<AuthService *()> auth;
        // The app's follow state; by default the provided one.
        std::function<FollowState *()> follows;
        // The live-alert switch; by default the stored one.
        std::function<LiveAlertsSwitch *()> liveAlerts;
        // Opens the payment page with `url` and `title` and completes with what it closed with (none
        // when closed any other way); by default the app's, over the page on top.
        std::function<QCoro::Task<std::optional<PaymentOutcome>>(QString url, QString title)> paymentPage;
        // Opens the sign-in page and completes once it has closed; by default the app's.
        std::function<QCoro::Task<>()> signInPage;
        // Opens the subscribe page for a channel and completes with its answer (true: the
        // subscription is on; none when closed any other way); by default the app's.
        std::function<QCoro::Task<PageAnswer>(qint64 channelId, QString name)> subscribePage;
    };
    static Dependencies defaultDependencies();

    explicit LiveChannelHeaderModel(Dependencies dependencies = {}, QObject *parent = nullptr);

    const StreamPreview &preview() const { return m_preview; }
    void setPreview(const StreamPreview &preview);

    bool collapsed() const { return m_collapsed; }
    bool isFollowing() const;
    bool followBusy() const;
    qint64 followerCount() const;
    const std::optional<QString> &donateLink() const { return m_donateLink; }
    bool isSubscribed() const { return m_isSubscribed; }
    qint64 subTier() const { return m_subTier; }
    QString subLabel() const;
    bool canModerate() const { return m_canModerate; }
    bool liveNotifyActive() const;
    bool showsCollapsedLiveAlerts() const;
    QString categoryImage() const;
    QString categoryChip() const;
    // The viewer is a site administrator or owns this channel.
    bool isOwnerOrAdmin() const;

    // The channel's profile (follow state, followers, donate link), then, with an id, the viewer's
    // subscription. Any failure ends it quietly, keeping what was set so far.
    QCoro::Task<> loadChannelMeta(QString username, qint64 channelId);
    // Whether the viewer may moderate the channel's chat.
    QCoro::Task<> loadModStatus(qint64 channelId);

    // Each completes when its work has ended.
    QCoro::Task<bool> toggleFollow();
    QCoro::Task<> toggleLiveNotify();
    // The channel's donate link on the payment page, then what the page came back with.
    QCoro::Task<> openDonate();
    // The subscribe page for this channel, after the sign-in gate; once it says the subscription is
    // on, the status is read again and the channel's subscriber emoji are loaded.
    QCoro::Task<> openSub();

    Q_INVOKABLE void follow() { zvStart(toggleFollow(), lcLive(), "following from the live screen"); }
    Q_INVOKABLE void notifyMe()
    {
        zvStart(toggleLiveNotify(), lcLive(), "switching the channel's live alerts");
    }
    Q_INVOKABLE void donate() { zvStart(openDonate(), lcLive(), "opening the donation page"); }
    Q_INVOKABLE void subscribe() { zvStart(openSub(), lcLive(), "opening the subscribe page"); }
    // The chat input's bolt: the cheer sheet for this channel, after the sign-in gate.
    Q_INVOKABLE void openZeloCheer();
    Q_INVOKABLE void expand();
    Q_INVOKABLE void collapse();
    Q_INVOKABLE void openStreamerProfile();
    Q_INVOKABLE void openCategoryLives();
    Q_INVOKABLE void openChatPrefs() { Q_EMIT chatPrefsRequested(); }
    Q_INVOKABLE void openModGear();

Q_SIGNALS:
    void changed();
    void snackBar(const QString &text);
    // The action needs a signed-in viewer: the page opens the sign-in screen.
    void loginRequired();
    void profileRequested(const QString &username);
    void categoryRequested(const QString &category);
    void chatPrefsRequested();
    void modToolsRequested(bool ownerOrAdmin);
    // The page opens the cheer sheet for a stream and its streamer.
    void zeloCheerRequested(qint64 streamId, qint64 streamerId, const QString &streamerName);
    // The subscription is known for this channel: the chat's emoji catalogue loads its subscriber packs.
    void subscriberEmojisWanted(qint64 channelId);

private:
    // The id the follow state is kept under: the preview's, else the loaded profile's.
    qint64 followKey() const;
    FollowState *follows() const;

    Dependencies m_deps;
    std::unique_ptr<FollowState> m_ownFollows;
    StreamPreview m_preview;
    bool m_collapsed = true;
    bool m_isFollowing = false;
    qint64 m_followerCount = 0;
    qint64 m_profileId = 0;
    std::optional<QString> m_donateLink;
    bool m_isSubscribed = false;
    qint64 m_subTier = 0;
    bool m_canModerate = false;

    QString donateLinkText() const { return m_donateLink.value_or(QString()); }
};
