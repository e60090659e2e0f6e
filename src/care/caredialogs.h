#pragma once

#include "care/appchangelog.h"
#include "care/appreleaseinfo.h"
#include "core/registry/providers.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <QVariantList>

// The dialogs the update check opens over the shell: the notes of the builds not seen yet, and the
// offer of a newer release. One at a time; each show completes when the app view closes it.
class CareDialogs : public QObject, public ProvidedSingleton<CareDialogs>
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // "" (none), "changelog" or "update".
    Q_PROPERTY(QString shown READ shown NOTIFY changed)
    Q_PROPERTY(QVariantList entries READ entriesForQml NOTIFY changed)
    Q_PROPERTY(QVariantMap release READ releaseForQml NOTIFY changed)

public:
    explicit CareDialogs(QObject *parent);

    QString shown() const { return m_shown; }
    const QList<ChangelogEntry> &entries() const { return m_entries; }
    AppReleaseInfo release() const { return m_release; }

    // Completes when the dialog is closed (at once for no entries).
    QCoro::Task<> showChangelog(QList<ChangelogEntry> entries);
    QCoro::Task<> showUpdate(AppReleaseInfo release);
    // The whole list, as the settings' What's new opens it; not awaited.
    Q_INVOKABLE void openChangelog();

    // The app view closes what is shown.
    Q_INVOKABLE void close();

Q_SIGNALS:
    void changed();
    void closed();

private:
    QVariantList entriesForQml() const;
    QVariantMap releaseForQml() const { return m_release.toVariantMap(); }
    QCoro::Task<> showAndWait(QString kind);

    QString m_shown;
    QList<ChangelogEntry> m_entries;
    AppReleaseInfo m_release;
};
