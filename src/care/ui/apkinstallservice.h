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

    // The site's default download address (its package under /downloads).
    Q_INVOKABLE static QString defaultDownloadUrl();
    // Trimmed; empty gives the default download address; the "#" part dropped. The address is
    // otherwise opened as published.
    Q_INVOKABLE static QString normalizeApkUrl(const QString &url);
    // "" when the browser took the address, else the failure's text.
    Q_INVOKABLE static QString openWebsiteApk(const QString &url);
    Q_INVOKABLE static void cancel() { }
};
