/*
 * Lists emoji as JSON and draws the pictures those lists point to when they are asked for, with no
 * image files on disk. emojis() and packs() build names and addresses from two small tables, and
 * image() finds its way back from a file name to the same tables, so both sides must agree on how
 * names are formed. Stills become PNG through disc() and png(); the one animation goes through
 * encodeGif(). Finished bytes stay in m_cache under their file name.
 */
#include "emojiroutes.h"

#include "authroutes.h"
#include "catalog.h"
#include "routekit.h"
#include "subscriptionroutes.h"

#include <QBuffer>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>
#include <QPainterPath>
#include <QUrlQuery>
#include <cmath>

namespace {

QString url(const QString &base, const QString &file)
{
    return base + QStringLiteral("/uploads/emojis/") + file;
}

// The name serves as the emoji's name in the lists and as the start of its file name. Colours are
// alpha first, so the leading FF makes the disc opaque.
struct Drawn
{
    const char *name;
    QRgb colour;
    const char *glyph; // drawn in the middle
};

// Still emoji of the site: a coloured disc with a mark.
const Drawn siteEmoji[] = {
    {"zv_wave", 0xFFFBBF24, "hi"},
    {"zv_heart", 0xFFF43F5E, "<3"},
    {"zv_gg", 0xFF34D399, "GG"},
    {"zv_fire", 0xFFF97316, "!!"},
    {"zv_lol", 0xFF60A5FA, "xD"},
    {"zv_cool", 0xFF8B5CF6, "B)"},
};
// The subscriber emoji of each pack, by streamer.
const Drawn packEmoji[] = {
    {"sub_hype", 0xFFEC4899, "H"},
    {"sub_love", 0xFFEF4444, "L"},
    {"sub_win", 0xFF22C55E, "W"},
};

QImage disc(QRgb colour, const QString &mark, qreal phase = 0)
{
    QImage img(96, 96, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels; this clears them and keeps the corners around the disc
    // see-through.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(colour));
    // Phase 0 gives radius 40 for stills; a quarter turn gives 44 and three quarters 36, which
    // stays inside the 96-pixel square.
    const qreal r = 40 + 4 * std::sin(phase);
    p.drawEllipse(QPointF(48, 48), r, r);
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setPixelSize(34);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRectF(0, 0, 96, 96), Qt::AlignCenter, mark);
    return img;
}

QByteArray png(const QImage &img)
{
    QByteArray out;
    QBuffer buffer(&out);
    // The buffer has to be open for writing before the image is saved into it.
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    return out;
}

} // namespace

EmojiRoutes::EmojiRoutes(QList<Channel> channels)
    : m_channels(std::move(channels))
{
}

QString EmojiRoutes::baseOf(const QHttpServerRequest &req)
{
    // As the client reached us.
    const QByteArray host = req.value(QByteArrayLiteral("host"));
    // The host header includes the port, so the addresses lead back to this server by the road the
    // client used. The fallback without the header names no port.
    return QStringLiteral("http://") + (host.isEmpty() ? QStringLiteral("127.0.0.1") : QString::fromLatin1(host));
}

void EmojiRoutes::install(QHttpServer &server)
{
    server.route("/api/emojis.php", [this](const QHttpServerRequest &req) { return emojis(req); });
}

QHttpServerResponse EmojiRoutes::emojis(const QHttpServerRequest &req) const
{
    const QUrlQuery q(req.url());
    const QString base = baseOf(req);
    const QString action = q.queryItemValue(QStringLiteral("action"));
    if (action == QLatin1String("public_map")) {
        QJsonObject map;
        for (const Drawn &d : siteEmoji)
            map.insert(QLatin1String(d.name), QJsonObject{{"url", url(base, QLatin1String(d.name) + QStringLiteral(".png"))}});
        // Two names share one GIF file, but only the second entry says it is a gif; for the first
        // a client has just the file's ending to go by.
        map.insert(QStringLiteral("zv_party"), QJsonObject{{"url", url(base, QStringLiteral("zv_party.gif"))}});
        map.insert(QStringLiteral("zv_dance"), QJsonObject{{"url", url(base, QStringLiteral("zv_party.gif"))}, {"kind", "gif"}});
        return RouteKit::plainJson({{"success", true}, {"emojis", map}});
    }
    if (action == QLatin1String("list")) {
        QJsonArray rows;
        if (q.queryItemValue(QStringLiteral("type")) == QLatin1String("gif")) {
            rows.append(QJsonObject{{"name", "zv_dance"}, {"url", url(base, QStringLiteral("zv_party.gif"))}});
        } else {
            // Some rows name a file, one leans on the public map: the three ways the site writes them.
            bool byFile = false;
            // The form alternates down the table: zv_wave gets a full url, zv_heart a filename,
            // zv_gg a url again.
            for (const Drawn &d : siteEmoji) {
                if (byFile)
                    rows.append(QJsonObject{{"name", QLatin1String(d.name)}, {"filename", QLatin1String(d.name) + QStringLiteral(".png")}});
                else
                    rows.append(QJsonObject{{"name", QLatin1String(d.name)}, {"url", url(base, QLatin1String(d.name) + QStringLiteral(".png"))}});
                byFile = !byFile;
            }
            rows.append(QJsonObject{{"name", "zv_party"}});
        }
        return RouteKit::plainJson({{"success", true}, {"emojis", rows}});
    }
    return RouteKit::plainFailure(QStringLiteral("Unknown action"), QHttpServerResponse::StatusCode::BadRequest);
}

