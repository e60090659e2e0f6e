// The web-address check that decides which outside addresses are followed, and picture addresses.
#include "core/net/webaddress.h"
#include "fuzzsupport.h"

#include <QUrl>

ZV_FUZZ_TARGET
{
    const QString text = QString::fromUtf8(Fuzz::bytes(data, size));
    WebAddress::isWebAddress(text);
    WebAddress::isWebAddress(QUrl(text));
    for (const QString &folder : {QString(), QStringLiteral("avatars")}) {
        const QString picture = WebAddress::upload(text, folder);
        // A picture address is empty or one the loader may follow.
        if (!picture.isEmpty() && !WebAddress::isWebAddress(QUrl(picture)))
            __builtin_trap();
    }
    return 0;
}
