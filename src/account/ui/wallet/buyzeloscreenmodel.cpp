#include "buyzeloscreenmodel.h"

#include "account/accountsession.h"
#include "account/wallet/zeloservice.h"
#include "core/app/appcontext.h"
#include "core/async/lateguard.h"
#include "core/diag/zvlog.h"
#include "core/navigation/navigator.h"
#include "core/net/apiclient.h"
#include "core/registry/providers.h"
#include "core/text/s.h"
#include "design/views/zvfriendlynetworkerror.h"
#include "session/authstate.h"

namespace {

// The viewer's balance, or none when it could not be read: a failure is never a balance of 0.
QCoro::Task<std::optional<qint64>> readBalance(ApiClient *client, AuthService *auth)
{
    try {
        ZeloService service(*client, *auth);
        co_return co_await service.balance();
    } catch (...) {
        ZvLog::swallowed(lcAccount(), "the Zelo balance did not load", std::current_exception());
        co_return std::nullopt;
    }
}

} // namespace

BuyZeloScreenModel::BuyZeloScreenModel(QObject *parent)
    : BuyZeloScreenModel(defaultDependencies(), parent)
{
}

BuyZeloScreenModel::BuyZeloScreenModel(Dependencies dependencies, QObject *parent)
    : ScreenModel(lcAccount(), {"loading the Zelo packages", "refreshing the Zelo packages"}, parent)
    , m_deps(std::move(dependencies))
{
    connect(&zvApp().texts(), &S::languageChanged, this, &BuyZeloScreenModel::changed);
    connect(&m_cardRows, &RowListModel::rowsReplaced, this, &BuyZeloScreenModel::cardsChanged);
    m_cardRows.follow(this, &BuyZeloScreenModel::changed, [this] { return cards(); });
    // Signing in or out anywhere while the page is open: the balance shown is the new viewer's.
    if (AuthState *auth = Providers::get<AuthState>()) {
        connect(auth, &AuthState::changed, this, [this] {
            if (AccountSession::idOf(m_deps.viewer()) == m_loadedFor) {
                Q_EMIT changed();
                return;
            }
            zvStart(load(), lcAccount(), "loading the new viewer's Zelo packages");
        });
    }
}

void BuyZeloScreenModel::notice(const QString &text) const
{
    if (m_deps.notice && !text.isEmpty())
        m_deps.notice(text);
}

bool BuyZeloScreenModel::prepare()
{
    const std::optional<ZvUser> viewer = m_deps.viewer();
    if (AccountSession::idOf(viewer) != m_loadedFor) {
        // Another viewer: the balance shown was someone else's, and so was a payment held.
        m_balance = 0;
        m_pending.reset();
        m_balanceState = viewer ? BalanceState::Failed : BalanceState::NotAsked;
    }
    m_loadedFor = AccountSession::idOf(viewer);
    return m_deps.auth() && m_deps.client();
}

QCoro::Task<> BuyZeloScreenModel::read(const LateGuard &guard)
{
    const std::optional<ZvUser> viewer = m_deps.viewer();
    AuthService *auth = m_deps.auth();
    ApiClient *client = m_deps.client();
    ZeloService service(*client, *auth);
    QList<ZeloPackage> packages = co_await service.packages();
    if (!guard)
        co_return;
    std::optional<qint64> balance;
    if (viewer) {
        balance = co_await readBalance(client, auth);
        if (!guard)
            co_return;
    }
    m_packages = std::move(packages);
    m_balance = balance.value_or(0);
    m_balanceState = !viewer ? BalanceState::NotAsked : balance ? BalanceState::Known
                                                                : BalanceState::Failed;
    // A payment held: the balance read now decides it.
    if (m_pending && balance)
        settle(*balance);
}

