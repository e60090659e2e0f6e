/*
 * Gives QML the state of the updates page and the text its publish panel edits. Version and
 * release facts are not copied into members: their getters ask the owned AppUpdateService on each
 * read, so a binding sees a change there only once `changed` is emitted. The panel's fields are
 * bound straight to members and have `fieldsChanged` as their own signal, so typing does not
 * re-read the version and release bindings.
 */
#pragma once

#include "care/appupdateservice.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <memory>

// The app updates page: the installed and the latest version, the download, and the release
// publishing the administrator (user id 1) gets.
class AppUpdateScreenModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(bool hasUpdate READ hasUpdate NOTIFY changed)
    Q_PROPERTY(bool hasLocal READ hasLocal NOTIFY changed)
    Q_PROPERTY(QString localVersion READ localVersion NOTIFY changed)
    Q_PROPERTY(QString localBuild READ localBuild NOTIFY changed)
    Q_PROPERTY(bool hasRelease READ hasRelease NOTIFY changed)
    Q_PROPERTY(AppReleaseInfo release READ releaseOrEmpty NOTIFY changed)
    Q_PROPERTY(bool isAdmin READ isAdmin NOTIFY changed)
    Q_PROPERTY(bool publishing READ publishing NOTIFY changed)
    // The publish panel's fields, prefilled by each load.
    Q_PROPERTY(QString versionField MEMBER m_versionField NOTIFY fieldsChanged)
    Q_PROPERTY(QString versionCodeField MEMBER m_versionCodeField NOTIFY fieldsChanged)
    Q_PROPERTY(QString titleField MEMBER m_titleField NOTIFY fieldsChanged)
    Q_PROPERTY(QString messageField MEMBER m_messageField NOTIFY fieldsChanged)
    Q_PROPERTY(QString urlField MEMBER m_urlField NOTIFY fieldsChanged)
    Q_PROPERTY(bool force MEMBER m_force NOTIFY fieldsChanged)

public:
    explicit AppUpdateScreenModel(QObject *parent = nullptr);
    ~AppUpdateScreenModel() override;

    bool loading() const { return m_loading; }
    QString error() const { return m_error; }
    bool hasUpdate() const { return m_service->hasUpdate(); }
    // Tells an absent local version from one with empty text, which the string getters alone
    // cannot do.
    bool hasLocal() const { return m_service->localInfo().has_value(); }
    QString localVersion() const;
    QString localBuild() const;
    bool hasRelease() const { return m_service->release().has_value(); }
    // A value property cannot say "none", so without a release this hands out a default-built
    // AppReleaseInfo; read hasRelease first to tell the two apart.
    AppReleaseInfo releaseOrEmpty() const { return m_service->release().value_or(AppReleaseInfo()); }
    bool isAdmin() const;
    bool publishing() const { return m_publishing; }

    Q_INVOKABLE void refresh();
    // Each answers "" when the browser took the address, else the failure's text.
    Q_INVOKABLE QString downloadUpdate();
    Q_INVOKABLE QString downloadFromSite();
    Q_INVOKABLE void publish();

    QCoro::Task<> load();
    QCoro::Task<> publishRelease();

Q_SIGNALS:
    void changed();
    void fieldsChanged();
    // A message for the page's snackbar.
    void notice(const QString &text);

private:
    // The inline getters above dereference this without a check, so it has to be set by the
    // constructor and stay set for the model's whole life.
    std::unique_ptr<AppUpdateService> m_service;
    // Starts true, so a page bound before the first load reads as loading and not as having no
    // release.
    bool m_loading = true;
    QString m_error;
    bool m_publishing = false;
    QString m_versionField;
    // Text, not a number: a MEMBER property stores whatever is typed, with no setter to check it,
    // so it must be parsed before it is used as a code.
    QString m_versionCodeField;
    QString m_titleField = QStringLiteral("Zelvane update");
    QString m_messageField;
    QString m_urlField;
    bool m_force = false;
    quint64 m_generation = 0;
};
