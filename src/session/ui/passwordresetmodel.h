#pragma once

#include "core/async/zvstart.h"
#include "core/text/s.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <functional>
#include <optional>

class AuthService;

// The password reset sheet's logic: three steps (phone, SMS code, new password) that only move on,
// each request guarded by `busy`, the last failure's message, and the reset token the code check
// gave. It signs nobody in. Results that arrive after the sheet closed are dropped.
class PasswordResetModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int step READ step NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    // Whether the sheet is on screen; closing drops what is still on its way.
    Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY changed)

public:
    // The service each request goes to, read at the moment of the request; the session's by default.
    using ServiceSource = std::function<AuthService *()>;

    explicit PasswordResetModel(QObject *parent = nullptr);
    explicit PasswordResetModel(ServiceSource service, QObject *parent = nullptr);

    int step() const { return m_step; }
    bool busy() const { return m_busy; }
    QString error() const { return m_error.value_or(QString()); }
    bool hasToken() const { return m_token.has_value(); }
    bool shown() const { return m_shown; }
    // Showing again starts over at step 1.
    void setShown(bool shown);

    // Persian and Arabic-Indic digits as Latin ones, so a code typed with either is the same code.
    static QString latinDigits(const QString &text);

    QCoro::Task<> sendCode(QString phone);
    QCoro::Task<> verify(QString phone, QString code);
    QCoro::Task<> reset(QString password);
    Q_INVOKABLE void submitPhone(const QString &phone)
    {
        zvStart(sendCode(phone), lcSession(), "sending the reset code");
    }
    Q_INVOKABLE void submitCode(const QString &phone, const QString &code)
    {
        zvStart(verify(phone, code), lcSession(), "checking the reset code");
    }
    Q_INVOKABLE void submitPassword(const QString &password)
    {
        zvStart(reset(password), lcSession(), "setting the new password");
    }

Q_SIGNALS:
    void changed();
    // The code went out: the page's snack bar says so.
    void codeSent();
    // The password is set: the sheet closes and the page below says so.
    void done();

private:
    // The shared pattern of the three steps: busy on, error off, the request, its effect or failure,
    // busy off; nothing after the sheet closed.
    QCoro::Task<> run(std::function<QCoro::Task<>(AuthService &)> request, std::function<void()> success);

    ServiceSource m_service;
    int m_step = 1;
    bool m_busy = false;
    std::optional<QString> m_error;
    std::optional<QString> m_token;
    bool m_shown = true;
    quint64 m_showing = 0;
};
