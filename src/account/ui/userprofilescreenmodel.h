#pragma once

#include "account/channelprofile.h"
#include "account/followstate.h"
#include "core/async/zvstart.h"
#include "core/values/streampreview.h"
#include "core/values/zvuser.h"
#include "design/screen/screenmodel.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <QVariant>
#include <functional>
#include <optional>

class AuthService;

// The public page of one channel: what it shows (the loaded profile, else the seed the opener
// already had), the reloads, the follow button and the live and link buttons.
//
// The follow flag and the follower count shown are the app's FollowState for the channel once it
// knows them, so the page, the live screen's header and the followed tab always agree.
class UserProfileScreenModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY changed)
    // A ZvUser shown at once, until the channel has loaded (optional).
    Q_PROPERTY(QVariant seedUser READ seedUserVariant WRITE setSeedUser NOTIFY changed)
    Q_PROPERTY(bool hasUser READ hasUser NOTIFY changed)
    Q_PROPERTY(ZvUser user READ shownUserOrEmpty NOTIFY changed)
    // The service knows no user of this name: the page says so (a seed the opener held is dropped).
    Q_PROPERTY(bool notFound READ notFound NOTIFY changed)
    Q_PROPERTY(bool isFollowing READ isFollowing NOTIFY changed)
    Q_PROPERTY(bool followBusy READ followBusy NOTIFY changed)
    Q_PROPERTY(qint64 followerCount READ followerCount NOTIFY changed)
    // The address the Donate button opens: the profile's donation link, else the user's, as the
    // browser gets it; "" when there is none or it is no web address (then the button hides).
    Q_PROPERTY(QString donateLink READ donateLink NOTIFY changed)
    // The social buttons: {network, url} for each of the shown user's networks whose link is a web
    // address, url as the browser gets it.
    Q_PROPERTY(QVariantList socialLinks READ socialLinks NOTIFY changed)

public:
    struct Dependencies
    {
        std::function<std::optional<ZvUser>()> viewer;
        std::function<AuthService *()> auth;
        std::function<FollowState *()> follows;
        // Hands a checked http(s) address to the browser.
        std::function<bool(const QString &)> openExternal;
    };
    static Dependencies defaultDependencies();
    static void setDependenciesForQml(Dependencies dependencies);

    explicit UserProfileScreenModel(QObject *parent = nullptr);
    explicit UserProfileScreenModel(Dependencies dependencies, QObject *parent = nullptr);

    const QString &username() const { return m_username; }
    void setUsername(const QString &username);
    void setSeedUser(const QVariant &seed);
    void setSeedUser(std::optional<ZvUser> seed);

    // The loaded profile, else the seed's; none while neither is there.
    const std::optional<ChannelProfile> &profile() const { return m_profile; }
    std::optional<ZvUser> shownUser() const;
    bool hasUser() const { return shownUser().has_value(); }
    bool notFound() const { return m_notFound; }
    bool isFollowing() const;
    bool followBusy() const;
    qint64 followerCount() const;
    QString donateLink() const;
    QVariantList socialLinks() const;

    // Also the retry, the pull to refresh and what follows a sign-in the follow button asked for.
    Q_INVOKABLE void reload() { startLoad(); }
    QCoro::Task<> toggleFollow();
    Q_INVOKABLE void follow() { zvStart(toggleFollow(), lcAccount(), "following from the profile"); }
    // The live screen on the shown channel (its live stream, or its channel page when offline).
    Q_INVOKABLE void openLive();
    // Opens a donation or social link; a link without a scheme is taken as https, one with another
    // scheme than http(s) is none. Answers whether the browser got it.
    Q_INVOKABLE bool openUrl(const QString &text);
    // The address openUrl would open (WebAddress::typedLink), or "" for none.
    static QString openableLink(const QString &text);
    // A change of the session: after a sign-in this page asked for, the page loads again.
    void sessionChanged();

Q_SIGNALS:
    void snackBar(const QString &text);
    void loginRequired();
    void openLiveRequested(const QVariant &preview);

private:
    bool prepare() override;
    QCoro::Task<> read(const LateGuard &guard) override;
    void readFailed() override;
    QVariant seedUserVariant() const;
    ZvUser shownUserOrEmpty() const { return shownUser().value_or(ZvUser()); }
    FollowState *follows() const;

    Dependencies m_deps;
    std::unique_ptr<FollowState> m_ownFollows;
    QString m_username;
    std::optional<ZvUser> m_seed;
    std::optional<ChannelProfile> m_profile;
    bool m_notFound = false;
    bool m_awaitingSignIn = false;
};
