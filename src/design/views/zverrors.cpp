/*
 * Turns whatever QML holds as an error into a ZvError and passes it to zvFriendlyNetworkError for
 * a sentence the user can read. Both friendly() forms go through from() and differ only in the
 * language: S::persianNow() or the caller's flag. The other calls build errors by hand.
 */
#include "zverrors.h"

#include "core/text/s.h"
#include "zvfriendlynetworkerror.h"

#include <QHash>

ZvErrors::ZvErrors(QObject *parent)
    : QObject(parent)
{
}

ZvError ZvErrors::from(const QJSValue &error)
{
    if (error.isUndefined() || error.isNull())
        return {};
    const QVariant variant = error.toVariant();
    // Only an exact type match keeps the error's kind and status; any other value is reduced to
    // its text form below.
    if (variant.metaType() == QMetaType::fromType<ZvError>())
        return variant.value<ZvError>();
    // A thrown text, or an Error whose text form is "Error: " and its message.
    return ZvError::text(error.toString());
}

QString ZvErrors::friendly(const QJSValue &error)
{
    return zvFriendlyNetworkError(from(error), S::persianNow());
}

QString ZvErrors::friendly(const QJSValue &error, bool persian)
{
    return zvFriendlyNetworkError(from(error), persian);
}

ZvError ZvErrors::network(const QString &kind, const QString &message, int status)
{
    static const QHash<QString, ZvError::Kind> kinds = {
        {QStringLiteral("connectTimeout"), ZvError::Kind::ConnectTimeout},
        {QStringLiteral("receiveTimeout"), ZvError::Kind::ReceiveTimeout},
        {QStringLiteral("badResponse"), ZvError::Kind::BadResponse},
        {QStringLiteral("cancelled"), ZvError::Kind::Cancelled},
        {QStringLiteral("connectionError"), ZvError::Kind::ConnectionError},
        {QStringLiteral("badCertificate"), ZvError::Kind::BadCertificate},
        {QStringLiteral("replyLost"), ZvError::Kind::ReplyLost},
    };
    // A name the table lacks, such as "other", becomes NetworkOther. Status 0 is passed on as no
    // status at all, so it can't be mistaken for a real HTTP code.
    return ZvError::network(kinds.value(kind, ZvError::Kind::NetworkOther), message,
                            status ? std::optional<int>(status) : std::nullopt);
}

ZvError ZvErrors::api(const QString &message, int status)
{
    return ZvError::api(message, status ? std::optional<int>(status) : std::nullopt);
}

ZvError ZvErrors::text(const QString &textForm)
{
    return ZvError::text(textForm);
}
