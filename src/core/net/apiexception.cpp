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

QString ApiException::describe(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const ApiException &e) {
        return e.error();
    } catch (const std::exception &e) {
        QString text = QString::fromUtf8(e.what());
        if (text.startsWith(QLatin1String(prefix)))
            text.remove(0, int(qstrlen(prefix)));
        return text;
    } catch (...) {
    }
    return QStringLiteral("Unknown error");
}
