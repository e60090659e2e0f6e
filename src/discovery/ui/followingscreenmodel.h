#pragma once

#include "streampreviewlistmodel.h"
#include "account/followstate.h"
#include "core/async/zvstart.h"
#include "core/errors/zverror.h"
#include "core/navigation/routes.h"
#include "core/values/zvuser.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQmlParserStatus>
#include <functional>
#include <optional>

class AuthService;
class ShellTabController;

// The followed tab's logic: the signed-in viewer's channels, live ones first as cards and the others
// as rows, with the offline copy the user service falls back to. Loads when the page starts, when
// the signed-in user changes, each time the tab is entered from another, and on the user's refresh.
// A follow or unfollow made anywhere in the app shows here at once.
class FollowingScreenModel : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
    Q_PROPERTY(StreamPreviewListModel *live READ live CONSTANT)
    Q_PROPERTY(StreamPreviewListModel *offline READ offline CONSTANT)
    Q_PROPERTY(ZvError error READ error NOTIFY stateChanged)

public:
    enum class State {
        SignedOut,
        Loading,
        Failed,
        Empty,
        Loaded
    };
    Q_ENUM(State)

    // The shell's tab of this page.
    static constexpr int tabIndex = Routes::FollowingTab;

    struct Dependencies
    {
        std::function<std::optional<ZvUser>()> viewer;
        std::function<AuthService *()> auth;
        std::function<FollowState *()> follows;
        std::function<ShellTabController *()> tabs;
        // Objects whose `changed` means the viewer may be someone else now; by default the AuthState.
        std::function<QObject *()> session;
    };
    static Dependencies defaultDependencies();

    explicit FollowingScreenModel(QObject *parent = nullptr);
    explicit FollowingScreenModel(Dependencies dependencies, QObject *parent = nullptr);

    State state() const { return m_state; }
    StreamPreviewListModel *live() { return &m_live; }
    StreamPreviewListModel *offline() { return &m_offline; }
    ZvError error() const { return m_error; }

    // Replaces the pending list; completes when the load has ended (its failure shows in the view).
    QCoro::Task<> reload();
    Q_INVOKABLE void refresh() { zvStart(reload(), lcDiscovery(), "reloading the followed channels"); }
    Q_INVOKABLE void prefetch(const QString &username);
    // A live card's tap: its preview for the live screen.
    Q_INVOKABLE void openLive(int row);
    // An offline row's tap: the channel's profile.
    Q_INVOKABLE void openProfile(int row);

public Q_SLOTS:
    // Re-checks the two automatic triggers (a new signed-in user; the tab entered from another).
    void checkTriggers();

public:
    void classBegin() override { }
    void componentComplete() override;

Q_SIGNALS:
    void stateChanged();
    void openLiveRequested(const QVariant &preview);
    void profileRequested(const QString &username);

private:
    void apply(const QList<StreamPreview> &channels);
    void followChanged(qint64 userId, bool following);
    void later();

    Dependencies m_deps;
    StreamPreviewListModel m_live;
    StreamPreviewListModel m_offline;
    State m_state = State::Loading;
    ZvError m_error;
    quint64 m_generation = 0;
    std::optional<qint64> m_seenUserId;
    int m_seenTab = -1;
    bool m_started = false;
};
