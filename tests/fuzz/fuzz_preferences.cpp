// The preferences file, as a start reads it.
#include "core/storage/preferences.h"
#include "fuzzsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

ZV_FUZZ_TARGET
{
    Fuzz::ensureApp();
    // In memory where there is a memory file system: every input is written and synced, and a sync
    // to a disk made it a few runs a second.
    static QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/zv-fuzz-prefs-XXXXXX")
                                                                       : QDir::tempPath() + QStringLiteral("/zv-fuzz-prefs-XXXXXX"));
    const QString path = dir.path() + QStringLiteral("/prefs.json");
    QFile::remove(path + QStringLiteral(".damaged"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    Preferences prefs(path);
    for (const QString &key : prefs.keys()) {
        prefs.getBool(key);
        prefs.getInt(key);
        prefs.getDouble(key);
        prefs.getString(key);
        prefs.getStringList(key);
    }
    // A damaged file never stops the store from working.
    if (!prefs.setBool(QStringLiteral("zv_probe"), true) || prefs.getBool(QStringLiteral("zv_probe")) != true)
        __builtin_trap();
    return 0;
}