QHttpServerResponse EmojiRoutes::packs(const QHttpServerRequest &req) const
{
    const QUrlQuery q(req.url());
    // The action is checked before sign-in, so a wrong action gets 400 even from a signed-out
    // caller.
    if (q.queryItemValue(QStringLiteral("action")) != QLatin1String("sub_emoji_packs"))
        return RouteKit::plainFailure(QStringLiteral("Unknown action"), QHttpServerResponse::StatusCode::BadRequest);
    const QString user = AuthRoutes::shared().currentUser(req);
    if (user.isEmpty())
        return RouteKit::plainFailure(QStringLiteral("Sign in"), QHttpServerResponse::StatusCode::Unauthorized);
    const QString base = baseOf(req);
    // Every viewer has the packs of the first three channels, and those of the channels it
    // subscribed to during the run.
    QList<const Channel *> channels;
    // The minimum guards a list shorter than three.
    for (int i = 0; i < std::min<qsizetype>(3, m_channels.size()); ++i)
        channels << &m_channels.at(i);
    for (const qint64 id : SubscriptionRoutes::shared().subscribedChannels(user)) {
        for (const Channel &c : m_channels) {
            // Comparing addresses is enough, since each pointer leads into m_channels; a
            // subscription to one of the first three adds no second pack. Ids without a channel
            // are passed over.
            if (c.userId == id && !channels.contains(&c))
                channels << &c;
        }
    }
    QJsonArray packs;
    for (const Channel *channel : std::as_const(channels)) {
        const Channel &c = *channel;
        QJsonArray rows;
        for (const Drawn &d : packEmoji) {
            // The user name is cut at its first dot and then to six characters: "night.owl" gives
            // sub_hype_night. The table name must stay in front, as image() recognises pack files
            // by it.
            const QString name = QLatin1String(d.name) + QLatin1Char('_') + c.username.section(QLatin1Char('.'), 0, 0).left(6);
            rows.append(QJsonObject{{"name", name}, {"url", url(base, name + QStringLiteral(".png"))}});
        }
        packs.append(QJsonObject{{"streamer_id", c.userId},
                                 {"username", c.username},
                                 {"display_name", c.displayName},
                                 {"avatar_url", base + QStringLiteral("/uploads/avatars/") + c.username + QStringLiteral(".png")},
                                 {"is_own", c.username.compare(user, Qt::CaseInsensitive) == 0},
                                 {"emojis", rows}});
    }
    return RouteKit::plainJson({{"success", true}, {"packs", packs}});
}

