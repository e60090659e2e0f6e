// The cookie jar's file, as a start reads it.
#include "core/net/cookiebackup.h"
#include "core/net/persistentcookiejar.h"
#include "core/storage/appdirs.h"
#include "fuzzsupport.h"
#include "support/testenv.h"

#include <QFile>
#include <QNetworkCookie>

ZV_FUZZ_TARGET
{
    Fuzz::ensureApp();
    static TestEnv env(QStringLiteral("http://127.0.0.1:8470"));
    static const QString dir = env.privateData() + QStringLiteral("/jar");
    if (!AppDirs::ensurePrivateDir(dir))
        return 0;
    {
        QFile file(dir + QLatin1Char('/') + PersistentCookieJar::fileName());
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    PersistentCookieJar jar(dir);
    for (const QNetworkCookie &c : jar.cookiesForSite()) {
        // Nothing sent to the site can change what its Cookie header says.
        if (!CookieBackup::isValidName(c.name()) || !CookieBackup::isValidValue(c.value()))
            __builtin_trap();
    }
    // Nor does any of it go to another host.
    if (!jar.cookiesForUrl(QUrl(QStringLiteral("http://other.example/"))).isEmpty())
        __builtin_trap();
    return 0;
}
