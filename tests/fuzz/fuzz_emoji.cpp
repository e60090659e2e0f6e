// The emoji readers: the public name map, the approved site list, the GIF list, the GIF access status
// and the subscriber packs, each as the service answers them (the input is every one of those
// replies), then a chat line drawn with what they gave. Every failure is swallowed by the service;
// what it keeps has a name and a picture, and a picture a line draws is a web address or nothing.
#include "chat/chatrichtext.h"
#include "chat/emojiservice.h"
#include "fuzzsupport.h"
#include "support/servicefixture.h"

#include <QUrl>

namespace {

bool webAddressOrNothing(const QString &address)
{
    if (address.isEmpty())
        return true;
    const QUrl url(address);
    const QString scheme = url.scheme().toLower();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

} // namespace

ZV_FUZZ_TARGET
{
    Fuzz::ensureApp();
    // One fake site for the whole run; reachable to the end, so never a leak.
    static ServiceFixture *fixture = new ServiceFixture;
    const QByteArray input = Fuzz::bytes(data, size);
    for (const char *path : {"/api/emojis.php", "/api/site-membership.php", "/api/subscriptions.php"})
        fixture->site().on("GET", QString::fromLatin1(path), ScriptedReply::text(input, 200, "application/json"));

    EmojiService emoji(fixture->client());
    runSync(emoji.ensureLoaded());
    runSync(emoji.resolveGifAccess(false));
    runSync(emoji.loadMembershipGifs(true));
    runSync(emoji.loadAllowedStreamerEmojis(5));

    QString line;
    for (auto it = emoji.emojiMap().cbegin(); it != emoji.emojiMap().cend(); ++it) {
        if (it->name != it.key() || it->url.isEmpty())
            __builtin_trap();
        line += QLatin1Char(':') + it.key() + QStringLiteral(": ");
    }
    for (const StreamerEmojiPack &pack : emoji.streamerPacks()) {
        pack.name();
        for (const EmojiInfo &e : pack.emojis) {
            if (e.name.isEmpty() || e.url.isEmpty())
                __builtin_trap();
            line += QLatin1Char(':') + e.name + QStringLiteral(": ");
        }
    }
    const ChatRichLine drawn = ChatRichText::build(line, emoji.emojiMap(), false, 13.5);
    for (const QVariant &picture : drawn.pictures)
        if (!webAddressOrNothing(picture.toMap().value(QStringLiteral("source")).toString()))
            __builtin_trap();
    return 0;
}
