// A push event of the chat as its JSON text, read by the chat's own reader: it must take what
// QJsonDocument and the chat's rules took, line for line, and refuse what they refused.
#include "fuzzsupport.h"
#include "support/chateventreference.h"

#include <cstdio>
#include <cstdlib>

ZV_FUZZ_TARGET
{
    const QByteArray json = Fuzz::bytes(data, size);
    const QString got = ChatEventReference::describe(ChatEventReader::read(json));
    const QString expected = ChatEventReference::describe(ChatEventReference::read(json));
    if (got != expected) {
        std::fprintf(stderr, "reader: %s\nparsed: %s\n", qPrintable(got), qPrintable(expected));
        std::abort();
    }
    return 0;
}
