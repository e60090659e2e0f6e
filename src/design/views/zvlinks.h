#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QUrl>
#include <functional>

// Opens outside links (social profiles, web pages) in the desktop's browser. The desktop's opener
// would just as well run file: addresses and custom schemes, so only absolute http and https
// addresses with a host get through.
class ZvLinks : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit ZvLinks(QObject *parent = nullptr);

    // The address the browser would get, or an invalid URL when it must not be opened.
    static QUrl openableUrl(const QString &address);
    Q_INVOKABLE static bool isOpenable(const QString &address);

    // Answers whether it handed the address to the browser.
    Q_INVOKABLE static bool openExternal(const QString &address);

    // What actually opens a checked address; the desktop's opener unless replaced (tests, previews).
    using Opener = std::function<bool(const QUrl &)>;
    static void setOpener(Opener opener);
};
