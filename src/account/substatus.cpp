/*
 * Reads the subscription status from a reply; the tier is taken over even when `subscribed` is not
 * true.
 */
#include "substatus.h"

#include "core/json/jsonreader.h"
#include "core/net/replyreader.h"

SubStatus SubStatus::fromReply(const QJsonValue &body)
{
    const std::optional<QJsonObject> object = ReplyReader::object(body);
    if (!object)
        return none();
    const bool subscribed = object->value(QLatin1String("subscribed")) == QJsonValue(true);
    return SubStatus(subscribed, JsonReader::optInt(*object, u"tier").value_or(0));
}
