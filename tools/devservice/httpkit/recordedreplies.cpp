/*
 * Loads canned service replies from the program's resources and turns them back into bytes to
 * send. A reply is looked up by endpoint and case, checked for its shape and split into status,
 * body and headers; a variant can then replace some of the body's fields. A missing or malformed
 * recording stops the program instead of yielding a default.
 */
#include "recordedreplies.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

const QString root = QStringLiteral(":/service-replies/");

} // namespace

QByteArray RecordedReply::bytes() const
{
    // QJsonDocument holds only objects and arrays, so the plain values further down are written
    // out by hand.
    if (body.isObject())
        return QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact);
    if (body.isArray())
        return QJsonDocument(body.toArray()).toJson(QJsonDocument::Compact);
    // A text body is sent as it stands (a page where JSON was due); null stands for an empty body.
    if (body.isString())
        return body.toString().toUtf8();
    if (body.isBool())
        return body.toBool() ? QByteArrayLiteral("true") : QByteArrayLiteral("false");
    // Seventeen significant digits are enough for any double to be read back unchanged.
    if (body.isDouble())
        return QByteArray::number(body.toDouble(), 'g', 17);
    return {};
}

RecordedReply RecordedReply::of(const QString &endpoint, const QString &name)
{
    const QString path = root + endpoint + QLatin1Char('/') + name + QStringLiteral(".json");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("no recorded reply %s/%s", qPrintable(endpoint), qPrintable(name));
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    const QJsonObject recorded = doc.object();
    // The body only has to be present, not of a certain kind: null is a valid body and is sent as
    // no bytes.
    if (error.error != QJsonParseError::NoError || !recorded.value(QLatin1String("status")).isDouble()
        || !recorded.contains(QLatin1String("body")))
        qFatal("recorded reply %s/%s is not {\"status\", \"body\"}", qPrintable(endpoint), qPrintable(name));
    RecordedReply reply;
    reply.status = recorded.value(QLatin1String("status")).toInt();
    reply.body = recorded.value(QLatin1String("body"));
    const QJsonObject headers = recorded.value(QLatin1String("headers")).toObject();
    for (auto it = headers.begin(); it != headers.end(); ++it)
        reply.headers.append({it.key().toLatin1(), it.value().toString().toUtf8()});
    return reply;
}

RecordedReply RecordedReply::of(const QString &endpoint, const QString &name, const QJsonObject &fields)
{
    // Status and headers stay those of the recording.
    RecordedReply reply = of(endpoint, name);
    if (!reply.body.isObject())
        qFatal("recorded reply %s/%s has no object to write over", qPrintable(endpoint), qPrintable(name));
    QJsonObject body = reply.body.toObject();
    // Replaces whole top-level values: a nested object given here takes the recorded one's place
    // and is not merged with it.
    for (auto it = fields.begin(); it != fields.end(); ++it)
        body.insert(it.key(), it.value());
    reply.body = body;
    return reply;
}

QStringList RecordedReply::cases(const QString &endpoint)
{
    QStringList names;
    const QStringList files = QDir(root + endpoint).entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    // Drops ".json", so "cheer.json" is listed as "cheer", the name of() expects.
    for (const QString &file : files)
        names << file.chopped(5);
    return names;
}
