#include "subscribescreenmodel.h"

#include "account/subscriptions/subscriptionservice.h"
#include "account/userservice.h"
#include "core/async/lateguard.h"
#include "core/diag/zvlog.h"
#include "core/net/apiclient.h"
#include "design/s.h"
#include "design/views/zvfriendlynetworkerror.h"

namespace {

// The viewer's status, or none when it could not be read: a failure is never "not subscribed" said
// as a fact, and never keeps the catalogue from showing.
QCoro::Task<std::optional<SubStatus>> readStatus(ApiClient *client, AuthService *auth, qint64 streamerId)
{
    try {
        UserService service(*client, *auth);
        co_return co_await service.subStatus(streamerId);
    } catch (...) {
        ZvLog::swallowed(lcAccount(), "the subscription status did not load", std::current_exception());
        co_return std::nullopt;
    }
}

} // namespace

SubscribeScreenModel::SubscribeScreenModel(QObject *parent)
    : SubscribeScreenModel(defaultDependencies(), parent)
{
}

SubscribeScreenModel::SubscribeScreenModel(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_deps(std::move(dependencies))
{
    connect(S::instance(), &S::languageChanged, this, &SubscribeScreenModel::changed);
}

void SubscribeScreenModel::setStreamerId(qint64 id)
{
    if (m_streamerId == id)
        return;
    m_streamerId = id;
    Q_EMIT changed();
}

void SubscribeScreenModel::setStreamerName(const QString &name)
{
    if (m_streamerName == name)
        return;
    m_streamerName = name;
    Q_EMIT changed();
}

void SubscribeScreenModel::notice(const QString &text) const
{
    if (m_deps.notice && !text.isEmpty())
        m_deps.notice(text);
}

QCoro::Task<> SubscribeScreenModel::load()
{
    ++m_loads;
    const LateGuard guard(this, m_loads);
    m_loading = true;
    m_error = {};
    Q_EMIT changed();
    AuthService *auth = m_deps.auth();
    ApiClient *client = m_deps.client();
    if (!auth || !client) {
        m_loading = false;
        Q_EMIT changed();
        co_return;
    }
    const qint64 streamerId = m_streamerId;
    try {
        SubscriptionService service(*client, *auth);
        SubCatalog catalog = co_await service.fetchTiers(streamerId);
        if (!guard)
            co_return;
        // Signed out there is nothing to ask; a status that fails to read shows no pill.
        std::optional<SubStatus> status;
        if (m_deps.viewer()) {
            status = co_await readStatus(client, auth, streamerId);
            if (!guard)
                co_return;
        }
        m_status = status.value_or(SubStatus::none());
        m_catalog = std::move(catalog);
        // Every load starts again from the lowest tier and its shortest duration.
        if (!m_catalog->tiers().isEmpty()) {
            const SubTierInfo &first = m_catalog->tiers().first();
            m_chosenTier = first.tier;
            if (!first.prices.isEmpty())
                m_chosenMonths = first.prices.first().months;
        }
    } catch (...) {
        if (!guard)
            co_return;
        m_error = ZvError::fromCurrentException();
    }
    m_loading = false;
    Q_EMIT changed();
}

void SubscribeScreenModel::selectTier(int tier)
{
    if (!m_catalog || m_buying)
        return;
    for (const SubTierInfo &t : m_catalog->tiers()) {
        if (t.tier != tier)
            continue;
        m_chosenTier = tier;
        const bool offersChosen = std::any_of(t.prices.begin(), t.prices.end(), [this](const SubTierPrice &p) { return p.months == m_chosenMonths; });
        if (!t.prices.isEmpty() && !offersChosen)
            m_chosenMonths = t.prices.first().months;
        Q_EMIT changed();
        return;
    }
}

void SubscribeScreenModel::selectMonths(int months)
{
    const SubTierInfo *tier = selectedTier();
    if (!tier || m_buying)
        return;
    for (const SubTierPrice &p : tier->prices) {
        if (p.months == months) {
            m_chosenMonths = months;
            Q_EMIT changed();
            return;
        }
    }
}

const SubTierInfo *SubscribeScreenModel::selectedTier() const
{
    if (!m_catalog || m_catalog->tiers().isEmpty())
        return nullptr;
    for (const SubTierInfo &t : m_catalog->tiers()) {
        if (t.tier == m_chosenTier)
            return &t;
    }
    return &m_catalog->tiers().first();
}

const SubTierPrice *SubscribeScreenModel::selectedPrice() const
{
    const SubTierInfo *tier = selectedTier();
    if (!tier || tier->prices.isEmpty())
        return nullptr;
    for (const SubTierPrice &p : tier->prices) {
        if (p.months == m_chosenMonths)
            return &p;
    }
    return &tier->prices.first();
}

QCoro::Task<bool> SubscribeScreenModel::confirmedAt(int tier)
{
    AuthService *auth = m_deps.auth();
    ApiClient *client = m_deps.client();
    if (!auth || !client)
        co_return false;
    const std::optional<SubStatus> status = co_await readStatus(client, auth, m_streamerId);
    co_return status && status->subscribed() && status->tier() >= tier;
}

QCoro::Task<> SubscribeScreenModel::buy()
{
    const LateGuard guard(this);
    const SubTierInfo *tier = selectedTier();
    const SubTierPrice *price = selectedPrice();
    if (m_buying || m_loading || !tier || !price)
        co_return;
    // What the page shows now: a tab and a chip, not whatever the raw choice held before.
    const qint64 streamerId = m_streamerId;
    const int boughtTier = tier->tier;
    const int boughtMonths = price->months;
    if (!m_deps.viewer()) {
        co_await m_deps.signInPage();
        if (!guard || !m_deps.viewer() || m_buying)
            co_return;
    }
    AuthService *auth = m_deps.auth();
    ApiClient *client = m_deps.client();
    if (!auth || !client)
        co_return;
    m_buying = true;
    Q_EMIT changed();
    bool on = false;
    try {
        SubscriptionService service(*client, *auth);
        const PaymentRequestResult result = co_await service.requestPayment(streamerId, boughtTier, boughtMonths);
        if (!guard)
            co_return;
        switch (result.next()) {
        case PaymentRequestResult::Next::Activated:
            notice(S::subscriptionActivated());
            on = true;
            break;
        case PaymentRequestResult::Next::NoPaymentPage:
            // A success with no page to pay on has bought nothing.
            notice(S::invalidPaymentUrl());
            break;
        case PaymentRequestResult::Next::Pay: {
            const std::optional<PaymentOutcome> outcome = co_await m_deps.paymentPage(*result.paymentUrl, S::paySubscription());
            if (!guard)
                co_return;
            if (outcome == PaymentOutcome::Success) {
                // The page's return only says the browser came back: the service's status says
                // whether the subscription is on.
                on = co_await confirmedAt(boughtTier);
                if (!guard)
                    co_return;
                notice(on ? PaymentOutcomes::noticeText(outcome) : S::paymentUnknownMsg());
            } else {
                notice(PaymentOutcomes::noticeText(outcome));
            }
            break;
        }
        }
    } catch (...) {
        if (!guard)
            co_return;
        notice(zvFriendlyNetworkError(std::current_exception(), *S::instance()));
    }
    m_buying = false;
    Q_EMIT changed();
    if (on)
        Q_EMIT activated();
}

bool SubscribeScreenModel::notEnabled() const
{
    return !m_loading && m_error.isNull() && (!m_catalog || !m_catalog->subEnabled() || m_catalog->tiers().isEmpty());
}

QString SubscribeScreenModel::displayName() const
{
    if (m_catalog && !m_catalog->streamerName().isEmpty())
        return m_catalog->streamerName();
    return m_streamerName;
}

QString SubscribeScreenModel::titleText() const
{
    return S::subscribeTitle(displayName());
}

QString SubscribeScreenModel::subscribedText() const
{
    return m_status.subscribed() ? S::currentlySubbed(m_status.tier()) : QString();
}

QString SubscribeScreenModel::markOf(int tier)
{
    switch (tier) {
    case 2:
        return QStringLiteral("\U0001F31F");
    case 3:
        return QStringLiteral("\U0001F48E");
    default:
        return QStringLiteral("\u2B50");
    }
}

QVariantList SubscribeScreenModel::tierTabs() const
{
    QVariantList out;
    if (!m_catalog)
        return out;
    const SubTierInfo *marked = selectedTier();
    for (const SubTierInfo &t : m_catalog->tiers()) {
        out << QVariantMap{{QStringLiteral("tier"), t.tier},
                           {QStringLiteral("mark"), markOf(t.tier)},
                           {QStringLiteral("name"), t.name},
                           {QStringLiteral("selected"), marked && marked->tier == t.tier}};
    }
    return out;
}

QString SubscribeScreenModel::tierMark() const
{
    const SubTierInfo *tier = selectedTier();
    return tier ? markOf(tier->tier) : QString();
}

QString SubscribeScreenModel::tierEmojisText() const
{
    const SubTierInfo *tier = selectedTier();
    return tier ? S::subEmojisCount(tier->emojiCount) : QString();
}

QVariantList SubscribeScreenModel::durationChips() const
{
    QVariantList out;
    const SubTierInfo *tier = selectedTier();
    if (!tier)
        return out;
    const SubTierPrice *marked = selectedPrice();
    for (const SubTierPrice &p : tier->prices) {
        // The label and the discount run together: "3m (−15%)", with the same "%" in both languages.
        const QString label = p.discountPct >= 1
            ? p.label + QStringLiteral(" (\u2212") + QString::number(p.discountPct) + QStringLiteral("%)")
            : p.label;
        out << QVariantMap{{QStringLiteral("months"), p.months},
                           {QStringLiteral("label"), label},
                           {QStringLiteral("selected"), marked && marked->months == p.months}};
    }
    return out;
}

QString SubscribeScreenModel::badgeUrl() const
{
    const SubTierPrice *price = selectedPrice();
    if (!m_catalog || !price)
        return {};
    return m_catalog->badgeUrlForMonths(price->months).value_or(QString());
}

QString SubscribeScreenModel::badgeLabel() const
{
    const SubTierPrice *price = selectedPrice();
    return price ? price->label : QString();
}

QString SubscribeScreenModel::dueText() const
{
    const SubTierPrice *price = selectedPrice();
    return price ? S::tomanAmount(price->gatewayToman) : QString();
}

QString SubscribeScreenModel::vatText() const
{
    const SubTierPrice *price = selectedPrice();
    return price && price->vatToman > 0 ? S::includesVat(S::tomanAmount(price->vatToman)) : QString();
}
