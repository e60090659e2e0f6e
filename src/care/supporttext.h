#pragma once

#include <QString>

// Support texts as the screens draw them: plain text, escaped, where only http(s) addresses become
// links (no mentions, tags or emoji of chat).
namespace SupportText {
QString markup(const QString &text);
}
