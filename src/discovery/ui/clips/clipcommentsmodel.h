#pragma once

#include "clipsscreendeps.h"
#include "core/async/zvstart.h"
#include "discovery/clips/clipitem.h"

#include <QObject>
#include <QQmlEngine>
#include <QQmlParserStatus>
#include <QVariantList>

// The comments sheet of a clip: its list, loaded when the sheet opens, and posting for a signed-in
// viewer. Reports how many comments it lists, so the clip's count follows.
class ClipCommentsModel : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(qint64 clipId READ clipId WRITE setClipId NOTIFY changed)
    Q_PROPERTY(QVariantList comments READ commentList NOTIFY changed)
    Q_PROPERTY(int count READ count NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool sending READ sending NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)

public:
    explicit ClipCommentsModel(QObject *parent = nullptr);
    ClipCommentsModel(qint64 clipId, ClipsScreenDeps deps, QObject *parent = nullptr);

    qint64 clipId() const { return m_clipId; }
    void setClipId(qint64 id);
    QVariantList commentList() const;
    const QList<ClipComment> &comments() const { return m_comments; }
    int count() const { return int(m_comments.size()); }
    bool loading() const { return m_loading; }
    bool sending() const { return m_sending; }
    QString error() const { return m_error; }

    QCoro::Task<> load();
    // `text` as typed; it is trimmed here.
    QCoro::Task<> send(QString text);
    Q_INVOKABLE void submit(const QString &text)
    {
        zvStart(send(text), lcDiscovery(), "sending a clip comment");
    }

    void classBegin() override { }
    void componentComplete() override;

Q_SIGNALS:
    void changed();
    void counted(int count);
    // The post went through: the input empties.
    void posted();
    void snackBar(const QString &text);

private:
    ClipsScreenDeps m_deps;
    qint64 m_clipId = 0;
    QList<ClipComment> m_comments;
    bool m_loading = true;
    bool m_sending = false;
    QString m_error;
};

// The message of a failure for the viewer: an ApiException's own message, else the error's text.
QString clipFailureText(std::exception_ptr error, const QString &fallback);
