#pragma once

#include <QString>

// Where the app keeps its files. Private data comes first: the documents folder is user-visible and
// often synced, so nothing of the session goes there while a private directory can be had.
struct AppDirs
{
    QString privateData; // the application's own data directory
    QString documents;
    QString temp;

    static AppDirs current();
    // The first directory that can be located, in the order above: where the app's own files go.
    QString firstAvailable() const;
    // Tests point the app at directories of their own; an empty value counts as "cannot be located".
    static void setOverride(const AppDirs &dirs);
    static void clearOverride();

    // Creates `path` (and parents) readable by the user alone. Returns false when it can't.
    static bool ensurePrivateDir(const QString &path);
};
