#include "zelomembershipscreenmodel.h"

#include "account/membership/membershipservice.h"
#include "core/app/appcontext.h"
#include "core/async/lateguard.h"
#include "core/net/apiclient.h"
#include "core/text/s.h"
#include "design/views/zvfriendlynetworkerror.h"

ZeloMembershipScreenModel::ZeloMembershipScreenModel(QObject *parent)
    : ZeloMembershipScreenModel(defaultDependencies(), parent)
{
}

ZeloMembershipScreenModel::ZeloMembershipScreenModel(Dependencies dependencies, QObject *parent)
    : ScreenModel(lcAccount(), {"loading the membership", "refreshing the membership"}, parent)
    , m_deps(std::move(dependencies))
{
    connect(&zvApp().texts(), &S::languageChanged, this, &ZeloMembershipScreenModel::changed);
    connect(&m_cardRows, &RowListModel::rowsReplaced, this, &ZeloMembershipScreenModel::cardsChanged);
    m_cardRows.follow(this, &ZeloMembershipScreenModel::changed, [this] { return cards(); });
}

void ZeloMembershipScreenModel::notice(const QString &text) const
{
    if (m_deps.notice && !text.isEmpty())
        m_deps.notice(text);
}

const SitePlanInfo *ZeloMembershipScreenModel::planOf(const QString &slug) const
{
    if (!m_status)
        return nullptr;
    for (const SitePlanInfo &plan : m_status->plans) {
        if (plan.slug == slug)
            return &plan;
    }
    return nullptr;
}

bool ZeloMembershipScreenModel::prepare()
{
    return m_deps.auth() && m_deps.client();
}

QCoro::Task<> ZeloMembershipScreenModel::read(const LateGuard &guard)
{
    MembershipService service(*m_deps.client(), *m_deps.auth());
    // A payment held after a status that could not be read (or that read could not tell):
    // this read decides it.
    if (m_pending && m_pending->decideOnLoad) {
        const SiteMembershipStatus now = co_await service.fetchStatus();
        if (!guard)
            co_return;
        settle(now);
    }
    SiteMembershipStatus status = co_await service.fetchPlans(m_deps.viewer().has_value());
    if (!guard)
        co_return;
    // At first the plan held, when there is one on the page (never another plan ticked beside
    // it), else the highest.
    if (!m_selectedSlug && !status.plans.isEmpty()) {
        m_selectedSlug = status.plans.constLast().slug;
        for (const SitePlanInfo &plan : status.plans)
            if (status.hasActivePlan() && plan.slug.compare(status.plan, Qt::CaseInsensitive) == 0)
                m_selectedSlug = plan.slug;
    }
    m_status = std::move(status);
}

ZeloMembershipScreenModel::Verdict ZeloMembershipScreenModel::verdictOf(const SiteMembershipStatus &before,
                                                                        const SiteMembershipStatus &after, const QString &slug)
{
    const bool heldAfter = after.plan.compare(slug, Qt::CaseInsensitive) == 0;
    const bool heldBefore = before.plan.compare(slug, Qt::CaseInsensitive) == 0;
    // The plan bought is now held, or held with its end moved later.
    if (heldAfter && (!heldBefore || after.daysLeft > before.daysLeft))
        return Verdict::Applied;
    // The same plan, no day more: nothing was bought.
    if (after.plan.compare(before.plan, Qt::CaseInsensitive) == 0 && after.daysLeft <= before.daysLeft)
        return Verdict::NotApplied;
    return Verdict::Unclear;
}

void ZeloMembershipScreenModel::settle(const SiteMembershipStatus &after)
{
    const Verdict verdict = verdictOf(m_pending->before, after, m_pending->slug);
    notice(PurchasePage::noticeFor(verdict, m_pending->outcome));
    if (verdict == Verdict::Unclear)
        return;
    m_pending.reset();
    // A plan bought is not offered again on this page.
    m_bought = verdict == Verdict::Applied;
}

void ZeloMembershipScreenModel::select(const QString &slug)
{
    if (m_buying || !planOf(slug) || m_selectedSlug == slug)
        return;
    m_selectedSlug = slug;
    Q_EMIT changed();
}

bool ZeloMembershipScreenModel::canBuy() const
{
    return !m_buying && !hasError() && !m_pending && !m_bought && m_selectedSlug && planOf(*m_selectedSlug);
}

