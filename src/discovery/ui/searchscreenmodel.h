#pragma once

#include "streampreviewlistmodel.h"
#include "core/async/zvstart.h"
#include "core/async/zvtimer.h"
#include "core/values/zvuser.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <QQmlParserStatus>
#include <QStringList>
#include <QVariantList>
#include <chrono>
#include <memory>

class ApiClient;

// The search page: the typed text goes to the service's user search 350 ms after the last key (Enter
// at once), the users found split into streamers and others, and the live channels are matched
// locally at every key. With an empty field it offers the recent searches and recently viewed
// profiles of the local cache.
//
// Searches are sequenced: only the answer to the newest one is shown, so a slow answer to an older
// query never replaces a newer one, and the loading state lasts until the newest has answered.
class SearchScreenModel : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(bool asTab READ asTab WRITE setAsTab NOTIFY asTabChanged)
    Q_PROPERTY(QString initialQuery READ initialQuery WRITE setInitialQuery NOTIFY initialQueryChanged)
    // The field's text as typed; the page writes it on every edit.
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(QString query READ query NOTIFY textChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(bool errorNeedsSignIn READ errorNeedsSignIn NOTIFY changed)
    Q_PROPERTY(QVariantList streamerHits READ streamerHits NOTIFY changed)
    Q_PROPERTY(QVariantList regularHits READ regularHits NOTIFY changed)
    Q_PROPERTY(StreamPreviewListModel *liveMatches READ liveMatches CONSTANT)
    Q_PROPERTY(QStringList recentSearches READ recentSearches NOTIFY recentsChanged)
    Q_PROPERTY(QVariantList recentProfiles READ recentProfilesShown NOTIFY recentsChanged)
    Q_PROPERTY(bool showsRecents READ showsRecents NOTIFY textChanged)
    Q_PROPERTY(bool showsNoResults READ showsNoResults NOTIFY changed)

public:
    static constexpr std::chrono::milliseconds pause{350};
    static constexpr int liveWithoutQuery = 12;
    static constexpr int recentProfilesLimit = 8;

    struct Dependencies
    {
        ZvTimerFactory timers;
        ApiClient *client = nullptr; // none: the app's client
    };

    explicit SearchScreenModel(QObject *parent = nullptr);
    SearchScreenModel(Dependencies dependencies, QObject *parent = nullptr);
    ~SearchScreenModel() override;

    bool asTab() const { return m_asTab; }
    void setAsTab(bool asTab);
    QString initialQuery() const { return m_initialQuery; }
    void setInitialQuery(const QString &query);

    QString text() const { return m_text; }
    // An edit of the field: the live matches follow at once, the search after the pause.
    void setText(const QString &text);
    QString query() const { return m_text.trimmed(); }
    bool loading() const { return m_loading; }
    // The sign-in hint is said in the language of the moment.
    QString error() const;
    bool errorNeedsSignIn() const { return m_needsSignIn; }
    const QList<ZvUser> &results() const { return m_results; }
    QList<ZvUser> streamerUsers() const;
    QList<ZvUser> regularUsers() const;
    QVariantList streamerHits() const;
    QVariantList regularHits() const;
    StreamPreviewListModel *liveMatches() { return &m_liveMatches; }
    QStringList recentSearches() const { return m_recentSearches; }
    const QList<ZvUser> &recentProfiles() const { return m_recentProfiles; }
    QVariantList recentProfilesShown() const;
    bool showsRecents() const { return query().isEmpty(); }
    bool showsNoResults() const;
    // Whether a delayed search is waiting.
    bool searchPending() const { return m_debounce != nullptr; }

    // The initial query into the field, then the first search, the live list and the recents.
    QCoro::Task<> start();
    // Searches the field's text now; a delayed search still waiting stays.
    QCoro::Task<> runSearch();
    Q_INVOKABLE void submit() { zvStart(runSearch(), lcDiscovery(), "searching"); }
    // The field's clear button (and Escape): empty field, no results, a search of the empty query.
    Q_INVOKABLE void clear();
    QCoro::Task<> reloadLive();
    void loadRecents();

    Q_INVOKABLE void chooseRecent(const QString &query);
    Q_INVOKABLE void removeRecent(const QString &query);
    Q_INVOKABLE void clearRecents();
    // A found or recent user (as QML holds it) and a live match by row.
    Q_INVOKABLE void openUser(const QVariant &user);
    void openUser(const ZvUser &user);
    Q_INVOKABLE void openLiveMatch(int row);

    // The placeholder the live screen opens with for a user found live.
    static StreamPreview placeholderFor(const ZvUser &user);

    void classBegin() override { }
    void componentComplete() override;

Q_SIGNALS:
    void asTabChanged();
    void initialQueryChanged();
    void textChanged();
    void changed();
    void recentsChanged();
    void openLive(const QVariant &preview);
    // A user who is not live: their profile page.
    void openProfile(const QString &username, const QVariant &seedUser);

private:
    void prepare();
    void updateLiveMatches();

    Dependencies m_deps;
    bool m_asTab = false;
    QString m_initialQuery;
    QString m_text;
    std::unique_ptr<ZvOneShotTimer> m_debounce;
    std::unique_ptr<ZvOneShotTimer> m_startTimer;
    QList<StreamPreview> m_live;
    QStringList m_liveKeys; // per channel: user name, name and title, folded, for matching at every key
    StreamPreviewListModel m_liveMatches;
    QList<ZvUser> m_results;
    QStringList m_recentSearches;
    QList<ZvUser> m_recentProfiles;
    QString m_error;
    // The service wants a signed-in user for the search: the hint stands until a search is answered.
    bool m_needsSignIn = false;
    bool m_signedIn = false;
    bool m_searched = false;
    bool m_loading = false; // the newest search has not answered yet
    quint64 m_searchGen = 0;
    quint64 m_liveGen = 0;
};
