#pragma once

#include <QString>
#include <exception>
#include <optional>

// A failure of the HTTP transport or a reply the status rule refuses (500 and above, or no status).
// Screens map it to friendly text by its kind, never by its message.
class NetworkError : public std::exception
{
public:
    enum class Kind {
        ConnectTimeout,
        ReceiveTimeout,
        BadResponse, // a reply whose status is 500 or more, or that carries no status
        Cancelled,
        ConnectionError,
        BadCertificate,
        // A write that goes out at most once went out and no whole reply came back (the connection
        // closed, the reply was cut short or timed out): whether the service carried it out is not
        // known, and it was not sent again.
        ReplyLost,
        Other,
    };

    NetworkError(Kind kind, QString message, std::optional<int> status = std::nullopt);

    Kind kind() const { return m_kind; }
    std::optional<int> status() const { return m_status; }
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_what.constData(); }

    static QString kindName(Kind kind);

private:
    Kind m_kind;
    QString m_message;
    std::optional<int> m_status;
    QByteArray m_what;
};
