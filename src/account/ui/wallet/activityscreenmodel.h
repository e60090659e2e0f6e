#pragma once

#include "account/wallet/activityservice.h"
#include "core/async/zvstart.h"
#include "core/values/zvuser.h"
#include "design/screen/screenmodel.h"

#include <QCoroTask>
#include <QQmlEngine>
#include <QVariantList>
#include <functional>
#include <optional>

class ApiClient;

// The wallet at a glance: the balance with the Zelo spent so far, the viewer's subscriptions and the
// recent transactions, read together. Signed out it asks for the sign-in and reads nothing; one read
// failing fails the page (with a retry), never shows a balance of 0 or an empty list as real.
class ActivityScreenModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    // Signed out: only the sign-in button shows.
    Q_PROPERTY(bool needsSignIn READ needsSignIn NOTIFY changed)
    // The page's content is shown: signed in, loaded, no failure.
    Q_PROPERTY(bool hasPayload READ hasPayload NOTIFY changed)
    // "⚡ N" and the lifetime spent as plain digits.
    Q_PROPERTY(QString balanceText READ balanceText NOTIFY changed)
    Q_PROPERTY(QString lifetimeText READ lifetimeText NOTIFY changed)
    // [{title, subtitle, username, avatarUrl}]: username empty when the row leads nowhere.
    Q_PROPERTY(QVariantList subscriptions READ subscriptionsForQml NOTIFY changed)
    // [{title, subtitle, amountText, amountColor}].
    Q_PROPERTY(QVariantList transactions READ transactionsForQml NOTIFY changed)

public:
    struct Dependencies
    {
        // The signed-in user; none when signed out. By default the app's session.
        std::function<std::optional<ZvUser>()> viewer;
        std::function<AuthService *()> auth;
        std::function<ApiClient *()> client;
        // Opens the sign-in page and completes once it has closed.
        std::function<QCoro::Task<>()> signInPage;
    };
    static Dependencies defaultDependencies();

    static constexpr const char *gainColor = "#34D399";
    static constexpr const char *lossColor = "#E91916";

    explicit ActivityScreenModel(QObject *parent = nullptr);
    explicit ActivityScreenModel(Dependencies dependencies, QObject *parent = nullptr);

    bool needsSignIn() const { return m_needsSignIn; }
    bool hasPayload() const { return m_payload.has_value() && !loading() && !m_needsSignIn && !hasError(); }
    const std::optional<ActivityPayload> &payload() const { return m_payload; }
    QString balanceText() const;
    QString lifetimeText() const;

    // A row's texts, as the page shows them.
    static QString subscriptionTitle(const MySubscription &sub);
    static QString subscriptionSubtitle(const MySubscription &sub);
    static QString transactionTitle(const ZeloTransaction &tx);
    static QString transactionSubtitle(const ZeloTransaction &tx);
    static QString amountText(qint64 amount);
    static QString amountColor(qint64 amount);

    // The signed-out page's button: the sign-in page, then the lists.
    QCoro::Task<> signIn();

    Q_INVOKABLE void startSignIn() { zvStart(signIn(), lcAccount(), "signing in from the activity"); }

private:
    bool prepare() override;
    QCoro::Task<> read(const LateGuard &guard) override;
    void readFailed() override { m_payload.reset(); }
    // A quiet load (the refresh control, the page shown again) keeps the lists shown.
    bool showsContent() const override { return m_payload && !m_needsSignIn; }

    QVariantList subscriptionsForQml() const;
    QVariantList transactionsForQml() const;

    Dependencies m_deps;
    bool m_needsSignIn = false;
    std::optional<ActivityPayload> m_payload;
    // Whose activity the last load asked for: none when signed out.
    std::optional<qint64> m_loadedFor;
};
