/*
 * Runs the three steps of a password reset through one shared coroutine, which handles the busy
 * flag, the error text and late results. Each step passes in its request and what to do on
 * success; the token from the code check is kept for the last step. Closing or reopening the sheet
 * wipes all of this.
 */
#include "passwordresetmodel.h"

#include "core/async/lateguard.h"
#include "core/net/apiexception.h"
#include "core/registry/providers.h"
#include "session/authservice.h"
#include "session/authstate.h"
#include "signinfailuretext.h"

PasswordResetModel::PasswordResetModel(QObject *parent)
    : PasswordResetModel([]() -> AuthService * {
        AuthState *auth = Providers::get<AuthState>();
        return auth ? &auth->authService() : nullptr;
    },
                         parent)
{
}

PasswordResetModel::PasswordResetModel(ServiceSource service, QObject *parent)
    : QObject(parent)
    , m_service(std::move(service))
{
}

void PasswordResetModel::setShown(bool shown)
{
    if (m_shown == shown)
        return;
    m_shown = shown;
    ++m_showing;
    // Whatever was shown before is gone; the next showing starts over.
    m_step = 1;
    // A request cut off by this change returns in run() before its own reset of the flag, so it is
    // cleared here; otherwise the next showing would stay busy.
    m_busy = false;
    m_error.reset();
    m_token.reset();
    Q_EMIT changed();
}

QString PasswordResetModel::latinDigits(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        const char16_t u = c.unicode();
        // Only the offset within the block counts: U+06F5 minus U+06F0 is 5, which gives '5'.
        // Other characters stay as they are.
        if (u >= 0x06F0 && u <= 0x06F9) // Persian
            c = QChar(u'0' + (u - 0x06F0));
        else if (u >= 0x0660 && u <= 0x0669) // Arabic-Indic
            c = QChar(u'0' + (u - 0x0660));
    }
    return out;
}

QCoro::Task<> PasswordResetModel::run(std::function<QCoro::Task<>(AuthService &)> request, std::function<void()> success)
{
    // The button is disabled meanwhile; a second press that still gets here is not a second request.
    if (m_busy || !m_shown)
        co_return;
    const LateGuard guard(this, m_showing);
    m_busy = true;
    m_error.reset();
    Q_EMIT changed();
    std::exception_ptr failure;
    try {
        AuthService *service = m_service ? m_service() : nullptr;
        if (!service)
            throw ApiException(QStringLiteral("Not available"));
        co_await request(*service);
    } catch (...) {
        // The failure is kept so that one guard check below covers both outcomes before a member
        // is touched.
        failure = std::current_exception();
    }
    if (!guard)
        co_return;
    if (failure)
        m_error = signInFailureText(ZvError::fromException(failure), S::persianNow());
    else
        success();
    m_busy = false;
    Q_EMIT changed();
}

QCoro::Task<> PasswordResetModel::sendCode(QString phone)
{
    return run([phone = phone.trimmed()](AuthService &auth) { return auth.passwordResetSmsRequest(phone); },
               [this] {
                   m_step = 2;
                   Q_EMIT codeSent();
               });
}

QCoro::Task<> PasswordResetModel::verify(QString phone, QString code)
{
    // The request writes here rather than into the model; the token reaches m_token only in the
    // success step, after run() has checked its guard.
    auto token = std::make_shared<QString>();
    return run(
        [phone = phone.trimmed(), code = latinDigits(code.trimmed()), token](AuthService &auth) -> QCoro::Task<> {
            *token = co_await auth.passwordResetSmsVerify(phone, code);
        },
        [this, token] {
            m_token = *token;
            m_step = 3;
        });
}

QCoro::Task<> PasswordResetModel::reset(QString password)
{
    // Without a token nothing is sent and no signal goes out.
    if (!m_token)
        return []() -> QCoro::Task<> { co_return; }();
    return run([password, token = *m_token](AuthService &auth) { return auth.passwordResetWithToken(token, password); },
               [this] { Q_EMIT done(); });
}
