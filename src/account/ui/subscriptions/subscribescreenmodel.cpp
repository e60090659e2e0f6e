#include "subscribescreenmodel.h"

#include "account/subscriptions/subscriptionservice.h"
#include "account/userservice.h"
#include "account/wallet/activityservice.h"
#include "core/app/appcontext.h"
#include "core/async/lateguard.h"
#include "core/diag/zvlog.h"
#include "core/net/apiclient.h"
#include "core/text/s.h"
#include "design/views/zvfriendlynetworkerror.h"

namespace {

// When the viewer's subscription to the streamer named `name` ends, from the list of the viewer's
// subscriptions; none when it names none (or no list could be read: the end then proves nothing).
QCoro::Task<std::optional<QString>> readEnd(ApiClient *client, AuthService *auth, QString name)
{
    try {
        ActivityService service(*client, *auth);
        const QList<MySubscription> subs = co_await service.fetchMySubs();
        for (const MySubscription &sub : subs) {
            if (sub.streamerName.compare(name.trimmed(), Qt::CaseInsensitive) == 0)
                co_return sub.expiresAt;
        }
    } catch (...) {
        ZvLog::swallowed(lcAccount(), "the list of subscriptions did not load", std::current_exception());
    }
    co_return std::nullopt;
}

// A length of months in Persian ("3 ماه"), Latin digits as every number the page writes.
QString persianMonths(qint64 months)
{
    return QString::number(months) + QStringLiteral(" ماه");
}

// An end as the service writes it ("2027-01-18 20:00:00", ISO with or without a zone).
std::optional<QDateTime> endMoment(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    QString written = text->trimmed();
    written.replace(QLatin1Char(' '), QLatin1Char('T'));
    const QDateTime at = QDateTime::fromString(written, Qt::ISODateWithMs);
    return at.isValid() ? std::optional(at) : std::nullopt;
}

} // namespace

SubscribeScreenModel::Verdict SubscribeScreenModel::verdictOf(const Reading &before, const Reading &after, int tier)
{
    const bool atTierNow = after.status.subscribed() && after.status.tier() == tier;
    const bool atTierBefore = before.status.subscribed() && before.status.tier() == tier;
    const std::optional<QDateTime> endBefore = endMoment(before.end);
    const std::optional<QDateTime> endAfter = endMoment(after.end);
    // This payment shows as the tier bought with an end moved later; a subscription that was not at
    // that tier before and is now moved to it.
    if (atTierNow && (!atTierBefore || (endBefore && endAfter && *endAfter > *endBefore)))
        return Verdict::Applied;
    // Nothing moved: the payment did not go through.
    if (after.status.subscribed() == before.status.subscribed() && after.status.tier() == before.status.tier()
        && after.end == before.end)
        return Verdict::NotApplied;
    return Verdict::Unclear;
}

QCoro::Task<SubscribeScreenModel::Reading> SubscribeScreenModel::read(ApiClient *client, AuthService *auth, qint64 streamerId,
                                                                      QString name)
{
    // A status that cannot be read raises: it is never "not subscribed" said as a fact.
    UserService service(*client, *auth);
    Reading reading{co_await service.subStatus(streamerId), {}};
    if (reading.status.subscribed())
        reading.end = co_await readEnd(client, auth, std::move(name));
    co_return reading;
}

SubscribeScreenModel::SubscribeScreenModel(QObject *parent)
    : SubscribeScreenModel(defaultDependencies(), parent)
{
}

