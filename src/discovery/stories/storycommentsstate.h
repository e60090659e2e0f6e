#pragma once

#include "storybackend.h"
#include "core/errors/zverror.h"

#include <QObject>
#include <QQmlEngine>
#include <QVariantList>

// The comments of one story, and the post of a new one by the signed-in user.
class StoryCommentsState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qint64 storyId READ storyId WRITE setStoryId NOTIFY storyIdChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool sending READ sending NOTIFY changed)
    // "" unless the last load failed.
    Q_PROPERTY(QString error READ error NOTIFY changed)
    // The failure behind `error`, for the friendly text the sheet shows.
    Q_PROPERTY(ZvError failure READ failure NOTIFY changed)
    // Each: name, message, avatarUrl.
    Q_PROPERTY(QVariantList comments READ commentRows NOTIFY changed)

public:
    explicit StoryCommentsState(QObject *parent = nullptr);
    StoryCommentsState(StoryBackend backend, QObject *parent = nullptr);

    qint64 storyId() const { return m_storyId; }
    // Setting the story loads its comments.
    void setStoryId(qint64 id);
    bool loading() const { return m_loading; }
    bool sending() const { return m_sending; }
    QString error() const { return m_error; }
    ZvError failure() const { return m_failure; }
    const QList<StoryComment> &comments() const { return m_comments; }
    QVariantList commentRows() const;

    QCoro::Task<> load();
    // `text` as typed; answers through the signals below.
    Q_INVOKABLE void send(const QString &text);
    QCoro::Task<> sendAndWait(QString text);

Q_SIGNALS:
    void changed();
    void storyIdChanged();
    // The comment went up: the input empties.
    void sent();
    // For a snack bar (its friendly text is the failure's); the typed text stays.
    void failed(const QString &message, const ZvError &failure);

private:
    StoryBackend m_backend;
    qint64 m_storyId = 0;
    QList<StoryComment> m_comments;
    bool m_loading = true;
    bool m_sending = false;
    QString m_error;
    ZvError m_failure;
};
