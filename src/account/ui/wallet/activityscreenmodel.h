#pragma once

#include "account/wallet/activityservice.h"
#include "core/async/zvstart.h"
#include "core/errors/zverror.h"
#include "core/values/zvuser.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <QQmlParserStatus>
#include <QVariantList>
#include <functional>
#include <optional>

class ApiClient;

// The wallet at a glance: the balance with the Zelo spent so far, the viewer's subscriptions and the
// recent transactions, read together. Signed out it asks for the sign-in and reads nothing; one read
// failing fails the page (with a retry), never shows a balance of 0 or an empty list as real.
class ActivityScreenModel : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    // Read again under the lists shown.
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY changed)
    // Signed out: only the sign-in button shows.
    Q_PROPERTY(bool needsSignIn READ needsSignIn NOTIFY changed)
    Q_PROPERTY(bool hasError READ hasError NOTIFY changed)
    Q_PROPERTY(ZvError error READ error NOTIFY changed)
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

    bool loading() const { return m_loading; }
    bool needsSignIn() const { return m_needsSignIn; }
    bool hasError() const { return !m_error.isNull(); }
    const ZvError &error() const { return m_error; }
    bool refreshing() const { return m_refreshing; }
    bool hasPayload() const { return m_payload.has_value() && !m_loading && !m_needsSignIn && !hasError(); }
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

    // The lists; `quiet` keeps what is shown while they are read again (the refresh control, the
    // page shown again), else the skeleton stands in.
    QCoro::Task<> load(bool quiet = false);
    // The signed-out page's button: the sign-in page, then the lists.
    QCoro::Task<> signIn();

    Q_INVOKABLE void startLoad() { zvStart(load(), lcAccount(), "loading the activity"); }
    Q_INVOKABLE void startRefresh() { zvStart(load(true), lcAccount(), "refreshing the activity"); }
    Q_INVOKABLE void startSignIn() { zvStart(signIn(), lcAccount(), "signing in from the activity"); }

    void classBegin() override { }
    void componentComplete() override { zvStart(load(), lcAccount(), "loading the activity"); }

Q_SIGNALS:
    void changed();

private:
    QVariantList subscriptionsForQml() const;
    QVariantList transactionsForQml() const;

    Dependencies m_deps;
    bool m_loading = true;
    bool m_refreshing = false;
    bool m_needsSignIn = false;
    ZvError m_error;
    std::optional<ActivityPayload> m_payload;
    quint64 m_loads = 0;
    // Whose activity the last load asked for: none when signed out.
    std::optional<qint64> m_loadedFor;
};
