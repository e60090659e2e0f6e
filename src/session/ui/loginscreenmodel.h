#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>

#include "core/errors/zverror.h"
#include "core/text/s.h"
#include "session/authstate.h"

// The sign-in page's logic: which form shows, the page's own checks of the registration fields and
// the calls on the session. The page lays it out and closes itself on `done`.
class LoginScreenModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AuthState *auth READ auth WRITE setAuth NOTIFY authChanged)
    Q_PROPERTY(Tab tab READ tab NOTIFY changed)
    Q_PROPERTY(int step READ step NOTIFY changed)
    // The page's own check that failed, or "".
    Q_PROPERTY(QString error READ error NOTIFY changed)
    // What the form shows under it: the page's own message, else why the last step this page sent
    // failed, in the app's language. Both go when the tab or the step changes and when a step is sent.
    Q_PROPERTY(QString message READ message NOTIFY changed)
    // A session step runs (also while the session is restored at start); nothing is sent meanwhile.
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    // The phone the code went to, as it is sent with the code.
    Q_PROPERTY(QString codePhone READ codePhone NOTIFY changed)

public:
    enum class Tab {
        Login,
        Register
    };
    Q_ENUM(Tab)

    explicit LoginScreenModel(QObject *parent = nullptr);

    AuthState *auth() const { return m_auth; }
    void setAuth(AuthState *auth);
    Tab tab() const { return m_tab; }
    int step() const { return m_step; }
    QString error() const { return m_error; }
    QString message() const;
    bool busy() const;
    QString codePhone() const { return m_phone.trimmed(); }

    // The first registration field that fails, as its message in the current language; "" when all pass.
    static QString checkRegistration(const QString &username, const QString &phone, const QString &password,
                                     const QString &confirmation);
    static bool isCode(const QString &code);

    Q_INVOKABLE void switchTab(LoginScreenModel::Tab tab);
    Q_INVOKABLE void backToStep1();
    // The password was reset meanwhile: the failure of a sign-in with the old one no longer applies.
    Q_INVOKABLE void forgetFailure();
    Q_INVOKABLE void submitLogin(const QString &identifier, const QString &password);
    Q_INVOKABLE void submitRegisterStep1(const QString &username, const QString &phone, const QString &email,
                                         const QString &password, const QString &confirmation);
    Q_INVOKABLE void submitRegisterStep2(const QString &code);

Q_SIGNALS:
    void authChanged();
    void changed();
    // Signed in or registered: the page closes and the page below shows `confirmation`.
    void done(const QString &confirmation);
    // The code went out: the page empties its code field.
    void codeSent();

private:
    QCoro::Task<> login(QString identifier, QString password);
    QCoro::Task<> sendCode(QString username, QString phone, QString password, QString email);
    QCoro::Task<> complete(QString phone, QString code);
    void setError(const QString &error);
    // Keeps the session's failure of a step this page sent.
    void takeFailure(quint64 form);

    QPointer<AuthState> m_auth;
    Tab m_tab = Tab::Login;
    int m_step = 1;
    QString m_error;
    ZvError m_failure;
    // Moves on with every change of the tab or the step.
    quint64 m_form = 0;
    QString m_phone;
};
