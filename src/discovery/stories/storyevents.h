#pragma once

#include <QList>
#include <QObject>

// What the story pages tell the strip when they close: the viewer, which users it showed; the
// compose screen, that a story went up. Pages open by route and answer nothing, so this is how the
// strip hears of it. The root provides the app's (Providers); tests provide their own.
class StoryEvents : public QObject
{
    Q_OBJECT

public:
    // No default constructor, as every provided object.
    explicit StoryEvents(QObject *parent)
        : QObject(parent)
    {
    }

Q_SIGNALS:
    void viewerClosed(const QList<qint64> &userIds);
    void storyPosted();
};
