#include "appchangelog.h"

#include "core/app/appcontext.h"
#include "core/net/apiexception.h"
#include "core/settings/preferencekeys.h"

int AppChangelog::lastSeenCode()
{
    return int(zvApp().preferences().get(PreferenceKeys::changelogSeenCode));
}

void AppChangelog::markSeen(int code)
{
    if (!zvApp().preferences().set(PreferenceKeys::changelogSeenCode, code))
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
