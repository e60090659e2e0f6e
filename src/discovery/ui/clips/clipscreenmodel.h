#pragma once

#include "clippagemodel.h"
#include "clipsscreendeps.h"
#include "core/async/zvstart.h"
#include "core/errors/zverror.h"
#include "discovery/clips/clipitem.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQmlParserStatus>
#include <QVariant>

// A clip on a page of its own, opened from a link (by id) or from a list that already holds it (the
// clip itself): the clip loaded when only its id is known, and its one page, active while this
// screen lives. The page plays unless the viewer paused it or the window was hidden or minimised.
class ClipScreenModel : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(qint64 clipId READ clipId WRITE setClipId NOTIFY changed)
    // A ClipItem the opener already has; loaded by id when not given.
    Q_PROPERTY(QVariant clip READ clipValue WRITE setClipValue NOTIFY changed)
    Q_PROPERTY(bool windowShown READ windowShown WRITE setWindowShown NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    // The clip is gone or cannot play.
    Q_PROPERTY(bool missing READ missing NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(ZvError failure READ failure NOTIFY changed)
    Q_PROPERTY(bool paused READ paused NOTIFY changed)
    Q_PROPERTY(ClipPageModel *page READ page NOTIFY changed)

public:
    explicit ClipScreenModel(QObject *parent = nullptr);
    ClipScreenModel(ClipsScreenDeps deps, QObject *parent = nullptr);
    ~ClipScreenModel() override;

    qint64 clipId() const { return m_clipId; }
    void setClipId(qint64 id);
    QVariant clipValue() const;
    void setClipValue(const QVariant &clip);
    bool windowShown() const { return m_windowShown; }
    void setWindowShown(bool shown);
    bool loading() const { return m_loading; }
    bool missing() const { return m_missing; }
    QString error() const { return m_error; }
    ZvError failure() const { return m_failure; }
    bool paused() const { return m_paused; }
    ClipPageModel *page() const { return m_page; }

    // Loads the clip when needed and makes its page.
    QCoro::Task<> open();
    Q_INVOKABLE void retry() { zvStart(open(), lcDiscovery(), "opening the clip again"); }
    Q_INVOKABLE void togglePause();

    void classBegin() override { }
    void componentComplete() override;

Q_SIGNALS:
    void changed();
    // The clip's channel is to open (the page paused and remembered it).
    void profileRequested(const QString &username);

private:
    void showClip(const ClipItem &clip, bool viewCounted);
    void openProfile(const ClipItem &clip);
    void sync();

    ClipsScreenDeps m_deps;
    qint64 m_clipId = 0;
    std::optional<ClipItem> m_given;
    bool m_windowShown = true;
    bool m_loading = false;
    bool m_missing = false;
    QString m_error;
    ZvError m_failure;
    bool m_paused = false;
    bool m_complete = true;
    QPointer<ClipPageModel> m_page;
};
