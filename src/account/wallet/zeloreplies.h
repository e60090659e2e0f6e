#pragma once

#include "core/net/servicecontext.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QString>

// What the wallet's services (ZeloService, ActivityService) share: the balance write and the reads of
// the service's lists, each with the one rule for what counts as an answer.
namespace ZeloReplies {

// Posts action "balance" to the Zelo endpoint with the token held and answers the reply's object. A
// status of 400 or more (signed out above all), `success: false` or a reply that is no object raises
// ApiException: a balance that cannot be read is a failure, never a 0.
QCoro::Task<QJsonObject> balanceReply(ServiceContext context);

// The balance in such a reply: `balance`, else `zelo_balance` (a fraction truncated). Neither given
// raises ApiException; a value of the wrong kind raises JsonReader::TypeError.
qint64 balanceOf(const QJsonObject &reply);

// GETs `path` with the query's `action` and answers the reply's object, an empty one when the reply is
// no object. A status of 400 or more or `success: false` raises ApiException with the service's
// `error`, else `fallback`.
QCoro::Task<QJsonObject> read(ServiceContext context, QString path, QString action, QString fallback);

constexpr const char *balanceFailed = "Balance failed";

} // namespace ZeloReplies
