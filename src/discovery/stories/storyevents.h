#pragma once

#include <QList>
#include <QObject>

// What the story pages tell the strip when they close: the viewer, which users it showed; the
// compose screen, that a story went up. Pages open by route and answer nothing, so this is how the
// strip hears of it.
class StoryEvents : public QObject
{
    Q_OBJECT

public:
    static StoryEvents &instance();

Q_SIGNALS:
    void viewerClosed(const QList<qint64> &userIds);
    void storyPosted();
};
