#pragma once

#include <QString>

// Support texts as the screens draw them: plain text, escaped, where only http(s) addresses become
// links (no mentions, tags or emoji of chat), and a phone number in groups reads left to right in
// either direction of the line.
namespace SupportText {
QString markup(const QString &text);
}
