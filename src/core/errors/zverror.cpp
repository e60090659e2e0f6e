/*
 * Turns whatever was thrown into a ZvError value, and that value into the words a screen shows.
 * fromCurrentException() rethrows to learn the type, fromException() sorts the standard
 * exceptions, and the makers below them build the text form, with a type prefix for network,
 * service and socket errors. shownText() cuts the network and service prefixes off again, so both
 * sides have to use the same constants.
 */
#include "zverror.h"

#include "core/net/apiexception.h"
#include "core/net/networkerror.h"

#include <string>

namespace {

ZvError::Kind kindOf(NetworkError::Kind kind)
{
    // There is no default label, so a compiler that warns about unhandled enum values can point at
    // a kind added later; until it is mapped it reads as NetworkOther.
    switch (kind) {
    case NetworkError::Kind::ConnectTimeout: return ZvError::Kind::ConnectTimeout;
    case NetworkError::Kind::ReceiveTimeout: return ZvError::Kind::ReceiveTimeout;
    case NetworkError::Kind::BadResponse: return ZvError::Kind::BadResponse;
    case NetworkError::Kind::Cancelled: return ZvError::Kind::Cancelled;
    case NetworkError::Kind::ConnectionError: return ZvError::Kind::ConnectionError;
    case NetworkError::Kind::BadCertificate: return ZvError::Kind::BadCertificate;
    case NetworkError::Kind::ReplyLost: return ZvError::Kind::ReplyLost;
    case NetworkError::Kind::Other: break;
    }
    return ZvError::Kind::NetworkOther;
}

NetworkError::Kind networkKindOf(ZvError::Kind kind)
{
    switch (kind) {
    case ZvError::Kind::ConnectTimeout: return NetworkError::Kind::ConnectTimeout;
    case ZvError::Kind::ReceiveTimeout: return NetworkError::Kind::ReceiveTimeout;
    case ZvError::Kind::BadResponse: return NetworkError::Kind::BadResponse;
    case ZvError::Kind::Cancelled: return NetworkError::Kind::Cancelled;
    case ZvError::Kind::ConnectionError: return NetworkError::Kind::ConnectionError;
    case ZvError::Kind::BadCertificate: return NetworkError::Kind::BadCertificate;
    case ZvError::Kind::ReplyLost: return NetworkError::Kind::ReplyLost;
    // Kinds that are not the HTTP client's, such as Api or None, end here as well.
    default: return NetworkError::Kind::Other;
    }
}

constexpr QLatin1String networkTypeName("NetworkError: ");

// The client's error prints as its type name, its kind and its message.
QString networkTextForm(NetworkError::Kind kind, const QString &message)
{
    return QString(networkTypeName) + NetworkError::kindName(kind) + QStringLiteral(": ") + message;
}

} // namespace

ZvError::ZvError(Kind kind, QString message, QString textForm, std::optional<int> status)
    : m_kind(kind)
    , m_message(std::move(message))
    , m_textForm(std::move(textForm))
    , m_status(status)
{
}

ZvError ZvError::network(Kind kind, const QString &message, std::optional<int> status)
{
    // The kind goes to the client's enum and back, so the result always passes isNetwork():
    // Kind::Api becomes Other and then NetworkOther, while BadResponse returns unchanged.
    const NetworkError::Kind networkKind = networkKindOf(kind);
    return ZvError(kindOf(networkKind), message, networkTextForm(networkKind, message), status);
}

ZvError ZvError::fromNetworkError(const NetworkError &error)
{
    return ZvError(kindOf(error.kind()), error.message(), networkTextForm(error.kind(), error.message()),
                   error.status());
}

ZvError ZvError::api(const QString &message, std::optional<int> status)
{
    return ZvError(Kind::Api, message, QString::fromLatin1(ApiException::prefix) + message, status);
}

ZvError ZvError::fromApiException(const ApiException &error)
{
    ZvError made = api(error.error(), error.status());
    // The constructor takes no offline flag, so it is set afterwards; errors from the other makers
    // keep it false.
    made.m_offline = error.offline();
    return made;
}

ZvError ZvError::socket(const QString &message)
{
    return ZvError(Kind::Socket, message, QStringLiteral("SocketError: ") + message);
}

ZvError ZvError::text(const QString &textForm)
{
    return ZvError(Kind::Other, textForm, textForm);
}

ZvError ZvError::fromException(const std::exception &error)
{
    // Both casts come before what() is used, because text() would lose the kind and the status.
    if (const auto *network = dynamic_cast<const NetworkError *>(&error))
        return fromNetworkError(*network);
    if (const auto *api = dynamic_cast<const ApiException *>(&error))
        return fromApiException(*api);
    return text(QString::fromUtf8(error.what()));
}

ZvError ZvError::fromException(std::exception_ptr error)
{
    if (!error)
        return {};
    try {
        // Rethrown so that fromCurrentException() finds it as the exception being handled.
        std::rethrow_exception(error);
    } catch (...) {
        return fromCurrentException();
    }
}

ZvError ZvError::fromCurrentException()
{
    try {
        // A bare throw needs an exception being handled; outside a catch block it ends the program
        // through std::terminate.
        throw;
    } catch (const std::exception &error) {
        // Caught by reference, which keeps the dynamic type that the casts in fromException()
        // test.
        return fromException(error);
    } catch (const QString &thrown) {
        return text(thrown);
    } catch (const std::string &thrown) {
        return text(QString::fromStdString(thrown));
    } catch (const char *thrown) {
        // A null pointer can be thrown too; it gives an empty text form, like the catch-all below.
        return text(thrown ? QString::fromUtf8(thrown) : QString());
    } catch (...) {
        // Something without a text form: it still counts as an error, with an empty message.
        return text(QString());
    }
}

QString ZvError::shownText(const QString &otherwise, NetworkName name) const
{
    if (m_textForm.isEmpty())
        return otherwise;
    QString text = m_textForm;
    // Cuts a fixed length from the front, which holds because both makers of network kinds start
    // the text with networkTypeName: "NetworkError: bad response: x" becomes "bad response: x".
    if (isNetwork() && name == NetworkName::KindOnly)
        text.remove(0, networkTypeName.size());
    const QLatin1String prefix(ApiException::prefix);
    // Searched for anywhere, not only at the start, since a wrapping error may carry it in the
    // middle; only the first occurrence goes.
    const qsizetype at = text.indexOf(prefix);
    if (at >= 0)
        text.remove(at, prefix.size());
    return text;
}
