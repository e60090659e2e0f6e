#pragma once

#include "chatmessage.h"

#include <QColor>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <optional>

class ZvUser;

// The choices a chat row makes from its line: who is addressed, the tint, the name's colour and the
// time shown. QML draws what these answer.
class ChatRowLook : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit ChatRowLook(QObject *parent = nullptr);

    // The line answers the viewer: by user name or by display name, in any letter case. A name
    // missing on either side matches nothing (a reply that names nobody answers no one).
    static bool repliesTo(const ChatMessage &message, const std::optional<ZvUser> &viewer);
    Q_INVOKABLE static QColor tint(const ChatMessage &message, bool repliesToMe, bool alternate, bool dark);
    Q_INVOKABLE static QColor nameColor(const ChatMessage &message);
    // Hour and minute of `createdAt` in local time, or "" when none can be read.
    Q_INVOKABLE static QString timeText(const QString &createdAt);
    // The quoted line a reply shows: "name: message" (either part empty when missing).
    Q_INVOKABLE static QString quoteText(const ChatMessage &message);
    // The author's name set apart as left to right, so a Latin name keeps its order in a
    // right-to-left row.
    Q_INVOKABLE static QString isolatedName(const ChatMessage &message);
    // The time's size beside a name at `fontSize`.
    Q_INVOKABLE static double timeSize(double fontSize);
    // The four moderator buttons: for a moderator with the preference on, on stored lines of
    // non-administrators that are not event lines, and not on the viewer's (`viewerId`) own.
    Q_INVOKABLE static bool showsModButtons(const ChatMessage &message, bool canModerate, bool preference, qint64 viewerId);
};
