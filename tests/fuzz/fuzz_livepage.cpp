// The playlist in the player's start-up data of a channel's live page.
#include "discovery/streamreaders.h"
#include "core/net/webaddress.h"
#include "fuzzsupport.h"

ZV_FUZZ_TARGET
{
    const std::optional<QString> playlist = StreamReaders::playlistFromPage(QString::fromUtf8(Fuzz::bytes(data, size)));
    // Only a web address is ever handed to the player.
    if (playlist && !WebAddress::isWebAddress(*playlist))
        __builtin_trap();
    return 0;
}
