// The cookie backup file kept beside the jar.
#include "core/net/cookiebackup.h"
#include "fuzzsupport.h"

ZV_FUZZ_TARGET
{
    const auto cookies = CookieBackup::decode(Fuzz::bytes(data, size));
    if (!cookies)
        return 0;
    for (const QNetworkCookie &c : *cookies) {
        // What the reader lets through never changes what a Cookie header says.
        if (!CookieBackup::isValidName(c.name()) || !CookieBackup::isValidValue(c.value())
            || !CookieBackup::isValidPath(c.path()))
            __builtin_trap();
    }
    // And what is written reads back.
    const auto again = CookieBackup::decode(CookieBackup::encode(*cookies));
    if (!again || again->size() != cookies->size())
        __builtin_trap();
    CookieBackup::shouldRestore(true, *cookies);
    return 0;
}
