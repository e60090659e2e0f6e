#pragma once

#include "account/ui/wallet/purchasepage.h"
#include "account/wallet/paymentoutcome.h"
#include "account/wallet/zelopackage.h"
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

// The Zelo shop: the viewer's balance and the packages on sale, and a package's purchase through
// the payment page. Browsing works signed out; buying asks for the sign-in first.
//
// A purchase names the package the card showed by its index among the packages of the list the
// service sent (a place that holds no package is not counted), as the service reads it. The payment
// page's word alone never says money moved: the balance is read before and after, however the page
// closed, and the purchase is told as done only when it grew by the package's amount at least;
// unchanged it was not bought (and packages are offered again); any other change may hold it
// ("unknown"), and no package is offered until a later read (Retry) says the balance is where it
// was, or grown by the package.
class BuyZeloScreenModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY changed)
    // While set, every card and buy button is inert.
    Q_PROPERTY(bool buying READ buying NOTIFY changed)
    // A package may be bought now: no purchase runs and none is held.
    Q_PROPERTY(bool canBuy READ canBuy NOTIFY changed)
    // The last failure of the package list, as one friendly sentence; empty when none.
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    // "N Zelo"; a dash when the signed-in viewer's balance could not be read.
    Q_PROPERTY(QString balanceText READ balanceText NOTIFY changed)
    Q_PROPERTY(bool balanceFailed READ balanceFailed NOTIFY changed)
    // One card per package, in the service's order: [{amountText, discountText, priceText,
    // detailText, accessibleName}]; discountText and detailText are empty when the card shows none.
    Q_PROPERTY(QVariantList cards READ shownCards NOTIFY cardsChanged)
    // The same cards as rows, for the page's Repeater: a card changes only when what it shows does.
    Q_PROPERTY(RowListModel *cardRows READ cardRows CONSTANT)

public:
    using Dependencies = PurchasePage;
    static Dependencies defaultDependencies() { return PurchasePage::ofApp(QStringLiteral("buyZelo")); }

    // The balance as the page knows it: not asked (signed out), read, or failed to read.
    enum class BalanceState {
        NotAsked,
        Known,
        Failed
    };

    explicit BuyZeloScreenModel(QObject *parent = nullptr);
    explicit BuyZeloScreenModel(Dependencies dependencies, QObject *parent = nullptr);

    bool signedIn() const { return m_deps.viewer().has_value(); }
    bool buying() const { return m_buying; }
    bool canBuy() const { return !m_buying && !m_pending; }
    bool purchaseHeld() const { return m_pending.has_value(); }

    // What a payment for `amount` Zelo did, from the balances before and after it.
    using Verdict = PurchaseVerdict;
    static Verdict verdictOf(qint64 before, qint64 after, qint64 amount);
    QString errorText() const;
    BalanceState balanceState() const { return m_balanceState; }
    // 0 unless Known.
    qint64 balance() const { return m_balanceState == BalanceState::Known ? m_balance : 0; }
    QString balanceText() const;
    bool balanceFailed() const { return m_balanceState == BalanceState::Failed; }
    const QList<ZeloPackage> &packages() const { return m_packages; }
    QVariantList cards() const;
    const QVariantList &shownCards() const { return m_cardRows.rows(); }
    RowListModel *cardRows() { return &m_cardRows; }

    // The package of card `cardIndex` as it shows now.
    QCoro::Task<> buy(int cardIndex);

    Q_INVOKABLE void startBuy(int cardIndex) { zvStart(buy(cardIndex), lcAccount(), "buying Zelo"); }

Q_SIGNALS:
    // What a card shows changed.
    void cardsChanged();

private:
    struct Pending
    {
        qint64 before = 0;
        qint64 amount = 0;
        std::optional<PaymentOutcome> outcome;
    };

    bool prepare() override;
    // The packages, then the balance when signed in. A failure keeps the grid and the balance shown.
    QCoro::Task<> read(const LateGuard &guard) override;
    void notice(const QString &text) const;
    // A balance read after a payment decides the payment held, and says so.
    void settle(qint64 balance);

    Dependencies m_deps;
    bool m_buying = false;
    QList<ZeloPackage> m_packages;
    qint64 m_balance = 0;
    BalanceState m_balanceState = BalanceState::NotAsked;
    // Whose balance the last load asked for: none when signed out.
    std::optional<qint64> m_loadedFor;
    RowListModel m_cardRows;
    std::optional<Pending> m_pending;
};
