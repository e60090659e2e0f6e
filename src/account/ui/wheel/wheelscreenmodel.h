#pragma once

#include "account/wheel/wheelservice.h"
#include "core/async/zvstart.h"
#include "core/async/zvtimer.h"
#include "core/values/zvuser.h"
#include "design/screen/screenmodel.h"

#include <QCoroTask>
#include <QQmlEngine>
#include <QStringList>
#include <QVariantList>
#include <chrono>
#include <functional>
#include <optional>

class ApiClient;
class AuthService;

// The daily prize wheel's page: today's watch progress, the wheel and its spin, the claim of a
// subscription prize for a streamer, and the recent winners by day, week or month. Every request goes
// through a WheelService made for it; a result after the page went is dropped.
//
// A spin turns the wheel only to the segment the service names; a prize is told only when the
// service said the spin succeeded. The page animates the turn it is told of (spinStarted) over
// spinDuration; the angle is the wheel's place at rest.
class WheelScreenModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY changed)
    Q_PROPERTY(bool hasStatus READ hasStatus NOTIFY changed)
    Q_PROPERTY(bool canSpin READ canSpin NOTIFY changed)
    Q_PROPERTY(bool pendingSub READ pendingSub NOTIFY changed)
    // "Watch time: A / B min", the whole percentage and the bar's fill (0 to 1).
    Q_PROPERTY(QString watchText READ watchText NOTIFY changed)
    Q_PROPERTY(QString percentText READ percentText NOTIFY changed)
    Q_PROPERTY(double progress READ progress NOTIFY changed)
    // The disc: how many segments and the text on each (fewer texts than segments: blank ones).
    Q_PROPERTY(int segments READ segments NOTIFY changed)
    Q_PROPERTY(QStringList labels READ labels NOTIFY changed)
    // Radians, clockwise; only ever grows.
    Q_PROPERTY(double angle READ angle NOTIFY changed)
    Q_PROPERTY(bool spinning READ spinning NOTIFY changed)
    Q_PROPERTY(bool claiming READ claiming NOTIFY changed)
    // The hub's text ("Spin" or "•"), the button's label, and whether either may spin now.
    Q_PROPERTY(QString hubText READ hubText NOTIFY changed)
    Q_PROPERTY(QString spinButtonText READ spinButtonText NOTIFY changed)
    Q_PROPERTY(bool spinEnabled READ spinEnabled NOTIFY changed)
    // "You won: …" for today's prize once spun; empty otherwise.
    Q_PROPERTY(QString wonText READ wonText NOTIFY changed)
    // The claim field's text, sent (trimmed, without a leading "@") with every spin and claim.
    Q_PROPERTY(QString streamerUsername READ streamerUsername WRITE setStreamerUsername NOTIFY streamerUsernameChanged)
    Q_PROPERTY(QString period READ period NOTIFY changed)
    // [{user, name, prizeLabel, time, avatarUrl}], the first 30 in the service's order.
    Q_PROPERTY(QVariantList winners READ winnersForQml NOTIFY changed)
    Q_PROPERTY(bool winnersLoading READ winnersLoading NOTIFY changed)
    Q_PROPERTY(int spinDuration READ spinDurationMs CONSTANT)

public:
    struct Dependencies
    {
        // The signed-in user; none when signed out. By default the app's session.
        std::function<std::optional<ZvUser>()> viewer;
        // The session's sign-in service, whose tokens the writes carry.
        std::function<AuthService *()> auth;
        std::function<ApiClient *()> client;
        // The spin's wait.
        ZvTimerFactory timers;
        // The extra whole turns of a spin: 0, 1 or 2.
        std::function<int()> extraTurns;
        // A short message over the page (the navigator's notice by default).
        std::function<void(const QString &)> notice;
        // Opens the sign-in page and completes once it has closed.
        std::function<QCoro::Task<>()> signInPage;
    };
    static Dependencies defaultDependencies();

    static constexpr std::chrono::milliseconds spinDuration{4200};
    static constexpr int winnersShown = 30;

    explicit WheelScreenModel(QObject *parent = nullptr);
    explicit WheelScreenModel(Dependencies dependencies, QObject *parent = nullptr);

    bool signedIn() const { return m_deps.viewer().has_value(); }
    const std::optional<WheelStatus> &status() const { return m_status; }
    bool hasStatus() const { return m_status.has_value(); }
    bool canSpin() const { return m_status && m_status->canSpin; }
    bool pendingSub() const { return m_status && m_status->pendingSub; }
    QString watchText() const;
    QString percentText() const;
    double progress() const { return m_status ? m_status->watchProgress() : 0.0; }
    int segments() const;
    QStringList labels() const;
    double angle() const { return m_angle; }
    bool spinning() const { return m_spinning; }
    bool claiming() const { return m_claiming; }
    QString hubText() const;
    QString spinButtonText() const;
    bool spinEnabled() const { return canSpin() && !m_spinning; }
    QString wonText() const;
    QString streamerUsername() const { return m_streamer; }
    void setStreamerUsername(const QString &name);
    QString period() const { return m_period; }
    const QList<WheelWinner> &winners() const { return m_winners; }
    bool winnersLoading() const { return m_winnersLoading; }
    int spinDurationMs() const { return int(spinDuration.count()); }

    // For `period`, or the current one when empty.
    QCoro::Task<> loadWinners(QString period = {});
    QCoro::Task<> spin();
    QCoro::Task<> claim();
    // The signed-out view's button: the sign-in page, then both loads.
    QCoro::Task<> signIn();

    Q_INVOKABLE void startLoadWinners(const QString &period)
    {
        zvStart(loadWinners(period), lcAccount(), "loading the wheel's winners");
    }
    Q_INVOKABLE void startSpin() { zvStart(spin(), lcAccount(), "spinning the wheel"); }
    Q_INVOKABLE void startClaim() { zvStart(claim(), lcAccount(), "claiming the wheel's prize"); }
    Q_INVOKABLE void startSignIn() { zvStart(signIn(), lcAccount(), "signing in from the wheel"); }

    void componentComplete() override;

Q_SIGNALS:
    void streamerUsernameChanged();
    // The wheel turns from `from` to `to` (radians) over spinDuration.
    void spinStarted(double from, double to);

private:
    bool prepare() override;
    QCoro::Task<> read(const LateGuard &guard) override;
    QVariantList winnersForQml() const;
    void notice(const QString &text) const;
    // The claim field's name as the service knows it: trimmed, without a leading "@".
    QString streamerName() const;
    void showTodaysPrize();

    Dependencies m_deps;
    std::optional<WheelStatus> m_status;
    // Whose wheel the last load asked for: none when signed out.
    std::optional<qint64> m_loadedFor;
    double m_angle = 0;
    // The disc stands under today's prize (turned there, or set there on opening).
    bool m_landed = false;
    bool m_spinning = false;
    bool m_claiming = false;
    QString m_streamer;
    QString m_period = QStringLiteral("day");
    QList<WheelWinner> m_winners;
    bool m_winnersLoading = false;
    quint64 m_winnerLoads = 0;
};
