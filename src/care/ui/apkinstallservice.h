#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <functional>

// Opens a release's download address in the desktop's browser; the app installs nothing itself.
class ApkInstallService : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit ApkInstallService(QObject *parent = nullptr);

    // The site's download page, where every platform's build is offered.
    Q_INVOKABLE static QString defaultDownloadUrl();
    // Trimmed; empty gives the download page; the "#" part dropped. An Android package address is no
    // use on this desktop: it gives the download page too.
    Q_INVOKABLE static QString normalizeApkUrl(const QString &url);
    // "" when the browser took the address, else the failure's text.
    Q_INVOKABLE static QString openWebsiteApk(const QString &url);
    Q_INVOKABLE static void cancel() {}
};
