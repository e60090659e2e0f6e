/*
 * Loads the viewer's wallet and turns it into the texts and rows QML shows. prepare() notes whose
 * wallet is asked for and whether a sign-in is needed, then read() stores the whole payload at
 * once. A change of viewer and the closing of the sign-in page both start a new load, which goes
 * through prepare() again. The row functions are static and depend only on their argument; the two
 * list getters gather their results into maps.
 */
#include "activityscreenmodel.h"

#include "account/accountsession.h"
#include "core/app/appcontext.h"
#include "core/async/lateguard.h"
#include "core/navigation/navigator.h"
#include "core/net/apiclient.h"
#include "core/registry/providers.h"
#include "core/text/outsidetext.h"
#include "core/text/s.h"
#include "session/authstate.h"

namespace {

const QString dot = QStringLiteral(" \u00B7 ");

} // namespace

ActivityScreenModel::Dependencies ActivityScreenModel::defaultDependencies()
{
    Dependencies dependencies;
    dependencies.viewer = [] { return AccountSession::viewer(); };
    dependencies.auth = [] { return AccountSession::auth(); };
    dependencies.client = [] { return &zvApp().client(); };
    dependencies.signInPage = [] { return AccountSession::openSignIn(QStringLiteral("activity")); };
    return dependencies;
}

ActivityScreenModel::ActivityScreenModel(QObject *parent)
    : ActivityScreenModel(defaultDependencies(), parent)
{
}

// The dependencies are taken as given, with no defaults filled in, and are called without a test,
// so all four must be set.
ActivityScreenModel::ActivityScreenModel(Dependencies dependencies, QObject *parent)
    : ScreenModel(lcAccount(), {"loading the activity", "refreshing the activity"}, parent)
    , m_deps(std::move(dependencies))
{
    // Signing in or out anywhere while the page is open: the page shows the new viewer's wallet.
    if (AuthState *auth = Providers::get<AuthState>()) {
        connect(auth, &AuthState::changed, this, [this] {
            // Compares ids, so a change that leaves the same viewer loads nothing: loaded for 7
            // and still 7 is ignored, while 7 to none loads, and prepare() then drops the payload.
            if (AccountSession::idOf(m_deps.viewer()) != m_loadedFor)
                zvStart(load(), lcAccount(), "loading the new viewer's activity");
        });
    }
}

bool ActivityScreenModel::prepare()
{
    const std::optional<ZvUser> viewer = m_deps.viewer();
    // Set before the read starts, so a session change during it is compared with the viewer being
    // loaded.
    m_loadedFor = AccountSession::idOf(viewer);
    // A missing service or client counts as signed out too, because read() dereferences both.
    m_needsSignIn = !viewer || !m_deps.auth() || !m_deps.client();
    if (m_needsSignIn)
        m_payload.reset();
    return !m_needsSignIn;
}

QCoro::Task<> ActivityScreenModel::read(const LateGuard &guard)
{
    ActivityService service(*m_deps.client(), *m_deps.auth());
    ActivityPayload payload = co_await service.fetchAll();
    if (!guard)
        co_return;
    m_payload = std::move(payload);
}

QCoro::Task<> ActivityScreenModel::signIn()
{
    const LateGuard guard(this);
    co_await m_deps.signInPage();
    if (!guard)
        co_return;
    // Loads even if the page was closed without signing in: prepare() then finds no viewer and the
    // sign-in button stays.
    zvStart(load(), lcAccount(), "loading the activity after signing in");
}

QString ActivityScreenModel::balanceText() const
{
    // The 0 only stands in while there is no payload, when hasPayload() is false.
    return S::zeloBolt(m_payload ? m_payload->balance.balance : 0);
}

QString ActivityScreenModel::lifetimeText() const
{
    return QString::number(m_payload ? m_payload->balance.lifetimeSpent : 0);
}

QString ActivityScreenModel::subscriptionTitle(const MySubscription &sub)
{
    return sub.streamerName.isEmpty() ? sub.streamerUsername : sub.streamerName;
}

// Tier 2 for 3 months gives "T2 · 3m"; the end follows after another dot when there is one.
QString ActivityScreenModel::subscriptionSubtitle(const MySubscription &sub)
{
    QString out = QStringLiteral("T%1").arg(sub.tier) + dot + QStringLiteral("%1m").arg(sub.months);
    // A date reads left to right in both languages (its digit groups keep their order in Persian).
    if (sub.expiresAt)
        out += dot + OutsideText::leftToRight(*sub.expiresAt);
    return out;
}

QString ActivityScreenModel::transactionTitle(const ZeloTransaction &tx)
{
    return tx.type.isEmpty() ? QStringLiteral("zelo") : tx.type;
}

QString ActivityScreenModel::transactionSubtitle(const ZeloTransaction &tx)
{
    // Each outside text set apart, and the date left to right, so a Persian name or message does not
    // reorder its neighbours.
    QStringList parts;
    for (const QString &part : {OutsideText::isolated(tx.relatedName()), OutsideText::isolated(tx.message.value_or(QString())),
                                OutsideText::leftToRight(tx.createdAt.value_or(QString()))}) {
        // Empty parts are dropped before the join, so a missing message leaves no doubled dot
        // between name and date.
        if (!part.isEmpty())
            parts << part;
    }
    return parts.join(dot);
}

// 5 gives "+5" and 0 gives "0"; a negative number brings its own minus.
QString ActivityScreenModel::amountText(qint64 amount)
{
    return amount >= 1 ? QStringLiteral("+") + QString::number(amount) : QString::number(amount);
}

// Zero takes the gain colour, though amountText() gives it no plus.
QString ActivityScreenModel::amountColor(qint64 amount)
{
    return QString::fromLatin1(amount < 0 ? lossColor : gainColor);
}

QVariantList ActivityScreenModel::subscriptionsForQml() const
{
    QVariantList out;
    if (!m_payload)
        return out;
    for (const MySubscription &sub : m_payload->subscriptions) {
        const std::optional<QUrl> avatar = sub.avatarUrl();
        // QML reads these values by key, so a key renamed here must be renamed in the page as
        // well.
        out << QVariantMap{{QStringLiteral("title"), subscriptionTitle(sub)},
                           {QStringLiteral("subtitle"), subscriptionSubtitle(sub)},
                           {QStringLiteral("username"), sub.streamerUsername},
                           {QStringLiteral("avatarUrl"), avatar ? avatar->toString() : QString()}};
    }
    return out;
}

QVariantList ActivityScreenModel::transactionsForQml() const
{
    QVariantList out;
    if (!m_payload)
        return out;
    for (const ZeloTransaction &tx : m_payload->transactions) {
        out << QVariantMap{{QStringLiteral("title"), transactionTitle(tx)},
                           {QStringLiteral("subtitle"), transactionSubtitle(tx)},
                           {QStringLiteral("amountText"), amountText(tx.amount)},
                           {QStringLiteral("amountColor"), amountColor(tx.amount)}};
    }
    return out;
}
