#include "loginscreenmodel.h"

#include "core/app/appcontext.h"
#include "core/async/lateguard.h"
#include "core/async/zvstart.h"
#include "core/text/s.h"
#include "session/authstate.h"
#include "signinfailuretext.h"

#include <QRegularExpression>

LoginScreenModel::LoginScreenModel(QObject *parent)
    : QObject(parent)
{
    // A failure shown follows a switch of the language.
    connect(&zvApp().texts(), &S::languageChanged, this, &LoginScreenModel::changed);
}

void LoginScreenModel::setAuth(AuthState *auth)
{
    if (m_auth == auth)
        return;
    if (m_auth)
        disconnect(m_auth, nullptr, this, nullptr);
    m_auth = auth;
    if (m_auth)
        connect(m_auth, &AuthState::changed, this, &LoginScreenModel::changed);
    Q_EMIT authChanged();
    Q_EMIT changed();
}

QString LoginScreenModel::message() const
{
    if (!m_error.isEmpty())
        return m_error;
    return signInFailureText(m_failure, S::persianNow());
}

bool LoginScreenModel::busy() const
{
    return m_auth && m_auth->loading();
}

QString LoginScreenModel::checkRegistration(const QString &username, const QString &phone, const QString &password,
                                            const QString &confirmation)
{
    static const QRegularExpression spaces(QStringLiteral("\\s"));
    static const QRegularExpression mobile(QStringLiteral("^09\\d{9}$"));
    if (username.trimmed().size() < 3)
        return S::registerUsernameInvalid();
    if (!mobile.match(phone.trimmed().remove(spaces)).hasMatch())
        return S::registerPhoneInvalid();
    if (password.size() < 6)
        return S::registerPasswordShort();
    if (password != confirmation)
        return S::passwordsMismatch();
    return {};
}

bool LoginScreenModel::isCode(const QString &code)
{
    static const QRegularExpression six(QStringLiteral("^\\d{6}$"));
    return six.match(code.trimmed()).hasMatch();
}

void LoginScreenModel::setError(const QString &error)
{
    m_error = error;
    m_failure = ZvError();
    Q_EMIT changed();
}

void LoginScreenModel::takeFailure(quint64 form)
{
    // The user has gone to another form meanwhile: the failure belonged to the one left.
    if (form != m_form)
        return;
    // A step superseded by a newer one ends without a failure of its own: nothing to say.
    m_failure = m_auth ? m_auth->failure() : ZvError();
    Q_EMIT changed();
}

void LoginScreenModel::switchTab(Tab tab)
{
    m_tab = tab;
    m_step = 1;
    ++m_form;
    setError({});
}

void LoginScreenModel::backToStep1()
{
    m_step = 1;
    ++m_form;
    setError({});
}

void LoginScreenModel::forgetFailure()
{
    ++m_form;
    setError({});
}

void LoginScreenModel::submitLogin(const QString &identifier, const QString &password)
{
    // A step under way (a second Enter) sends nothing: one submit, one request.
    if (busy())
        return;
    setError({});
    // Empty values go out too: the service answers them with its own message.
    zvStart(login(identifier.trimmed(), password), lcSession(), "signing in");
}

void LoginScreenModel::submitRegisterStep1(const QString &username, const QString &phone, const QString &email,
                                           const QString &password, const QString &confirmation)
{
    if (busy())
        return;
    setError({});
    const QString failed = checkRegistration(username, phone, password, confirmation);
    if (!failed.isEmpty()) {
        setError(failed);
        return;
    }
    m_phone = phone.trimmed();
    Q_EMIT changed();
    // The phone goes out as typed (inner spaces kept); the service normalises it.
    zvStart(sendCode(username.trimmed(), phone.trimmed(), password, email.trimmed()),
            lcSession(), "sending the registration code");
}

void LoginScreenModel::submitRegisterStep2(const QString &code)
{
    // The code creates the account: sent twice, the second is refused as used and the first one's
    // sign-in is dropped for it.
    if (busy())
        return;
    setError({});
    if (!isCode(code)) {
        setError(S::registerOtpInvalid());
        return;
    }
    zvStart(complete(codePhone(), code.trimmed()), lcSession(), "completing the registration");
}

QCoro::Task<> LoginScreenModel::login(QString identifier, QString password)
{
    if (!m_auth)
        co_return;
    const quint64 form = m_form;
    const LateGuard guard(this);
    const bool ok = co_await m_auth->login(std::move(identifier), std::move(password));
    if (!guard || !m_auth)
        co_return;
    if (!ok) {
        // A refusal not in the app's language reads as the usual one: a wrong name or password.
        takeFailure(form);
        co_return;
    }
    Q_EMIT done(S::signedInAs(m_auth->user() ? m_auth->user()->username() : QString()));
}

QCoro::Task<> LoginScreenModel::sendCode(QString username, QString phone, QString password, QString email)
{
    if (!m_auth)
        co_return;
    const quint64 form = m_form;
    const LateGuard guard(this);
    const bool ok = co_await m_auth->registerSendOtp(std::move(username), std::move(phone), std::move(password),
                                                     std::move(email));
    if (!guard)
        co_return;
    if (!ok) {
        takeFailure(form);
        co_return;
    }
    m_step = 2;
    Q_EMIT codeSent();
    setError({});
}

QCoro::Task<> LoginScreenModel::complete(QString phone, QString code)
{
    if (!m_auth)
        co_return;
    const quint64 form = m_form;
    const LateGuard guard(this);
    const bool ok = co_await m_auth->registerComplete(std::move(phone), std::move(code));
    if (!guard)
        co_return;
    if (!ok) {
        takeFailure(form);
        co_return;
    }
    Q_EMIT done(S::registerSuccess());
}