SubscribeScreenModel::SubscribeScreenModel(Dependencies dependencies, QObject *parent)
    : ScreenModel(lcAccount(), {"loading the subscription", "refreshing the subscription"}, parent)
    , m_deps(std::move(dependencies))
{
    connect(&zvApp().texts(), &S::languageChanged, this, &SubscribeScreenModel::changed);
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

bool SubscribeScreenModel::prepare()
{
    return m_deps.auth() && m_deps.client();
}

QCoro::Task<> SubscribeScreenModel::read(const LateGuard &guard)
{
    AuthService *auth = m_deps.auth();
    ApiClient *client = m_deps.client();
    const qint64 streamerId = m_streamerId;
    SubscriptionService service(*client, *auth);
    SubCatalog catalog = co_await service.fetchTiers(streamerId);
    if (!guard)
        co_return;
    m_catalog = std::move(catalog);
    // Signed out there is nothing to ask. A status that cannot be read is no "not subscribed":
    // the page shows the error, with Retry and nothing to buy.
    if (m_deps.viewer()) {
        const Reading now = co_await read(client, auth, streamerId, displayName());
        if (!guard)
            co_return;
        m_status = now.status;
        // A payment held after a status that could not be read: this read decides it.
        if (m_pending)
            settle(now);
    } else {
        m_status = SubStatus::none();
    }
    // Every load starts again from the lowest tier and its shortest duration.
    if (!m_catalog->tiers().isEmpty()) {
        const SubTierInfo &first = m_catalog->tiers().first();
        m_chosenTier = first.tier;
        if (!first.prices.isEmpty())
            m_chosenMonths = first.prices.first().months;
    }
}

bool SubscribeScreenModel::settle(const Reading &after)
{
    const Pending pending = *m_pending;
    const Verdict verdict = verdictOf(pending.before, after, pending.tier);
    notice(PurchasePage::noticeFor(verdict, pending.outcome));
    // Unclear: it may have gone through, and nothing is offered until a read says it did not.
    if (verdict == Verdict::Unclear)
        return false;
    m_pending.reset();
    if (verdict != Verdict::Applied)
        return false;
    // It went through: the same purchase is not offered again on this page.
    m_bought = true;
    Q_EMIT wentThrough();
    return pending.outcome == PaymentOutcome::Success;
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

QCoro::Task<> SubscribeScreenModel::buy()
{
    const LateGuard guard(this);
    const SubTierInfo *tier = selectedTier();
    const SubTierPrice *price = selectedPrice();
    if (!canBuy() || !tier || !price)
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
    std::optional<Pending> paid;
    try {
        // How the subscription stands before: what a payment moves is read against it.
        const Reading before = co_await read(client, auth, streamerId, displayName());
        if (!guard)
            co_return;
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
            // However the page closed, the service's status says what happened, read again below.
            paid = Pending{before, boughtTier, outcome};
            break;
        }
        }
    } catch (...) {
        if (!guard)
            co_return;
        notice(zvFriendlyNetworkError(std::current_exception(), zvApp().texts()));
    }
    if (paid) {
        // However the page closed: the status again, against the one before. The choice stays.
        m_pending = paid;
        try {
            const Reading after = co_await read(client, auth, streamerId, displayName());
            if (!guard)
                co_return;
            m_status = after.status;
            on = settle(after);
        } catch (...) {
            if (!guard)
                co_return;
            // Not known yet: the error view, and its Retry reads again.
            setError(ZvError::fromCurrentException());
            notice(S::paymentUnknownMsg());
        }
    }
    m_buying = false;
    Q_EMIT changed();
    if (on)
        Q_EMIT activated();
}

bool SubscribeScreenModel::canBuy() const
{
    return !m_buying && !loading() && !hasError() && !m_pending && !m_bought && !ownerSubscribed() && selectedPrice() != nullptr;
}

bool SubscribeScreenModel::ownerSubscribed() const
{
    const std::optional<ZvUser> viewer = m_deps.viewer ? m_deps.viewer() : std::nullopt;
    return viewer && viewer->id() == m_streamerId && m_status.subscribed();
}

bool SubscribeScreenModel::notEnabled() const
{
    return !loading() && !hasError() && (!m_catalog || !m_catalog->subEnabled() || m_catalog->tiers().isEmpty());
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
        // In a Persian line a left-to-right mark keeps the minus, the digits and the percent in their
        // written order (else the minus lands right of the digits and the percent left of them).
        const QString name = shownLabel(p);
        const QString mark = zvApp().texts().isPersian() ? QStringLiteral("\u200E") : QString();
        const QString label = p.discountPct >= 1
            ? name + QStringLiteral(" (") + mark + QStringLiteral("\u2212") + QString::number(p.discountPct) + QStringLiteral("%)")
            : name;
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
    return price ? shownLabel(*price) : QString();
}

QString SubscribeScreenModel::shownLabel(const SubTierPrice &price)
{
    // In Persian a label the service wrote in Latin letters alone ("3 months", "6m") reads as the
    // months in Persian.
    const bool latinOnly = std::none_of(price.label.begin(), price.label.end(), [](QChar c) { return c.script() == QChar::Script_Arabic; });
    return zvApp().texts().isPersian() && latinOnly ? persianMonths(price.months) : price.label;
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
