#pragma once

// What the chat made of a socket event before it had a reader of its own: the socket parsed the text
// with QJsonDocument, and the chat picked the line out of the tree by the same rules. The reader's
// results are checked against it (tst_chateventreader, fuzz_chatevent).

#include "chat/chateventreader.h"
#include "core/json/jsonreader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

namespace ChatEventReference {

inline ChatEventReader::Event lineOf(const QJsonObject &o)
{
    ChatEventReader::Event e;
    try {
        e.line = ChatMessage::fromJson(o);
        e.kind = ChatEventReader::Kind::Line;
    } catch (const JsonReader::TypeError &) {
        e.kind = ChatEventReader::Kind::BadLine;
    }
    return e;
}

inline bool looksLikeMessage(const QJsonObject &o)
{
    return o.value(QLatin1String("message")).isString() && !JsonReader::absent(o.value(QLatin1String("id")));
}

inline ChatEventReader::Event read(const QByteArray &json)
{
    using ChatEventReader::Kind;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        return {};
    QJsonArray args = doc.array();
    if (args.isEmpty() || !args.first().isString())
        return {};
    const QString name = args.takeAt(0).toString();
    if (name != QLatin1String("zv") || args.isEmpty() || !args.first().isObject())
        return {Kind::Ignored, std::nullopt};
    const QJsonObject o = args.first().toObject();
    const QJsonValue typeValue = o.value(QLatin1String("type"));
    const QString type = JsonReader::absent(typeValue) ? QString() : JsonReader::textForm(typeValue);
    if (type == QLatin1String("pin_message") || type == QLatin1String("delete_message")
        || type == QLatin1String("ai_deleted_message") || type == QLatin1String("purge_user_messages"))
        return {Kind::Moderation, std::nullopt};
    if (type == QLatin1String("message") || type == QLatin1String("chat"))
        return lineOf(o);
    if (type.isNull() && looksLikeMessage(o))
        return lineOf(o);
    const QJsonValue data = o.value(QLatin1String("data"));
    if (data.isObject() && looksLikeMessage(data.toObject()))
        return lineOf(data.toObject());
    return {Kind::Ignored, std::nullopt};
}

// An event's outcome written out in full, every field of its line with the difference between none
// and an empty text, so that two outcomes compare as texts and a failure shows both.
inline QString describe(const ChatEventReader::Event &e)
{
    static const char *const kinds[] = {"refused", "ignored", "line", "bad line", "moderation"};
    QString out = QLatin1String(kinds[int(e.kind)]);
    if (!e.line)
        return out;
    const ChatMessage &m = *e.line;
    auto text = [](const QString &t) { return QLatin1Char('"') + t + QLatin1Char('"'); };
    auto opt = [&text](const std::optional<QString> &t) { return t ? text(*t) : QStringLiteral("none"); };
    const QStringList fields{
        QString::number(m.id()),
        text(m.message()),
        text(m.username()),
        text(m.displayName()),
        QString::number(m.userId()),
        opt(m.avatar()),
        QString::number(m.isStreamer()),
        QString::number(m.isMod()),
        QString::number(m.showAdminBadge()),
        QString::number(m.isVip()),
        QString::number(m.isSubscriber()),
        opt(m.subBadgeFilename()),
        opt(m.channelSubBadge()),
        opt(m.siteBadges()),
        opt(m.createdAt()),
        QString::number(m.replyToId()),
        opt(m.replyMessage()),
        opt(m.replyUsername()),
        opt(m.replyDisplayName()),
        text(m.type()),
    };
    return out + QLatin1Char(' ') + fields.join(QLatin1Char('|'));
}

} // namespace ChatEventReference
