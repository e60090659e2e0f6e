#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

// The fields of a write to the service, in the order they go out, and their encoding. The write
// helper (ServiceWrite) adds the anti-forgery token's two fields where addToken() put them, or last.
//
//     WriteBody::form().add("clip_id", "5")         clip_id=5&csrf_token=…&zelvane_csrf=…
class WriteBody
{
public:
    enum class Encoding {
        Json, // one object, its keys in this order
        Form, // application/x-www-form-urlencoded, every name and value fully percent-encoded
        Multipart, // multipart/form-data, text fields and files
    };

    static WriteBody json();
    // The object's fields in its own (sorted) order.
    static WriteBody json(const QJsonObject &fields);
    static WriteBody form();
    static WriteBody multipart();

    // A form or multipart field takes the value's text form.
    WriteBody &add(const QString &name, const QJsonValue &value);
    // A file part (multipart only); `type` is its Content-Type.
    WriteBody &addFile(const QString &name, const QString &fileName, const QByteArray &type, const QByteArray &bytes);
    // Where the token's two fields go.
    WriteBody &addToken();

    Encoding encoding() const { return m_encoding; }

    struct Encoded
    {
        QByteArray bytes;
        QByteArray contentType;
    };
    // The body with `token` in both token fields. A field of the caller's by either name gives way
    // to them: a write never carries two tokens.
    Encoded encode(const QString &token) const;
    // The body of a write without a token: the fields as given, nothing in the token's place.
    Encoded encodeWithoutToken() const;

    static constexpr const char *tokenField = "csrf_token";
    static constexpr const char *appTokenField = "zelvane_csrf";

private:
    explicit WriteBody(Encoding encoding)
        : m_encoding(encoding)
    {
    }

    struct Field
    {
        enum class Kind {
            Value,
            File,
            Token
        };
        Kind kind = Kind::Value;
        QString name;
        QJsonValue value;
        QString fileName;
        QByteArray type;
        QByteArray bytes;
    };
    // The fields with the token's in place of the slot (or last).
    QList<Field> withToken(const QString &token) const;
    Encoded encodeFields(const QList<Field> &fields) const;

    Encoding m_encoding;
    QList<Field> m_fields;
};
