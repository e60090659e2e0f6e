#pragma once

#include "account/subscriptions/subcatalog.h"
#include "account/substatus.h"
#include "account/ui/wallet/purchasepage.h"
#include "account/wallet/paymentoutcome.h"
#include "core/async/zvstart.h"
#include "core/values/zvuser.h"
#include "design/screen/screenmodel.h"

#include <QCoroTask>
#include <QDateTime>
#include <QQmlEngine>
#include <QVariantList>
#include <functional>
#include <optional>

class ApiClient;
class AuthService;

// A subscription to one streamer: the tiers and durations on offer, the choice, and its purchase
// through the payment page. The page answers its opener (activated()) only when the service has
// said the subscription is on: `owner_free`, or a payment the page called a success and the status
// read afterwards confirms.
//
// However the payment page closed, the status is read again and compared with the one read before:
// the tier bought with its end moved later is this payment ("Payment successful"); nothing moved is
// no payment (the purchase is offered again); anything else may be one ("unknown"), and nothing is
// offered until a later read (Retry) says it did not go through. A status that cannot be read shows
// the error view, from which nothing can be bought. A purchase that went through is not offered
// again on this page.
//
// What is bought is what the page shows: the tier tab that is marked and the duration chip that is
// marked. Without a marked duration (a tier that has no prices) nothing can be bought.
class SubscribeScreenModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    // Set by the page from its route's arguments before it completes.
    Q_PROPERTY(qint64 streamerId READ streamerId WRITE setStreamerId NOTIFY changed)
    Q_PROPERTY(QString streamerName READ streamerName WRITE setStreamerName NOTIFY changed)

    Q_PROPERTY(bool buying READ buying NOTIFY changed)
    // Loaded, but the streamer takes no subscriptions (or offers no tier).
    Q_PROPERTY(bool notEnabled READ notEnabled NOTIFY changed)
    Q_PROPERTY(QString displayName READ displayName NOTIFY changed)
    Q_PROPERTY(QString titleText READ titleText NOTIFY changed)
    // The "you are subscribed" pill: empty when not subscribed (or the status could not be read).
    Q_PROPERTY(QString subscribedText READ subscribedText NOTIFY changed)
    // [{tier, mark, name, selected}] in the catalogue's order.
    Q_PROPERTY(QVariantList tierTabs READ tierTabs NOTIFY changed)
    // The marked tier's mark and emoji count; empty without a tier.
    Q_PROPERTY(QString tierMark READ tierMark NOTIFY changed)
    Q_PROPERTY(QString tierEmojisText READ tierEmojisText NOTIFY changed)
    // [{months, label, selected}]: the marked tier's durations.
    Q_PROPERTY(QVariantList durationChips READ durationChips NOTIFY changed)
    // The badge of the marked duration; empty when it has none.
    Q_PROPERTY(QString badgeUrl READ badgeUrl NOTIFY changed)
    Q_PROPERTY(QString badgeLabel READ badgeLabel NOTIFY changed)
    // What the gateway will charge for the marked duration; empty without one (never a "0 Toman").
    Q_PROPERTY(QString dueText READ dueText NOTIFY changed)
    Q_PROPERTY(QString vatText READ vatText NOTIFY changed)
    Q_PROPERTY(bool canBuy READ canBuy NOTIFY changed)
    // The channel's owner, subscribed (for free): no amount due and no buy button.
    Q_PROPERTY(bool ownerSubscribed READ ownerSubscribed NOTIFY changed)

public:
    using Dependencies = PurchasePage;
    static Dependencies defaultDependencies() { return PurchasePage::ofApp(QStringLiteral("subscribe")); }

    explicit SubscribeScreenModel(QObject *parent = nullptr);
    explicit SubscribeScreenModel(Dependencies dependencies, QObject *parent = nullptr);

    qint64 streamerId() const { return m_streamerId; }
    void setStreamerId(qint64 id);
    const QString &streamerName() const { return m_streamerName; }
    void setStreamerName(const QString &name);

    bool buying() const { return m_buying; }
    const std::optional<SubCatalog> &catalog() const { return m_catalog; }
    bool notEnabled() const;
    QString displayName() const;
    QString titleText() const;
    bool subscribed() const { return m_status.subscribed(); }
    QString subscribedText() const;

    // The raw choice; what it stands for is the marked tier and duration below.
    int chosenTier() const { return m_chosenTier; }
    int chosenMonths() const { return m_chosenMonths; }
    // The tier whose tab is marked (the chosen number, else the first); none without tiers.
    const SubTierInfo *selectedTier() const;
    // The duration whose chip is marked (the chosen months, else the tier's first); none without.
    const SubTierPrice *selectedPrice() const;

    QVariantList tierTabs() const;
    QString tierMark() const;
    QString tierEmojisText() const;
    QVariantList durationChips() const;
    QString badgeUrl() const;
    QString badgeLabel() const;
    QString dueText() const;
    QString vatText() const;
    bool canBuy() const;
    bool ownerSubscribed() const;
    // A payment whose outcome the status has not settled yet.
    bool purchaseHeld() const { return m_pending.has_value(); }

    // The subscription as read at one moment: the status and, while subscribed, its end as the list
    // of the viewer's subscriptions gives it (none when it names none).
    struct Reading
    {
        SubStatus status;
        std::optional<QString> end;
    };
    // What a payment of `tier` did, from the readings before and after it.
    using Verdict = PurchaseVerdict;
    static Verdict verdictOf(const Reading &before, const Reading &after, int tier);

    // A duration's label as the page shows it (the service's, in Persian the months when the
    // service wrote it in Latin letters).
    static QString shownLabel(const SubTierPrice &price);
    // The mark of a tier's tab.
    static QString markOf(int tier);

    // Buys the marked tier for the marked duration.
    QCoro::Task<> buy();

    Q_INVOKABLE void startBuy() { zvStart(buy(), lcAccount(), "buying the subscription"); }
    Q_INVOKABLE void selectTier(int tier);
    Q_INVOKABLE void selectMonths(int months);

Q_SIGNALS:
    // The subscription is on: the page answers its opener with true.
    void activated();
    // A payment the status shows went through (after any outcome of the payment page); the page
    // stays, and answers true whenever it closes.
    void wentThrough();

private:
    struct Pending
    {
        Reading before;
        int tier = 0;
        std::optional<PaymentOutcome> outcome;
    };

    bool prepare() override;
    // The catalogue, then the viewer's status when signed in.
    QCoro::Task<> read(const LateGuard &guard) override;
    void notice(const QString &text) const;
    // The status and, while subscribed, its end; free of the page, which may go meanwhile.
    static QCoro::Task<Reading> read(ApiClient *client, AuthService *auth, qint64 streamerId, QString name);
    // A reading after a payment decides the payment held, and says so; true when the page answers
    // its opener (a success the status shows).
    bool settle(const Reading &after);

    Dependencies m_deps;
    qint64 m_streamerId = 0;
    QString m_streamerName;
    bool m_buying = false;
    std::optional<SubCatalog> m_catalog;
    SubStatus m_status;
    int m_chosenTier = 1;
    int m_chosenMonths = 1;
    std::optional<Pending> m_pending;
    bool m_bought = false;
};
