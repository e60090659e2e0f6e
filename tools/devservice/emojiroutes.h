#pragma once

#include <QByteArray>
#include <QHash>
#include <QHttpServerResponse>
#include <QList>
#include <QString>

class QHttpServer;
class QHttpServerRequest;
class QImage;
struct Channel;

// Custom chat emoji: the public name map, the approved site and GIF lists, the subscriber packs of a
// signed-in viewer (401 signed out) and the pictures themselves (PNGs drawn on first use, one
// animated GIF). The membership status the GIF rule reads is MembershipRoutes'.
class EmojiRoutes
{
public:
    explicit EmojiRoutes(QList<Channel> channels);

    void install(QHttpServer &server);
    // "/uploads/emojis/<file>".
    QHttpServerResponse image(const QString &file);

    // An animated GIF of `frames` (each at most 128 colours), `delayCs` hundredths of a second apart.
    static QByteArray encodeGif(const QList<QImage> &frames, int delayCs);

    // /api/subscriptions.php?action=sub_emoji_packs (the route itself is shared with the subscription status).
    QHttpServerResponse packs(const QHttpServerRequest &req) const;

private:
    QHttpServerResponse emojis(const QHttpServerRequest &req) const;
    static QString baseOf(const QHttpServerRequest &req);

    QList<Channel> m_channels;
    QHash<QString, QByteArray> m_cache;
};
