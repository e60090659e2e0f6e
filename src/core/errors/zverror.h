#pragma once

#include <QMetaType>
#include <QQmlEngine>
#include <QString>
#include <exception>
#include <optional>

class ApiException;
class NetworkError;

// A caught failure as a small value that screens can keep and hand to QML (`ZvNetworkErrorView.error`).
// It remembers what the friendly text needs: the kind of error, the HTTP status when one arrived,
// its message and its text form. Made from an exception right where it is caught:
//
//     try { co_await load(); } catch (...) { m_error = ZvError::fromCurrentException(); }
class ZvError
{
    Q_GADGET
    QML_VALUE_TYPE(zvError)
    Q_PROPERTY(Kind kind READ kind CONSTANT)
    Q_PROPERTY(bool isNull READ isNull CONSTANT)
    Q_PROPERTY(bool isNetwork READ isNetwork CONSTANT)
    Q_PROPERTY(bool hasStatus READ hasStatus CONSTANT)
    Q_PROPERTY(int status READ statusOrZero CONSTANT)
    Q_PROPERTY(QString message READ message CONSTANT)
    Q_PROPERTY(QString textForm READ textForm CONSTANT)

public:
    enum class Kind {
        None, // no error
        // the HTTP client's kinds (NetworkError)
        ConnectTimeout,
        ReceiveTimeout,
        BadResponse,
        Cancelled,
        ConnectionError,
        BadCertificate,
        ReplyLost, // a write went out and its reply did not come: its outcome is unknown
        NetworkOther,
        Socket, // a socket of the platform failed outside the HTTP client
        Api, // ApiException: the service refused and said why
        Other, // anything else that was thrown
    };
    Q_ENUM(Kind)

    ZvError() = default;

    static ZvError fromNetworkError(const NetworkError &error);
    static ZvError fromApiException(const ApiException &error);
    // Sorts by dynamic type: NetworkError and ApiException keep their kind, anything else is Other.
    static ZvError fromException(const std::exception &error);
    // Also understands thrown texts (QString, std::string, const char *); a null pointer gives None.
    static ZvError fromException(std::exception_ptr error);
    // For use inside catch (...): the exception being handled.
    static ZvError fromCurrentException();

    static ZvError network(Kind kind, const QString &message, std::optional<int> status = std::nullopt);
    static ZvError api(const QString &message, std::optional<int> status = std::nullopt);
    static ZvError socket(const QString &message);
    // A thrown text or anything else whose only trace is its text form.
    static ZvError text(const QString &textForm);

    Kind kind() const { return m_kind; }
    bool isNull() const { return m_kind == Kind::None; }
    bool isNetwork() const { return m_kind >= Kind::ConnectTimeout && m_kind <= Kind::NetworkOther; }
    std::optional<int> status() const { return m_status; }
    bool hasStatus() const { return m_status.has_value(); }
    int statusOrZero() const { return m_status.value_or(0); }
    const QString &message() const { return m_message; }
    // A refusal raised because the service could not be reached at all (ApiException::offline).
    bool offline() const { return m_offline; }
    // What the error says about itself, as printing it would show: "ApiException: " + message for the
    // service's refusals, the exception's what() for others.
    const QString &textForm() const { return m_textForm; }

    // How shownText() names a network failure: as the text form does ("NetworkError: bad response: …"),
    // or as the exception itself says it, by its kind alone ("bad response: …").
    enum class NetworkName {
        Typed,
        KindOnly
    };
    // What a screen shows of the failure when it words nothing itself: the service's message for its
    // refusals, the text form of anything else with the "ApiException: " of a refusal it wraps left out,
    // and `otherwise` when there is no text at all (no error, or a thrown thing without a text form).
    QString shownText(const QString &otherwise = {}, NetworkName name = NetworkName::Typed) const;

    bool operator==(const ZvError &) const = default;

private:
    ZvError(Kind kind, QString message, QString textForm, std::optional<int> status = std::nullopt);

    Kind m_kind = Kind::None;
    QString m_message;
    QString m_textForm;
    std::optional<int> m_status;
    bool m_offline = false;
};

Q_DECLARE_METATYPE(ZvError)
