#pragma once

#include "discovery/stories/storyviewerstate.h"

#include <QObject>
#include <QQmlEngine>
#include <QQmlParserStatus>
#include <QVariant>

// The viewer page's model: makes the viewer's state on the feeds it was opened with, on the app's
// timers, video player and service, and tells the strip which users were shown when it goes.
class StoryViewerModel : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    // A QList<StoryUserFeed>, as the strip hands it over.
    Q_PROPERTY(QVariant feeds READ feeds WRITE setFeeds NOTIFY stateChanged)
    Q_PROPERTY(int userIndex MEMBER m_userIndex NOTIFY stateChanged)
    Q_PROPERTY(StoryViewerState *state READ state NOTIFY stateChanged)

public:
    explicit StoryViewerModel(QObject *parent = nullptr);
    ~StoryViewerModel() override;

    QVariant feeds() const { return m_feeds; }
    void setFeeds(const QVariant &feeds);
    StoryViewerState *state() const { return m_state; }

    // The timers and the clock viewers made from here run on; the app's when not set (a test sets its own).
    static void setClockForQml(ZvTimerFactory timers, std::function<qint64()> clock);

    void classBegin() override { }
    void componentComplete() override;

Q_SIGNALS:
    void stateChanged();

private:
    QVariant m_feeds;
    int m_userIndex = 0;
    StoryViewerState *m_state = nullptr;
};