QCoro::Task<> ZeloMembershipScreenModel::buy()
{
    const LateGuard guard(this);
    // A purchase running, held or bought: nothing more (the button is off, and so is this).
    if (m_buying || m_pending || m_bought)
        co_return;
    m_buying = true;
    Q_EMIT changed();
    if (!m_deps.viewer()) {
        co_await m_deps.signInPage();
        if (!guard)
            co_return;
    }
    AuthService *auth = m_deps.auth();
    ApiClient *client = m_deps.client();
    // The plan as the page shows it selected now, after the sign-in: nothing the page no longer shows.
    const std::optional<QString> slug = m_selectedSlug && planOf(*m_selectedSlug) ? m_selectedSlug : std::nullopt;
    if (!m_deps.viewer() || !slug || !auth || !client) {
        m_buying = false;
        Q_EMIT changed();
        co_return;
    }
    try {
        MembershipService service(*client, *auth);
        // How the membership stands before: what a payment moves is read against it.
        const SiteMembershipStatus before = co_await service.fetchStatus();
        if (!guard)
            co_return;
        const PaymentRequestResult result = co_await service.buy(*slug);
        if (!guard)
            co_return;
        switch (result.next()) {
        case PaymentRequestResult::Next::Activated:
            notice(S::membershipActivated());
            co_await load();
            break;
        case PaymentRequestResult::Next::NoPaymentPage:
            // A success without a page to pay on activated nothing.
            notice(S::invalidPaymentUrl());
            break;
        case PaymentRequestResult::Next::Pay: {
            const std::optional<PaymentOutcome> outcome = co_await m_deps.paymentPage(*result.paymentUrl, S::zeloMembership());
            if (!guard)
                co_return;
            // However the page closed, the status again, against the one before.
            m_pending = Pending{before, *slug, outcome};
            try {
                const SiteMembershipStatus after = co_await service.fetchStatus();
                if (!guard)
                    co_return;
                settle(after);
            } catch (...) {
                if (!guard)
                    co_return;
                notice(S::paymentUnknownMsg());
                setError(ZvError::fromCurrentException());
                m_pending->decideOnLoad = true;
                break;
            }
            // The plans and the pill as they stand now; a payment still held is for a later read.
            co_await load();
            if (!guard)
                co_return;
            if (m_pending)
                m_pending->decideOnLoad = true;
            break;
        }
        }
    } catch (...) {
        if (!guard)
            co_return;
        notice(zvFriendlyNetworkError(std::current_exception(), zvApp().texts()));
    }
    if (!guard)
        co_return;
    m_buying = false;
    Q_EMIT changed();
}

QString ZeloMembershipScreenModel::activeText() const
{
    if (!m_status || !m_status->hasActivePlan())
        return {};
    return S::membershipActive(m_status->plan, m_status->daysLeft);
}

QList<ZeloMembershipScreenModel::Perk> ZeloMembershipScreenModel::perksOf(const SitePlanInfo &plan)
{
    QList<Perk> perks;
    const bool ultra = plan.isUltra();
    if (ultra)
        perks << Perk{S::memFeatAllPlus()} << Perk{S::memFeatAnimAvatar()} << Perk{S::memFeatSiteBadge()} << Perk{S::memFeatChatBg()};
    else
        perks << Perk{S::memFeatAdsFree()} << Perk{S::memFeatNameColor()} << Perk{S::memFeatChatTheme()};
    // A plan that names no bonus lists the site's own: 1000 on Ultra, 500 on the others.
    perks << Perk{S::memFeatZeloBonus(plan.zeloBonus >= 1 ? plan.zeloBonus : ultra ? 1000
                                                                                   : 500)};
    if (ultra)
        perks << Perk{S::memFeatFreeSub()} << Perk{S::memFeatAvatarRing()};
    else
        perks << Perk{S::memFeatAnimAvatar(), false} << Perk{S::memFeatFreeSub(), false} << Perk{S::memFeatAvatarRing(), false};
    return perks;
}

QVariantList ZeloMembershipScreenModel::cards() const
{
    QVariantList out;
    if (!m_status)
        return out;
    const bool persian = zvApp().texts().isPersian();
    for (const SitePlanInfo &plan : m_status->plans) {
        QVariantList perks;
        for (const Perk &perk : perksOf(plan))
            perks << QVariantMap{{QStringLiteral("text"), perk.text}, {QStringLiteral("included"), perk.included}};
        out << QVariantMap{{QStringLiteral("slug"), plan.slug},
                           {QStringLiteral("name"), plan.shownName(persian)},
                           {QStringLiteral("ultra"), plan.isUltra()},
                           {QStringLiteral("selected"), m_selectedSlug == plan.slug},
                           {QStringLiteral("perks"), perks},
                           {QStringLiteral("priceText"), S::tomanAmount(plan.shownPrice())},
                           {QStringLiteral("vatText"), plan.vatToman > 0 ? S::includesVat(S::tomanAmount(plan.vatToman)) : QString()}};
    }
    return out;
}
