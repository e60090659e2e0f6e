/*
 * Gathers a write's fields in call order and turns them into bytes only when asked. Encoding
 * leaves the stored fields as they are, so one body can be encoded again with a newer token.
 * `encode` settles the token's place through `withToken`, `encodeWithoutToken` drops the slots,
 * and both hand a plain list of values and files to `encodeFields`, which writes the chosen
 * format.
 */
#include "writebody.h"

#include "apiclient.h"
#include "core/json/jsonreader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>

namespace {

// A lone JSON value as Qt writes it: the simplest way is the one element of a list.
QByteArray jsonOf(const QJsonValue &value)
{
    const QByteArray list = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    // The text a comes out of the document as ["a"]; cutting one byte at each end leaves "a" with
    // its quotes and escapes.
    return list.mid(1, list.size() - 2);
}

// A name inside a part's header, quoted: a quote or a backslash escaped, a line break (which would end
// the header) left out.
QByteArray quoted(const QString &name)
{
    QByteArray out = name.toUtf8();
    // Backslashes go first: done after the quotes, this step would double the backslash just put
    // in front of each quote.
    out.replace('\\', "\\\\").replace('"', "\\\"").replace('\r', "").replace('\n', "");
    return '"' + out + '"';
}

bool isTokenName(const QString &name)
{
    return name == QLatin1String(WriteBody::tokenField) || name == QLatin1String(WriteBody::appTokenField);
}

} // namespace

WriteBody WriteBody::json() { return WriteBody(Encoding::Json); }

WriteBody WriteBody::json(const QJsonObject &fields)
{
    WriteBody body(Encoding::Json);
    for (auto it = fields.begin(); it != fields.end(); ++it)
        body.add(it.key(), it.value());
    return body;
}

WriteBody WriteBody::form() { return WriteBody(Encoding::Form); }

WriteBody WriteBody::multipart() { return WriteBody(Encoding::Multipart); }

WriteBody &WriteBody::add(const QString &name, const QJsonValue &value)
{
    Field field;
    field.name = name;
    field.value = value;
    m_fields << field;
    return *this;
}

WriteBody &WriteBody::addFile(const QString &name, const QString &fileName, const QByteArray &type, const QByteArray &bytes)
{
    // The other encodings write only a field's name and value, so a file's bytes would be lost
    // there.
    Q_ASSERT(m_encoding == Encoding::Multipart);
    Field field;
    field.kind = Field::Kind::File;
    field.name = name;
    field.fileName = fileName;
    field.type = type;
    field.bytes = bytes;
    m_fields << field;
    return *this;
}

WriteBody &WriteBody::addToken()
{
    Field slot;
    slot.kind = Field::Kind::Token;
    m_fields << slot;
    return *this;
}

QList<WriteBody::Field> WriteBody::withToken(const QString &token) const
{
    QList<Field> tokenFields;
    for (const char *name : {tokenField, appTokenField}) {
        Field field;
        field.name = QLatin1String(name);
        field.value = token;
        tokenFields << field;
    }
    QList<Field> out;
    bool placed = false;
    for (const Field &field : m_fields) {
        // The first slot takes both token fields and any later slot vanishes. The fields a, slot,
        // csrf_token, b come out as a, csrf_token, zelvane_csrf, b.
        if (field.kind == Field::Kind::Token) {
            if (!placed)
                out << tokenFields;
            placed = true;
        } else if (!isTokenName(field.name)) {
            out << field;
        }
    }
    if (!placed)
        out << tokenFields;
    return out;
}

WriteBody::Encoded WriteBody::encode(const QString &token) const
{
    return encodeFields(withToken(token));
}

WriteBody::Encoded WriteBody::encodeWithoutToken() const
{
    QList<Field> fields;
    for (const Field &field : m_fields) {
        // Only slots are dropped here; a caller's own field under a token name stays, unlike in
        // `withToken`.
        if (field.kind != Field::Kind::Token)
            fields << field;
    }
    return encodeFields(fields);
}

WriteBody::Encoded WriteBody::encodeFields(const QList<Field> &fields) const
{
    Encoded out;
    switch (m_encoding) {
    case Encoding::Json:
        out.contentType = "application/json";
        out.bytes = "{";
        for (const Field &field : fields) {
            // More than the opening brace means a field is already written, so the comma falls
            // only between fields and an empty body gives {}.
            if (out.bytes.size() > 1)
                out.bytes += ',';
            out.bytes += jsonOf(field.name) + ':' + jsonOf(field.value);
        }
        out.bytes += '}';
        break;
    case Encoding::Form: {
        out.contentType = "application/x-www-form-urlencoded";
        QueryParams params;
        for (const Field &field : fields)
            params.append({field.name, JsonReader::textForm(field.value)});
        out.bytes = ApiClient::encodeQuery(params).toUtf8();
        break;
    }
    case Encoding::Multipart: {
        // The boundary must not occur inside a part; a random 64-bit number makes that practically
        // impossible without scanning the files.
        const QByteArray boundary = "----zelvane" + QByteArray::number(QRandomGenerator::global()->generate64(), 16);
        out.contentType = "multipart/form-data; boundary=" + boundary;
        for (const Field &field : fields) {
            out.bytes += "--" + boundary + "\r\nContent-Disposition: form-data; name=" + quoted(field.name);
            if (field.kind == Field::Kind::File)
                out.bytes += "; filename=" + quoted(field.fileName) + "\r\nContent-Type: " + field.type + "\r\n\r\n"
                    + field.bytes;
            else
                out.bytes += "\r\n\r\n" + JsonReader::textForm(field.value).toUtf8();
            out.bytes += "\r\n";
        }
        // The two dashes after the boundary mark the end of the whole body.
        out.bytes += "--" + boundary + "--\r\n";
        break;
    }
    }
    return out;
}
