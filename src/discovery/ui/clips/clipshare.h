#pragma once

#include "discovery/clips/clipitem.h"

#include <QObject>
#include <QQmlEngine>

// Sharing a clip without a system share sheet: the text a share carries, and the clipboard.
class ClipShare : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // The clip's title, a line break and its address (a clip without a title starts with the break).
    Q_INVOKABLE static QString shareText(const ClipItem &clip);
    Q_INVOKABLE static void copy(const QString &text);
    // The channel's page on the site.
    Q_INVOKABLE static QString channelAddress(const QString &username);
};
