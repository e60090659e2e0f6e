#include "caredialogs.h"

#include "core/async/lateguard.h"
#include "core/async/zvstart.h"

#include <QCoroSignal>

CareDialogs::CareDialogs(QObject *parent)
    : QObject(parent)
{
}

QVariantList CareDialogs::entriesForQml() const
{
    QVariantList list;
    for (const ChangelogEntry &entry : m_entries)
        list << QVariantMap{{QStringLiteral("version"), entry.version}, {QStringLiteral("code"), entry.code}, {QStringLiteral("items"), entry.items}};
    return list;
}

QCoro::Task<> CareDialogs::showAndWait(QString kind)
{
    // A dialog still open gives way to the new one.
    if (!m_shown.isEmpty())
        close();
    m_shown = kind;
    Q_EMIT changed();
    const LateGuard guard(this);
    co_await qCoro(this, &CareDialogs::closed);
}

// Plain functions that keep what to show before the wait starts: GCC 12 lost the strings of a
// by-value parameter moved out of a coroutine's frame.
QCoro::Task<> CareDialogs::showChangelog(QList<ChangelogEntry> entries)
{
    if (entries.isEmpty())
        return []() -> QCoro::Task<> { co_return; }();
    m_entries = std::move(entries);
    return showAndWait(QStringLiteral("changelog"));
}

QCoro::Task<> CareDialogs::showUpdate(AppReleaseInfo release)
{
    m_release = std::move(release);
    return showAndWait(QStringLiteral("update"));
}

void CareDialogs::openChangelog()
{
    zvStart(showChangelog(AppChangelog::entries()), lcCare(), "showing the changelog");
}

void CareDialogs::close()
{
    if (m_shown.isEmpty())
        return;
    m_shown.clear();
    Q_EMIT changed();
    Q_EMIT closed();
}