QCoro::Task<> BuyZeloScreenModel::buy(int cardIndex)
{
    const LateGuard guard(this);
    if (!canBuy() || cardIndex < 0 || cardIndex >= m_packages.size())
        co_return;
    // The package as the card shows it now: a reload while the sign-in page is open must not turn
    // the tap into a purchase of another package. The service reads the index in its list as it is
    // now, so the purchase names where that package stands after the reload; gone, nothing is bought.
    ZeloPackage package = m_packages.at(cardIndex);
    if (!signedIn()) {
        co_await m_deps.signInPage();
        if (!guard || !signedIn() || !canBuy())
            co_return;
        const std::optional<ZeloPackage> standing = ZeloPackage::findIn(m_packages, package);
        if (!standing)
            co_return;
        package = *standing;
    }
    AuthService *auth = m_deps.auth();
    ApiClient *client = m_deps.client();
    if (!auth || !client)
        co_return;
    m_buying = true;
    Q_EMIT changed();
    try {
        // What the balance was before: this payment shows as a balance grown by the package at least.
        // Unread, nothing afterwards could tell, so nothing is bought.
        ZeloService service(*client, *auth);
        const qint64 before = co_await service.balance();
        if (!guard)
            co_return;
        const QString url = co_await service.buyPackage(package);
        if (!guard)
            co_return;
        const std::optional<PaymentOutcome> outcome = co_await m_deps.paymentPage(url, S::buyZelo());
        if (!guard)
            co_return;
        // Whatever the outcome: the balance again, against the one before; until it is read, no
        // package is offered.
        m_pending = Pending{before, package.amount, outcome};
        m_buying = false;
        co_await load();
        if (!guard)
            co_return;
        if (m_pending && m_balanceState == BalanceState::Failed)
            notice(S::paymentUnknownMsg());
    } catch (...) {
        if (!guard)
            co_return;
        notice(zvFriendlyNetworkError(std::current_exception(), zvApp().texts()));
    }
    m_buying = false;
    Q_EMIT changed();
}

BuyZeloScreenModel::Verdict BuyZeloScreenModel::verdictOf(qint64 before, qint64 after, qint64 amount)
{
    if (amount > 0 && after - before >= amount)
        return Verdict::Applied;
    if (after == before)
        return Verdict::NotApplied;
    return Verdict::Unclear;
}

void BuyZeloScreenModel::settle(qint64 balance)
{
    // Unclear (another credit or spending meanwhile): this payment may be in it, or not.
    const Verdict verdict = verdictOf(m_pending->before, balance, m_pending->amount);
    notice(PurchasePage::noticeFor(verdict, m_pending->outcome));
    if (verdict != Verdict::Unclear)
        m_pending.reset();
}

QString BuyZeloScreenModel::errorText() const
{
    return !hasError() ? QString() : zvFriendlyNetworkError(error(), zvApp().texts());
}

QString BuyZeloScreenModel::balanceText() const
{
    // Never a 0 that looks real when the balance could not be read.
    if (m_balanceState == BalanceState::Failed)
        return QStringLiteral("\u2014");
    return S::zeloCount(balance());
}

QVariantList BuyZeloScreenModel::cards() const
{
    QVariantList out;
    for (const ZeloPackage &p : m_packages) {
        const qint64 detail = p.detailPrice();
        QString detailText;
        if (p.vatToman > 0)
            detailText = S::includesVat(S::tomanAmount(p.vatToman));
        else if (detail > 0)
            detailText = S::tomanAmount(detail);
        out << QVariantMap{{QStringLiteral("amountText"), QString::number(p.amount)},
                           {QStringLiteral("discountText"), p.discountPct > 0 ? S::discountPct(p.discountPct) : QString()},
                           {QStringLiteral("priceText"), S::tomanAmount(p.shownPrice())},
                           {QStringLiteral("detailText"), detailText},
                           {QStringLiteral("accessibleName"), S::zeloCount(p.amount) + QStringLiteral(", ") + S::tomanAmount(p.shownPrice())}};
    }
    return out;
}
