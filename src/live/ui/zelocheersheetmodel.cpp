#include "zelocheersheetmodel.h"

#include "account/accountsession.h"
#include "account/wallet/cheerrules.h"
#include "account/wallet/zeloservice.h"
#include "core/app/appcontext.h"
#include "core/async/lateguard.h"
#include "core/navigation/navigator.h"
#include "core/net/apiclient.h"
#include "core/net/apiexception.h"
#include "core/net/networkerror.h"
#include "core/diag/zvlog.h"
#include "core/registry/fallbacks.h"
#include "core/registry/providers.h"
#include "core/text/s.h"
#include "design/views/zvfriendlynetworkerror.h"

ZeloCheerSheetModel::Dependencies ZeloCheerSheetModel::defaultDependencies()
{
    Dependencies deps;
    deps.auth = AccountSession::auth;
    deps.client = [] { return &zvApp().client(); };
    deps.notice = [](const QString &text) {
        if (Navigator *navigator = Providers::get<Navigator>())
            navigator->showNotice(text);
    };
    return deps;
}

ZeloCheerSheetModel::ZeloCheerSheetModel(QObject *parent)
    : ZeloCheerSheetModel(Dependencies(), parent)
{
}

ZeloCheerSheetModel::ZeloCheerSheetModel(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_deps(withFallbacks(std::move(dependencies), defaultDependencies(), &Dependencies::auth, &Dependencies::client,
                           &Dependencies::notice))
{
}

QString ZeloCheerSheetModel::balanceText() const
{
    return S::zeloBolt(m_balance);
}

QVariantList ZeloCheerSheetModel::presets() const
{
    QVariantList list;
    for (const qint64 amount : CheerRules::presets)
        list.append(QVariantMap{{QStringLiteral("amount"), amount}, {QStringLiteral("label"), S::zeloBolt(amount)}});
    return list;
}

void ZeloCheerSheetModel::setCustomText(const QString &text)
{
    if (m_customText == text)
        return;
    m_customText = text;
    Q_EMIT changed();
}

void ZeloCheerSheetModel::setMessage(const QString &text)
{
    if (m_message == text)
        return;
    m_message = text;
    Q_EMIT changed();
}

int ZeloCheerSheetModel::messageMax() const
{
    return CheerRules::messageMax;
}

QString ZeloCheerSheetModel::messageCounter() const
{
    return QStringLiteral("%1/%2").arg(m_message.size()).arg(CheerRules::messageMax);
}

QString ZeloCheerSheetModel::maxQuestion() const
{
    return m_maxAsked ? S::zeloMaxQuestion(*m_maxAsked) : QString();
}

void ZeloCheerSheetModel::open(qint64 streamId, qint64 streamerId, const QString &streamerName)
{
    ++m_generation;
    // Another streamer's sheet starts with no message; a cheer whose outcome is unknown is this
    // screen's whoever it went to.
    if (streamerId != m_streamerId)
        m_message.clear();
    m_streamId = streamId;
    m_streamerId = streamerId;
    m_streamerName = streamerName;
    m_sending = false;
    m_error.clear();
    m_selected = 0;
    m_customMode = false;
    m_customText.clear();
    m_maxAsked.reset();
    m_toldUnknown = false;
    // A retry keeps its request id only while the last cheer's outcome is unknown.
    if (!m_unknown)
        m_kept.reset();
    Q_EMIT changed();
    zvStart(loadBalance(), lcLive(), "loading the Zelo balance");
}

void ZeloCheerSheetModel::close()
{
    ++m_generation;
    m_maxAsked.reset();
}

void ZeloCheerSheetModel::pickPreset(qint64 amount)
{
    if (!CheerRules::isPreset(amount))
        return;
    m_customMode = false;
    m_selected = amount;
    m_error.clear();
    m_maxAsked.reset();
    Q_EMIT changed();
}

void ZeloCheerSheetModel::enterCustom()
{
    m_customMode = true;
    m_selected = 0;
    m_maxAsked.reset();
    Q_EMIT changed();
}

void ZeloCheerSheetModel::cheerMax()
{
    if (!maxEnabled())
        return;
    m_maxAsked = m_balance;
    Q_EMIT changed();
}

void ZeloCheerSheetModel::cancelMax()
{
    if (!m_maxAsked)
        return;
    m_maxAsked.reset();
    Q_EMIT changed();
}

QCoro::Task<> ZeloCheerSheetModel::loadBalance()
{
    const LateGuard guard(this, m_generation);
    m_loadingBalance = true;
    // An unknown outcome's notice stays until the balance tells more.
    if (!m_unknown)
        m_error.clear();
    Q_EMIT changed();
    if (m_unknown) {
        const Settled settled = co_await settleUnknown();
        if (!guard)
            co_return;
        m_loadingBalance = false;
        // The viewer came back to cheer: told, the sheet stays.
        if (settled == Settled::WentThrough) {
            m_message.clear();
            m_error = S::zeloLastCheerWent();
        }
        Q_EMIT changed();
        co_return;
    }
    AuthService *auth = m_deps.auth();
    ApiClient *client = m_deps.client();
    try {
        if (!auth || !client)
            throw ApiException(S::signIn());
        const qint64 balance = co_await ZeloService(*client, *auth).balance();
        if (!guard)
            co_return;
        m_balance = balance;
        m_balanceKnown = true;
    } catch (...) {
        if (!guard)
            co_return;
        // The balance stays unknown and Max stays off; presets and a typed amount still work.
        m_balance = 0;
        m_balanceKnown = false;
        m_error = zvFriendlyNetworkError(std::current_exception(), zvApp().texts());
    }
    m_loadingBalance = false;
    Q_EMIT changed();
}

QCoro::Task<ZeloCheerSheetModel::Settled> ZeloCheerSheetModel::settleUnknown()
{
    const LateGuard guard(this, m_generation);
    AuthService *auth = m_deps.auth();
    ApiClient *client = m_deps.client();
    std::optional<qint64> now;
    try {
        if (auth && client)
            now = co_await ZeloService(*client, *auth).balance();
    } catch (...) {
        ZvLog::swallowed(lcLive(), "the balance after a cheer without an answer did not load");
    }
    if (!guard || !m_unknown)
        co_return Settled::Unread;
    if (now) {
        m_balance = *now;
        m_balanceKnown = true;
    }
    const std::optional<qint64> before = m_unknown->balanceBefore;
    if (now && before && *now <= *before - m_unknown->amount) {
        m_unknown.reset();
        m_kept.reset();
        co_return Settled::WentThrough;
    }
    if (now && before && *now == *before) {
        m_unknown.reset();
        m_error = S::zeloCheerDidNotGo();
        Q_EMIT changed();
        co_return Settled::DidNotGo;
    }
    m_error = now ? S::zeloCheerUnknown(*now) : S::zeloCheerUnknownNoBalance();
    Q_EMIT changed();
    co_return now ? Settled::Unknown : Settled::Unread;
}

void ZeloCheerSheetModel::wentThrough()
{
    // The message went with it.
    m_message.clear();
    m_kept.reset();
    m_error.clear();
    Q_EMIT changed();
    Q_EMIT closeRequested();
    m_deps.notice(S::zeloCheerSent());
}

QString ZeloCheerSheetModel::requestIdFor(const Choice &choice)
{
    if (!m_kept || !(m_kept->choice == choice))
        m_kept = Kept{choice, CheerRules::newRequestId()};
    return m_kept->requestId;
}

void ZeloCheerSheetModel::fail(const QString &text)
{
    m_sending = false;
    m_error = text;
    Q_EMIT changed();
}

namespace {

// A failure after which the cheer may have reached the service and been charged: its reply was
// lost, cut off, late or unreadable. A refusal of the service's, a connection never made or a token
// never had sent nothing that could charge.
bool mayHaveGoneThrough(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const NetworkError &error) {
        return error.kind() != NetworkError::Kind::ConnectTimeout && error.kind() != NetworkError::Kind::BadCertificate;
    } catch (...) {
        return false;
    }
}

} // namespace

