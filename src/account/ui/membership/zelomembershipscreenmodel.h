#pragma once

#include "account/membership/sitemembershipstatus.h"
#include "account/ui/wallet/purchasepage.h"
#include "account/wallet/paymentoutcome.h"
#include "core/async/zvstart.h"
#include "core/values/zvuser.h"
#include "design/screen/rowlistmodel.h"
#include "design/screen/screenmodel.h"

#include <QCoroTask>
#include <QQmlEngine>
#include <QVariantList>
#include <functional>
#include <optional>

class ApiClient;
class AuthService;

// The site membership page: the plans with their perks and prices, the viewer's active plan, and a
// plan's purchase through the payment page. Browsing works signed out; buying asks for the sign-in
// first.
//
// A purchase names the plan by its slug as selected, and only while that plan is on the page. It is
// told as activated only when the service says `owner_free`; a success that names no payment page is
// an error. After the payment page, however it closed, the page reads the status again and compares
// it with the one read before: the plan bought now held, or its end moved later, is this payment
// ("Payment successful"); the same plan without a day more is none (offered again); anything else
// may be one ("unknown"), and nothing is offered until a later read (Retry) says it was not. A status
// that cannot be read then shows the error view. A plan bought is not offered again on this page.
class ZeloMembershipScreenModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool buying READ buying NOTIFY changed)
    // "Active: plus · 12 days left"; empty while no plan is active.
    Q_PROPERTY(QString activeText READ activeText NOTIFY changed)
    Q_PROPERTY(QString selectedSlug READ selectedSlug NOTIFY changed)
    // The buy button: a plan on the page is selected and no purchase runs.
    Q_PROPERTY(bool canBuy READ canBuy NOTIFY changed)
    // One card per plan, lowest level first: [{slug, name, ultra, selected, perks: [{text,
    // included}], priceText, vatText}]; vatText is empty when the card shows none.
    Q_PROPERTY(QVariantList cards READ shownCards NOTIFY cardsChanged)
    // The same cards as rows, for the page's Repeater: a card changes only when what it shows does.
    Q_PROPERTY(RowListModel *cardRows READ cardRows CONSTANT)

public:
    using Dependencies = PurchasePage;
    static Dependencies defaultDependencies() { return PurchasePage::ofApp(QStringLiteral("membership")); }

    // A perk of a plan, and whether the plan includes it.
    struct Perk
    {
        QString text;
        bool included = true;
        bool operator==(const Perk &) const = default;
    };
    // In the language shown now. A plan without a Zelo bonus lists the default one.
    static QList<Perk> perksOf(const SitePlanInfo &plan);

    explicit ZeloMembershipScreenModel(QObject *parent = nullptr);
    explicit ZeloMembershipScreenModel(Dependencies dependencies, QObject *parent = nullptr);

    bool buying() const { return m_buying; }
    const std::optional<SiteMembershipStatus> &status() const { return m_status; }
    QString activeText() const;
    QString selectedSlug() const { return m_selectedSlug.value_or(QString()); }
    bool canBuy() const;
    QVariantList cards() const;
    const QVariantList &shownCards() const { return m_cardRows.rows(); }
    RowListModel *cardRows() { return &m_cardRows; }

    // What a payment of plan `slug` did, from the statuses before and after it.
    using Verdict = PurchaseVerdict;
    static Verdict verdictOf(const SiteMembershipStatus &before, const SiteMembershipStatus &after, const QString &slug);
    bool purchaseHeld() const { return m_pending.has_value(); }

    // The plan selected now.
    QCoro::Task<> buy();
    Q_INVOKABLE void select(const QString &slug);

    Q_INVOKABLE void startBuy() { zvStart(buy(), lcAccount(), "buying the membership"); }

Q_SIGNALS:
    // What a card shows changed.
    void cardsChanged();

private:
    struct Pending
    {
        SiteMembershipStatus before;
        QString slug;
        std::optional<PaymentOutcome> outcome;
        // The next load's status read decides it.
        bool decideOnLoad = false;
    };

    bool prepare() override;
    // The status and the plans.
    QCoro::Task<> read(const LateGuard &guard) override;
    void notice(const QString &text) const;
    // A status read after a payment decides the payment held, and says so.
    void settle(const SiteMembershipStatus &after);
    // The plan of that slug on the page, if any.
    const SitePlanInfo *planOf(const QString &slug) const;

    Dependencies m_deps;
    bool m_buying = false;
    std::optional<SiteMembershipStatus> m_status;
    std::optional<QString> m_selectedSlug;
    RowListModel m_cardRows;
    std::optional<Pending> m_pending;
    bool m_bought = false;
};
