#pragma once

#include "clippagemodel.h"
#include "clipsscreendeps.h"
#include "core/async/zvstart.h"
#include "core/errors/zverror.h"
#include "discovery/clips/clipitem.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QQmlEngine>
#include <QQmlParserStatus>

// The clips tab: the feed, loaded when the tab is first shown and page by page as the viewer nears
// its end, one screen-wide pause flag, and the pages that hold players. Only the current page
// plays; the page after it may be prepared ahead; every other page has no player.
//
// The feed keeps one page per clip id: a page of the service that repeats a clip already held (or
// repeats one within itself) adds it once, so a page never changes its clip under the viewer.
class ClipsReelsModel : public QAbstractListModel, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    // The shell shows the clips tab.
    Q_PROPERTY(bool tabActive READ tabActive WRITE setTabActive NOTIFY changed)
    // The window is on screen: not minimised or hidden. Losing focus alone does not count.
    Q_PROPERTY(bool windowShown READ windowShown WRITE setWindowShown NOTIFY changed)
    Q_PROPERTY(bool prepareAhead READ prepareAhead WRITE setPrepareAhead NOTIFY changed)
    Q_PROPERTY(bool started READ started NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool loadingMore READ loadingMore NOTIFY changed)
    Q_PROPERTY(bool empty READ empty NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    // The same failure, for the network error view.
    Q_PROPERTY(ZvError failure READ failure NOTIFY changed)
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY changed)
    Q_PROPERTY(bool paused READ paused NOTIFY changed)
    Q_PROPERTY(int count READ count NOTIFY changed)
    Q_PROPERTY(ClipPageModel *currentPage READ currentPage NOTIFY pagesChanged)
    Q_PROPERTY(ClipPageModel *preparedPage READ preparedPage NOTIFY pagesChanged)

public:
    enum Role {
        ClipRole = Qt::UserRole + 1,
        ClipIdRole
    };

    explicit ClipsReelsModel(QObject *parent = nullptr);
    ClipsReelsModel(ClipsScreenDeps deps, QObject *parent = nullptr);
    ~ClipsReelsModel() override;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    bool tabActive() const { return m_tabActive; }
    void setTabActive(bool active);
    bool windowShown() const { return m_windowShown; }
    void setWindowShown(bool shown);
    bool prepareAhead() const { return m_prepareAhead; }
    void setPrepareAhead(bool prepare);
    bool started() const { return m_started; }
    bool loading() const { return m_loading; }
    bool loadingMore() const { return m_loadingMore; }
    bool empty() const { return m_empty; }
    QString error() const { return m_error; }
    ZvError failure() const { return m_failure; }
    int currentIndex() const { return m_index; }
    bool paused() const { return m_paused; }
    int count() const { return int(m_clips.size()); }
    const QList<ClipItem> &clips() const { return m_clips; }
    ClipPageModel *currentPage() const { return m_current; }
    ClipPageModel *preparedPage() const { return m_prepared; }

    // The first activation: loads the first page once.
    QCoro::Task<> ensureLoaded();
    // A fresh first page (`reset`) or the next one.
    QCoro::Task<> load(bool reset);
    Q_INVOKABLE void reload() { zvStart(load(true), lcDiscovery(), "reloading the clips"); }
    Q_INVOKABLE void pageChanged(int index);
    Q_INVOKABLE void togglePause();
    // The page for row `index` when it has one (the current or the prepared page), else null.
    Q_INVOKABLE ClipPageModel *pageFor(int index) const;
    // Puts a changed copy of a clip in place of the one with the same id.
    void replaceClip(const ClipItem &clip);
    void openProfile(const ClipItem &clip);

    void classBegin() override { }
    void componentComplete() override;

Q_SIGNALS:
    void changed();
    void pagesChanged();
    // The clip's channel is to open (the page paused and remembered it).
    void profileRequested(const QString &username);

private:
    void updatePages();
    ClipPageModel *makePage(const ClipItem &clip);
    void dropPage(QPointer<ClipPageModel> &page);

    ClipsScreenDeps m_deps;
    QList<ClipItem> m_clips;
    bool m_tabActive = false;
    bool m_windowShown = true;
    bool m_prepareAhead = true;
    bool m_loading = false;
    bool m_loadingMore = false;
    bool m_started = false;
    bool m_empty = false;
    QString m_error;
    ZvError m_failure;
    int m_index = 0;
    bool m_paused = false;
    bool m_complete = true;
    QPointer<ClipPageModel> m_current;
    QPointer<ClipPageModel> m_prepared;
    std::unique_ptr<ZvOneShotTimer> m_startTimer;
};
