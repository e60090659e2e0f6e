/*
 * Builds the text what() returns once, in the constructor, because what() hands out a pointer into
 * m_what.
 */
#include "networkerror.h"

// The message parameter is empty-handed after the move, so m_what reads m_message, which must stay
// declared before it.
NetworkError::NetworkError(Kind kind, QString message, std::optional<int> status)
    : m_kind(kind)
    , m_message(std::move(message))
    , m_status(status)
    , m_what((kindName(kind) + QStringLiteral(": ") + m_message).toUtf8())
{
}

QString NetworkError::kindName(Kind kind)
{
    switch (kind) {
    case Kind::ConnectTimeout: return QStringLiteral("connect time-out");
    case Kind::ReceiveTimeout: return QStringLiteral("receive time-out");
    case Kind::BadResponse: return QStringLiteral("bad response");
    case Kind::Cancelled: return QStringLiteral("cancelled");
    case Kind::ConnectionError: return QStringLiteral("connection error");
    case Kind::BadCertificate: return QStringLiteral("bad certificate");
    case Kind::ReplyLost: return QStringLiteral("reply lost");
    // Leaves by the common return below.
    case Kind::Other: break;
    }
    return QStringLiteral("other");
}