QHttpServerResponse EmojiRoutes::image(const QString &file)
{
    auto cached = m_cache.constFind(file);
    // Only pictures that could be drawn are stored, so a hit is never an empty one and unknown
    // names don't fill the cache.
    if (cached != m_cache.cend())
        return QHttpServerResponse(file.endsWith(QLatin1String(".gif")) ? QByteArrayLiteral("image/gif") : QByteArrayLiteral("image/png"), *cached);
    QByteArray bytes;
    // Everything before the last dot: "sub_win_night.png" gives "sub_win_night".
    const QString name = file.section(QLatin1Char('.'), 0, -2);
    if (file == QLatin1String("zv_party.gif")) {
        QList<QImage> frames;
        const QRgb colours[] = {0xFFF59E0B, 0xFFEC4899, 0xFF8B5CF6, 0xFF22C55E};
        // Eight steps of an eighth turn make one full pulse, so the last frame leads smoothly into
        // the first. The four colours pass twice.
        for (int i = 0; i < 8; ++i)
            frames << disc(colours[i % 4], QStringLiteral("\u2605"), i * M_PI / 4).scaled(48, 48, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        // 8 frames of 12 hundredths of a second make a loop of just under a second.
        bytes = encodeGif(frames, 12);
    } else if (file.endsWith(QLatin1String(".png"))) {
        for (const Drawn &d : siteEmoji)
            if (name == QLatin1String(d.name))
                bytes = png(disc(d.colour, QLatin1String(d.glyph)));
        // Matched by prefix because the channel's part follows the name; the picture is thus the
        // same for every channel.
        for (const Drawn &d : packEmoji)
            if (name.startsWith(QLatin1String(d.name)))
                bytes = png(disc(d.colour, QLatin1String(d.glyph)));
    }
    // No table entry matched, or the ending is not one drawn here.
    if (bytes.isEmpty())
        return QHttpServerResponse(QHttpServerResponse::StatusCode::NotFound);
    m_cache.insert(file, bytes);
    return QHttpServerResponse(file.endsWith(QLatin1String(".gif")) ? QByteArrayLiteral("image/gif") : QByteArrayLiteral("image/png"), bytes);
}

// Needs at least one frame, and each frame as large as the first, whose size is used for them all.
QByteArray EmojiRoutes::encodeGif(const QList<QImage> &frames, int delayCs)
{
    // A 128-colour palette: 127 colours taken from the frames as they come, index 127 transparent.
    // The picture data is written as plain 8-bit LZW codes with a clear code every 100 pixels, so
    // the code table never grows and no compression is needed.
    const int w = frames.first().width(), h = frames.first().height();
    QList<QRgb> palette;
    QList<QByteArray> indexed;
    for (const QImage &frame : frames) {
        const QImage img = frame.convertToFormat(QImage::Format_ARGB32);
        QByteArray px(w * h, 0);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const QRgb c = img.pixel(x, y);
                // A GIF pixel is either clear or solid, so the soft edge of the disc is split at
                // half: alpha 127 turns clear, 128 solid.
                if (qAlpha(c) < 128) {
                    px[y * w + x] = char(127);
                    continue;
                }
                // Coarse colours keep the palette small.
                const QRgb q = qRgb(qRed(c) & 0xE0, qGreen(c) & 0xE0, qBlue(c) & 0xC0);
                // The masks turn F5 9E 0B into E0 80 00. They still allow 8 x 8 x 4 = 256 colours,
                // more than the 127 places, hence the search below once the palette is full.
                qsizetype at = palette.indexOf(q);
                if (at < 0) {
                    if (palette.size() < 127) {
                        palette << q;
                        at = palette.size() - 1;
                    } else {
                        int best = 0, bestD = INT_MAX;
                        for (int i = 0; i < palette.size(); ++i) {
                            const QRgb p = palette.at(i);
                            const int d = std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
                            // Strictly less, so the earliest of equally near colours is kept.
                            if (d < bestD) {
                                bestD = d;
                                best = i;
                            }
                        }
                        at = best;
                    }
                }
                px[y * w + x] = char(at);
            }
        }
        indexed << px;
    }
    // The header promises 128 entries, so readers take 384 bytes of colours; a shorter table would
    // make them read picture data as colour.
    while (palette.size() < 128)
        palette << qRgb(0, 0, 0);

    QByteArray out("GIF89a");
    // GIF numbers are low byte first: 300 is written as 2C 01.
    auto u16 = [&out](int v) { out += char(v & 0xFF); out += char((v >> 8) & 0xFF); };
    u16(w);
    u16(h);
    out += char(0xF6); // global palette of 2^(6+1) = 128 colours
    out += char(127);
    out += char(0);
    for (const QRgb c : palette) {
        out += char(qRed(c));
        out += char(qGreen(c));
        out += char(qBlue(c));
    }
    // The length is given because the block contains zero bytes, where a plain C string would end:
    // 3 + 11 + 5 = 19.
    out += QByteArray("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19); // loop for ever
    for (const QByteArray &px : indexed) {
        out += QByteArray("\x21\xF9\x04", 3);
        // 2 x 4 for the restore plus 1 for transparency. Without the restore, the rim of a larger
        // disc would stay visible around the next smaller one.
        out += char(0x09); // restore to background, transparent index given
        u16(delayCs);
        out += char(127);
        out += char(0);
        out += char(0x2C);
        u16(0);
        u16(0);
        u16(w);
        u16(h);
        out += char(0);
        out += char(7); // minimum code size: codes are 8 bits wide
        QByteArray codes;
        // Both follow from the code size of 7: 2^7 = 128 clears the table and the next code ends
        // the data. Pixel values stay at 127 or below and can't be mistaken for them.
        const int clear = 128, end = 129;
        codes += char(clear);
        for (int i = 0; i < px.size(); ++i) {
            // Readers add a table entry for each code after the first, from 130 up. 100 pixels add
            // 99 and reach 228, short of the 256 where codes would widen to 9 bits and these bytes
            // would be misread.
            if (i > 0 && i % 100 == 0)
                codes += char(clear);
            codes += px.at(i);
        }
        codes += char(end);
        // Data goes in blocks of at most 255 bytes, each led by its length. A 48 x 48 frame has
        // 2304 pixels, 24 clears and one end, 2329 codes: nine full blocks and one of 34.
        for (int at = 0; at < codes.size(); at += 255) {
            const QByteArray block = codes.mid(at, 255);
            out += char(block.size());
            out += block;
        }
        // An empty block closes this frame's data; the byte 3B after the last frame closes the
        // file.
        out += char(0);
    }
    out += char(0x3B);
    return out;
}
