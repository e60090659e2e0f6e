// A chat line as the chat endpoint, the push socket or a send reply carries it.
#include "chat/chatmessage.h"
#include "fuzzsupport.h"

ZV_FUZZ_TARGET
{
    const auto value = Fuzz::json(Fuzz::bytes(data, size));
    if (!value)
        return 0;
    Fuzz::eachObject(*value, [](const QJsonObject &o) {
        for (const QString &key : o.keys())
            ChatMessage::readInt(o.value(key));
        Fuzz::readerErrorsAllowed([&] {
            const ChatMessage m = ChatMessage::fromJson(o);
            m.name();
            m.effectiveSubBadgeFilename();
            m.replyName();
            m.avatarUrl();
            m.isSystemEvent();
        });
    });
    return 0;
}
