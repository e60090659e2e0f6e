#pragma once

#include "core/registry/providers.h"
#include "core/values/zvuser.h"
#include "core/async/lateguard.h"
#include "core/errors/zverror.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

class AuthService;

// The session: who is signed in, whether a session step runs, and the message of the last failed
// sign-in or registration step. Restores the cached user at start, then asks the service.
//
// Operations may overlap; the newest one owns `user`, `loading` and `error`: an answer that lands
// after a newer step began is dropped, and that step leaves the three alone (the newer one sets them
// when it ends). Each announces `changed` at its start and at its end.
class AuthState : public QObject, public ProvidedSingleton<AuthState>
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY changed)
    // The signed-in user; an empty user (id 0, no name) while signed out.
    Q_PROPERTY(ZvUser user READ userOrEmpty NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    // "" when the last step did not fail.
    Q_PROPERTY(QString error READ errorText NOTIFY changed)

public:
    explicit AuthState(std::unique_ptr<AuthService> authService, QObject *parent = nullptr);
    ~AuthState() override;

    // Services that change data take their anti-forgery token from this one.
    AuthService &authService() const { return *m_authService; }

    const std::optional<ZvUser> &user() const { return m_user; }
    bool signedIn() const { return m_user.has_value(); }
    bool loading() const { return m_loading; }
    const std::optional<QString> &error() const { return m_error; }
    // The last failed step's failure as caught, for a page that words it itself; none when it did not fail.
    const ZvError &failure() const { return m_failure; }

    // Shows the cached user at once when a bearer token is saved, then takes the service's answer.
    // Raises only when neither the client nor the cache could be read.
    QCoro::Task<> bootstrap();
    // Each answers whether it succeeded; a failure ends in `error`, never raises.
    QCoro::Task<bool> login(QString username, QString password);
    QCoro::Task<bool> registerSendOtp(QString username, QString phone, QString password, QString email);
    QCoro::Task<bool> registerComplete(QString phone, QString code);
    // Takes over a user signed in elsewhere (the external sign-in page).
    QCoro::Task<> applyUser(ZvUser user);
    // Signs out; the bearer token, cookies and cached user go even without a connection.
    QCoro::Task<> logout();

    // For QML: the same operations, each answering with its finished signal.
    Q_INVOKABLE void startLogin(const QString &username, const QString &password);
    Q_INVOKABLE void startRegisterSendOtp(const QString &username, const QString &phone, const QString &password,
                                          const QString &email);
    Q_INVOKABLE void startRegisterComplete(const QString &phone, const QString &code);
    Q_INVOKABLE void startLogout();

Q_SIGNALS:
    void changed();
    void loginFinished(bool ok);
    void registerSendOtpFinished(bool ok);
    void registerCompleteFinished(bool ok);
    void logoutFinished();
    // Once a run: a sign-in that could not be kept for the next start (a full or read-only data
    // folder); it lasts for this run.
    void notKeptForNextStart();

private:
    // Starts a step that supersedes every step still running.
    LateGuard newStep();
    // A step that ends with a signed-in user: sign-in, or the last registration step.
    QCoro::Task<bool> signInStep(std::function<QCoro::Task<ZvUser>()> request);
    void beginStep();
    // Ends a sign-in or registration step: `failure` (if any) becomes `error`; answers success.
    bool endStep(std::exception_ptr failure);
    // Keeps the signed-in user for the next start where the cache can be written. A data folder that
    // is full or read-only costs only that: the user stays signed in for the run (the preferences
    // hold the entry in memory), and the log says once that it will not be kept.
    void keepForNextStart(const ZvUser &user);
    // A session the service refused at start-up ends: with a saved bearer token, the token, the cookies
    // and their backup go; the cached user goes in every case. Stops when `guard` (the start-up step's)
    // says a newer step owns the session.
    QCoro::Task<> endRefusedSession(const LateGuard &guard, bool tokenSaved);
    ZvUser userOrEmpty() const { return m_user.value_or(ZvUser()); }
    QString errorText() const { return m_error.value_or(QString()); }

    std::unique_ptr<AuthService> m_authService;
    std::optional<ZvUser> m_user;
    bool m_loading = true;
    std::optional<QString> m_error;
    ZvError m_failure;
    bool m_toldNotKept = false;
    // Moves on with every step; a step whose number is no longer current drops its answer.
    quint64 m_generation = 0;
};
