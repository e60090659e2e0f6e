#pragma once

#include "core/async/zvtimer.h"
#include "design/screen/rowlistmodel.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QQmlEngine>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>

class AuthService;

// The mod tools of a channel: the stream's title and category, time-outs and bans by name or id with
// the recent bans, and (for the channel's owner and site administrators) the chat's lock,
// subscribers-only and followers-only settings. One action runs at a time; each one's outcome is a
// snack bar text. The category search waits for a pause in typing.
class ModToolsModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qint64 channelId READ channelId NOTIFY changed)
    Q_PROPERTY(bool ownerOrAdmin READ ownerOrAdmin NOTIFY changed)
    Q_PROPERTY(int tabCount READ tabCount NOTIFY changed)
    Q_PROPERTY(QString openingTitle READ openingTitle NOTIFY changed)
    Q_PROPERTY(QString openingCategory READ openingCategory NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool searching READ searching NOTIFY changed)
    Q_PROPERTY(bool chatLocked READ chatLocked NOTIFY changed)
    Q_PROPERTY(bool chatSubOnly READ chatSubOnly NOTIFY changed)
    Q_PROPERTY(int followOnlyMinutes READ followOnlyMinutes NOTIFY changed)
    Q_PROPERTY(int followOnlyChoice READ followOnlyChoice NOTIFY changed)
    Q_PROPERTY(QString followOnlyText READ followOnlyText NOTIFY changed)
    // Maps of `label` ("@name") for the first 8 recent bans.
    Q_PROPERTY(RowListModel *recentBans READ recentBanList CONSTANT)
    // Maps of `id`, `name` and `selected` for the first 24 categories shown.
    Q_PROPERTY(RowListModel *categories READ categoryList CONSTANT)

public:
    struct Dependencies
    {
        std::function<AuthService *()> auth;
        ZvTimerFactory timers; // the real timers when empty
    };

    explicit ModToolsModel(QObject *parent = nullptr);
    ModToolsModel(Dependencies dependencies, QObject *parent = nullptr);
    ~ModToolsModel() override;

    // The dialog opens: reads the chat settings, the recent bans and the category list.
    Q_INVOKABLE void open(qint64 channelId, const QString &categoryName, const QString &title, bool ownerOrAdmin);
    // The dialog went: late answers and the pending search are dropped.
    Q_INVOKABLE void close();

    qint64 channelId() const { return m_channelId; }
    bool ownerOrAdmin() const { return m_ownerOrAdmin; }
    int tabCount() const { return m_ownerOrAdmin ? 4 : 3; }
    const QString &openingTitle() const { return m_title; }
    const QString &openingCategory() const { return m_category; }
    bool busy() const { return m_busy; }
    bool searching() const { return m_searching; }
    bool chatLocked() const { return m_chatLocked; }
    bool chatSubOnly() const { return m_chatSubOnly; }
    int followOnlyMinutes() const { return m_followOnlyMinutes; }
    // The drop-down's entry: 0, 10, 30, 60 or 1440.
    int followOnlyChoice() const { return normalizeFollowMins(m_followOnlyMinutes); }
    QString followOnlyText() const;
    QVariantList recentBanRows() const;
    QVariantList categoryRows() const;
    RowListModel *recentBanList() { return &m_recentBanList; }
    RowListModel *categoryList() { return &m_categoryList; }
    std::optional<qint64> selectedCategoryId() const { return m_selectedCategoryId; }

    static int normalizeFollowMins(qint64 minutes);
    Q_INVOKABLE static QVariantList followOnlyChoices();

    // The Stream tab.
    Q_INVOKABLE void changeTitle(const QString &text);
    Q_INVOKABLE void categoryTyped(const QString &text);
    Q_INVOKABLE void pickCategory(int row);
    Q_INVOKABLE void applyCategory(const QString &text);
    // The Chat tab: the user field holds a name (with or without "@") or an id.
    Q_INVOKABLE void timeoutUser(const QString &user, int minutes);
    Q_INVOKABLE void banUser(const QString &user);
    Q_INVOKABLE void unbanUser(const QString &user);
    Q_INVOKABLE void unbanRecent(int row);
    // The Settings tab.
    Q_INVOKABLE void setLocked(bool locked);
    Q_INVOKABLE void setSubOnly(bool subOnly);
    Q_INVOKABLE void setFollowOnly(int minutes);

    // Runs one action unless one runs already; tells its outcome. The job answers whether it sent
    // anything: one that found nothing to send says nothing. Awaitable for tests.
    QCoro::Task<> run(std::function<QCoro::Task<bool>()> job, QString success);
    QCoro::Task<> boot();
    QCoro::Task<> suggest(QString text);
    // A name or an id to a user id; none for an empty field or a name nobody has. A name must follow
    // the site's rule before it is looked up, and is the one suggested user whose name it is (in any
    // letter case): never a longer name that merely starts with it.
    QCoro::Task<std::optional<qint64>> resolveUserId(QString text);

Q_SIGNALS:
    void changed();
    void snackBar(const QString &text);
    // The category name and the title the stream now shows.
    void categoryChanged(const QString &name);
    void titleChanged(const QString &title);
    // A picked category's name for the field (which searches again after the pause).
    void categoryPicked(const QString &name);

private:
    AuthService *auth() const { return m_deps.auth ? m_deps.auth() : nullptr; }
    QCoro::Task<bool> userAction(QString text, QString action, std::optional<int> minutes);
    // A ban or its lifting by name, then the recent bans read again.
    QCoro::Task<bool> userActionThenBans(QString user, QString action);
    QCoro::Task<> reloadBans();
    QCoro::Task<bool> applyCategoryJob(QString text);
    const QList<QJsonObject> &shownCategories() const { return m_suggestions.isEmpty() ? m_allCategories : m_suggestions; }

    Dependencies m_deps;
    qint64 m_channelId = 0;
    bool m_ownerOrAdmin = false;
    QString m_title;
    QString m_category;
    quint64 m_generation = 0;
    bool m_busy = false;
    bool m_searching = false;
    // The category searches asked, and the newest of them whose answer is shown.
    quint64 m_searchesAsked = 0;
    quint64 m_searchShown = 0;
    bool m_chatLocked = false;
    bool m_chatSubOnly = false;
    int m_followOnlyMinutes = 0;
    QList<QJsonObject> m_recentBans;
    RowListModel m_recentBanList;
    RowListModel m_categoryList;
    QList<QJsonObject> m_allCategories;
    QList<QJsonObject> m_suggestions;
    std::optional<qint64> m_selectedCategoryId;
    std::unique_ptr<ZvOneShotTimer> m_searchTimer;
};
