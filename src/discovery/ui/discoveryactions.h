#pragma once

#include <QObject>
#include <QQmlEngine>

// What views without a view-model of their own ask of discovery: start fetching a channel's details
// before its live screen opens (the continue-watching tiles), and open a category's page (a
// stream's category link).
class DiscoveryActions : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;
    Q_INVOKABLE static void prefetch(const QString &username);
    // The name trimmed; blank or "live" (the placeholder of a stream whose category isn't known
    // yet) opens nothing. Answers whether a page was opened.
    Q_INVOKABLE static bool openCategory(const QString &name);
    // The category a link with this name leads to: trimmed, empty for none.
    static QString categoryOfLink(const QString &name);
};
