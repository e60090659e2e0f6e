/*
 * The what() bytes are built once here; toString() reads m_error, which is initialised first.
 */
#include "apiexception.h"

ApiException::ApiException(QString error, std::optional<int> status)
    : m_error(std::move(error))
    , m_status(status)
    , m_what(toString().toUtf8())
{
}

QString ApiException::toString() const
{
    return QString::fromLatin1(prefix) + m_error;
}
