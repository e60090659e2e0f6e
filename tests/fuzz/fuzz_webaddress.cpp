// The web-address check that decides which outside addresses are followed, picture addresses and
// typed links.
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
    // A typed link is none, or an address the desktop's opener is handed as one.
    if (const std::optional<QUrl> link = WebAddress::typedLink(text)) {
        const QString opened = link->toString(QUrl::FullyEncoded);
        if (!WebAddress::isWebAddress(opened) || !WebAddress::isWebAddress(QUrl(opened)))
            __builtin_trap();
    }
    return 0;
}
