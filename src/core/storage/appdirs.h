#pragma once

#include <QString>

// Where the app keeps its files: the private data directory. The documents folder is the user's own
// and often synced: the app never writes there, it only reads jars that older versions left in it.
struct AppDirs
{
    QString privateData{}; // the application's own data directory
    QString documents{}; // read only, for migration
    QString temp{};
    QString cache{}; // the application's own cache directory; files on their way up live there

    static AppDirs current();
    // Where the app's own files go: the private data directory, else the temporary one (never the
    // documents folder). Empty when neither can be located.
    QString firstAvailable() const;
    // Tests point the app at directories of their own; an empty value counts as "cannot be located".
    static void setOverride(const AppDirs &dirs);
    static void clearOverride();

    // Creates `path` (and parents) readable by the user alone. Returns false when it can't.
    static bool ensurePrivateDir(const QString &path);
};
