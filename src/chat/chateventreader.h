#pragma once

#include "chatmessage.h"

#include <QByteArrayView>
#include <optional>

// Reads a push event of the chat socket straight from its JSON text (UTF-8, the list of the event's
// name and its arguments) in one pass: the keys of a line go into ChatMessage's values as they come,
// every other value is checked and skipped. No document is built. It takes and refuses what
// QJsonDocument takes and refuses (the same grammar, escapes, UTF-8 checks, numbers, nesting limit
// and last-key-wins), so a socket that hands its events here behaves as one that parses them.
namespace ChatEventReader {

enum class Kind {
    Refused, // no JSON, or not a list led by the event's name
    Ignored, // an event with nothing for the chat
    Line, // a chat line, in `line`
    BadLine, // a chat line with a key of the wrong type: it changes nothing
    Moderation, // a pin, a deletion or a purge: the chat reads those from the parsed event
};

struct Event
{
    Kind kind = Kind::Refused;
    std::optional<ChatMessage> line;
};

Event read(QByteArrayView json);

// Deeper lists and objects are refused, as QJsonDocument refuses them.
inline constexpr int nestingLimit = 1024;

} // namespace ChatEventReader
