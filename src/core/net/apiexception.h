#pragma once

#include <QString>
#include <exception>
#include <optional>

// The one error services raise: a message for the user and, where known, the HTTP status.
class ApiException : public std::exception
{
public:
    explicit ApiException(QString error, std::optional<int> status = std::nullopt);

    const QString &error() const { return m_error; }
    std::optional<int> status() const { return m_status; }
    // Whether the step failed because the service could not be reached at all (no page answered), not
    // because it refused: set by whoever raises it for that reason.
    bool offline() const { return m_offline; }
    ApiException &markOffline()
    {
        m_offline = true;
        return *this;
    }

    // "ApiException: " followed by the message.
    QString toString() const;
    const char *what() const noexcept override { return m_what.constData(); }

    static constexpr const char *prefix = "ApiException: ";

private:
    QString m_error;
    std::optional<int> m_status;
    bool m_offline = false;
    QByteArray m_what;
};
