#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QUrl>
#include <utility>

using HttpHeaders = QList<std::pair<QByteArray, QByteArray>>;
using QueryParams = QList<std::pair<QString, QString>>;

// A reply the status rule hands to the caller (any status below 500).
struct ApiReply
{
    int status = 0;
    // As decoded: an object or a list for a JSON reply, a text for anything else, null when empty.
    QJsonValue body;
    QByteArray bytes;
    QUrl url;
    HttpHeaders headers;

    QByteArray header(const QByteArray &name) const;
    bool isSuccess() const { return status >= 200 && status < 300; }
};

// What a road answers with, and so how much of its reply is read (ApiRequest::maxReplyBytesFor).
enum class ReplyKind {
    // Lists and pages of cards, profiles, categories: room for the longest list a page shows many
    // times over.
    List,
    // A chat's history: the list keeps a few hundred rows of short lines.
    Chat,
    // A write's answer or a status read: one small object.
    Small,
};

// One request through the client. `path` is relative to the site, or an absolute http(s) address.
struct ApiRequest
{
    QByteArray method = "GET";
    QString path;
    QueryParams query;
    HttpHeaders headers;
    QByteArray body;
    QByteArray contentType;
    // The largest reply body read: a longer one is not read on and fails as a bad response. A list's
    // bound unless the road says its kind (maxReplyBytesFor).
    qint64 maxReplyBytes = defaultMaxReplyBytes;
    // A write that must reach the service at most once (a purchase, a cheer, a spin): it goes on a
    // connection of its own, never again by the network stack when that connection closes before the
    // reply, and a reply lost after it went out raises NetworkError::Kind::ReplyLost.
    bool atMostOnce = false;
    // false: the reply's `body` stays null and the caller decodes its `bytes` itself
    // (ApiClient::decodeBody), off the GUI thread for a large one. The token adoption reads the
    // decoded body, so such a reply adopts none: only for roads whose replies carry no token.
    bool decodeBody = true;
    static constexpr qint64 defaultMaxReplyBytes = 8 << 20;

    static constexpr qint64 maxReplyBytesFor(ReplyKind kind)
    {
        switch (kind) {
        case ReplyKind::List:
            return defaultMaxReplyBytes;
        case ReplyKind::Chat:
            return 2 << 20;
        case ReplyKind::Small:
            return 256 << 10;
        }
        return defaultMaxReplyBytes;
    }
};
