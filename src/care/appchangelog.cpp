#include "appchangelog.h"

#include "core/net/apiexception.h"
#include "core/storage/preferences.h"

int AppChangelog::lastSeenCode()
{
    return int(Preferences::instance().getInt(QString::fromLatin1(seenKey)).value_or(0));
}

void AppChangelog::markSeen(int code)
{
    if (!Preferences::instance().setInt(QString::fromLatin1(seenKey), code))
        throw ApiException(QStringLiteral("Could not save the changelog mark"));
}

QList<ChangelogEntry> AppChangelog::pendingForLocalBuild(int build)
{
    if (build < 1)
        return {};
    const int seen = lastSeenCode();
    QList<ChangelogEntry> pending;
    for (const ChangelogEntry &entry : entries()) {
        if (entry.code > seen && entry.code <= build)
            pending << entry;
    }
    return pending;
}
