#include "zelocheersheetmodel.h"

#include "account/accountsession.h"
#include "account/wallet/cheerrules.h"
#include "account/wallet/zeloservice.h"
#include "core/async/lateguard.h"
#include "core/navigation/navigator.h"
#include "core/net/apiclient.h"
#include "core/net/apiexception.h"
#include "core/registry/fallbacks.h"
#include "core/registry/providers.h"
#include "design/s.h"

ZeloCheerSheetModel::Dependencies ZeloCheerSheetModel::defaultDependencies()
{
    Dependencies deps;
    deps.auth = AccountSession::auth;
    deps.client = [] { return &ApiClient::instance(); };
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

void ZeloCheerSheetModel::open(qint64 streamId, qint64 streamerId, const QString &streamerName)
{
    ++m_generation;
    m_streamId = streamId;
    m_streamerId = streamerId;
    m_streamerName = streamerName;
    m_sending = false;
    m_balance = 0;
    m_error.clear();
    m_selected = 0;
    m_customMode = false;
    m_customText.clear();
    m_message.clear();
    m_kept.reset();
    Q_EMIT changed();
    loadBalance();
}

void ZeloCheerSheetModel::close()
{
    ++m_generation;
}

void ZeloCheerSheetModel::pickPreset(qint64 amount)
{
    if (!CheerRules::isPreset(amount))
        return;
    m_customMode = false;
    m_selected = amount;
    m_error.clear();
    Q_EMIT changed();
}

void ZeloCheerSheetModel::enterCustom()
{
    m_customMode = true;
    m_selected = 0;
    Q_EMIT changed();
}

QCoro::Task<> ZeloCheerSheetModel::loadBalance()
{
    const LateGuard guard(this, m_generation);
    m_loadingBalance = true;
    m_error.clear();
    Q_EMIT changed();
    AuthService *auth = m_deps.auth();
    ApiClient *client = m_deps.client();
    try {
        if (!auth || !client)
            throw ApiException(S::signIn());
        const qint64 balance = co_await ZeloService(*client, *auth).balance();
        if (!guard)
            co_return;
        m_balance = balance;
    } catch (...) {
        if (!guard)
            co_return;
        // The balance stays 0 and Max stays off; presets and a typed amount still work.
        m_error = ApiException::describe(std::current_exception());
    }
    m_loadingBalance = false;
    Q_EMIT changed();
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

QCoro::Task<> ZeloCheerSheetModel::send(bool useMax)
{
    // Also while the balance loads: the choices are not shown yet.
    if (m_sending || m_loadingBalance)
        co_return;
    const LateGuard guard(this, m_generation);
    CheerRules::Amount chosen;
    if (!useMax) {
        chosen = CheerRules::amountFor(m_selected, m_customMode, m_customText, false, m_balance);
        if (chosen.problem != CheerRules::Problem::None) {
            m_error = chosen.problem == CheerRules::Problem::MinCustom ? S::zeloMinCustom() : S::zeloPickAmount();
            Q_EMIT changed();
            co_return;
        }
    }
    m_sending = true;
    m_error.clear();
    Q_EMIT changed();
    AuthService *auth = m_deps.auth();
    ApiClient *client = m_deps.client();
    try {
        if (!auth || !client)
            throw ApiException(S::signIn());
        ZeloService service(*client, *auth);
        if (useMax) {
            // The whole balance as it is now, not as the sheet read it when it opened.
            const qint64 balance = co_await service.balance();
            if (!guard)
                co_return;
            m_balance = balance;
            chosen = CheerRules::amountFor(0, false, QString(), true, balance);
            if (chosen.problem != CheerRules::Problem::None) {
                fail(S::zeloPickAmount());
                co_return;
            }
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
        co_await service.cheer(std::move(request));
        if (!guard)
            co_return;
        // Sending stays set: the sheet closes.
        m_kept.reset();
        Q_EMIT closeRequested();
        m_deps.notice(S::zeloCheerSent());
    } catch (...) {
        if (!guard)
            co_return;
        fail(ApiException::describe(std::current_exception()));
    }
}