QCoro::Task<> ZeloCheerSheetModel::send(bool useMax)
{
    // Also while the balance loads: the choices are not shown yet.
    if (m_sending || m_loadingBalance)
        co_return;
    if (useMax && !m_maxAsked)
        co_return;
    const LateGuard guard(this, m_generation);
    CheerRules::Amount chosen;
    if (!useMax) {
        m_maxAsked.reset();
        chosen = CheerRules::amountFor(m_selected, m_customMode, m_customText, false, m_balance);
        if (chosen.problem != CheerRules::Problem::None) {
            m_error = chosen.problem == CheerRules::Problem::MinCustom ? S::zeloMinCustom() : S::zeloPickAmount();
            Q_EMIT changed();
            co_return;
        }
    }
    m_sending = true;
    if (!m_unknown)
        m_error.clear();
    Q_EMIT changed();
    AuthService *auth = m_deps.auth();
    ApiClient *client = m_deps.client();
    if (m_unknown) {
        // The last cheer may have gone through: the balance says more first, and the first press
        // after it only tells the viewer so.
        const Settled settled = co_await settleUnknown();
        if (!guard)
            co_return;
        if (settled == Settled::WentThrough) {
            m_sending = false;
            m_maxAsked.reset();
            m_error = S::zeloLastCheerWent();
            Q_EMIT changed();
            co_return;
        }
        if ((settled == Settled::Unknown || settled == Settled::Unread) && !m_toldUnknown) {
            m_toldUnknown = true;
            m_maxAsked.reset();
            fail(settled == Settled::Unknown ? S::zeloLastCheerMayHaveGone(m_balance) : S::zeloCheerUnknownNoBalance());
            co_return;
        }
        m_error.clear();
    }
    std::optional<qint64> before = m_balanceKnown ? std::optional<qint64>(m_balance) : std::nullopt;
    qint64 amount = 0;
    bool cheerSent = false;
    std::exception_ptr failure;
    try {
        if (!auth || !client)
            throw ApiException(S::signIn());
        ZeloService service(*client, *auth);
        if (useMax) {
            // The whole balance as it is now, and only the amount the viewer said yes to.
            const qint64 balance = co_await service.balance();
            if (!guard)
                co_return;
            m_balance = balance;
            m_balanceKnown = true;
            before = balance;
            chosen = CheerRules::amountFor(0, false, QString(), true, balance);
            if (chosen.problem != CheerRules::Problem::None) {
                m_maxAsked.reset();
                fail(S::zeloPickAmount());
                co_return;
            }
            if (balance != *m_maxAsked) {
                // The balance moved since the question: it is asked again for what it is now.
                m_maxAsked = balance;
                fail(QString());
                co_return;
            }
            m_maxAsked.reset();
        }
        const QString message = CheerRules::message(m_message);
        CheerRequest request;
        request.streamerId = m_streamerId;
        request.streamId = m_streamId;
        request.amount = chosen.amount;
        request.message = message;
        request.useMax = chosen.useMax;
        request.custom = chosen.custom;
        request.requestId = requestIdFor(Choice{chosen.useMax, chosen.useMax ? 0 : chosen.amount, chosen.custom, message});
        amount = chosen.amount;
        m_unknown.reset();
        cheerSent = true;
        co_await service.cheer(std::move(request));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!guard)
        co_return;
    if (!failure) {
        // Sending stays set: the sheet closes.
        wentThrough();
        co_return;
    }
    if (!cheerSent || !mayHaveGoneThrough(failure)) {
        // Max asks again once the balance can be read.
        m_maxAsked.reset();
        fail(zvFriendlyNetworkError(failure, zvApp().texts()));
        co_return;
    }
    // The cheer may have been charged: never "try again". The balance is read again and tells what
    // it can; the sheet stays until then.
    m_unknown = Unknown{amount, before};
    m_toldUnknown = false;
    m_error = S::zeloCheerUnknownNoBalance();
    Q_EMIT changed();
    const Settled settled = co_await settleUnknown();
    if (!guard)
        co_return;
    m_sending = false;
    Q_EMIT changed();
    if (settled == Settled::WentThrough)
        wentThrough();
}
