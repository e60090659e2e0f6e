#include "chatrichtext.h"

#include "core/config/appconfig.h"
#include "core/net/webaddress.h"

#include <QRegularExpression>

namespace {

// ":name:" with an ASCII name of letters, digits, "_" and "-".
const QRegularExpression &emojiTokenRe()
{
    static const QRegularExpression re(QStringLiteral("(:[\\w_-]+:)"));
    return re;
}

// Web addresses (with scheme, or starting "www."), mentions, hashtags and emoji runs, one group each.
// "\w" is ASCII here and white space is the Unicode set, as chat text has always been read.
const QRegularExpression &tokenRe()
{
    static const QRegularExpression re([] {
        const QString space = QStringLiteral(
            "\\s\\x{00A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}\\x{205F}\\x{3000}\\x{FEFF}");
        const QString stop = QStringLiteral("[^") + space + QStringLiteral("<>\\[\\]{}|\\\\^`\"]+");
        const QString emoji = QStringLiteral("[\\x{1F300}-\\x{1FAFF}\\x{2600}-\\x{27BF}]");
        return QStringLiteral("(https?:\\/\\/") + stop + QStringLiteral(")|(www\\.") + stop
             + QStringLiteral(")|(@[A-Za-z0-9_]{2,30})|(#[\\w\\x{0600}-\\x{06FF}]{2,40})|(") + emoji
             + QStringLiteral("(?:\\x{FE0F})?(?:\\x{200D}") + emoji + QStringLiteral("(?:\\x{FE0F})?)*)");
    }());
    return re;
}

// Whether `text` can hold anything tokenRe finds: an address needs "://" or "www.", a mention "@",
// a hashtag "#", an emoji run a character of its blocks. Most chat text holds none, and this scan
// costs far less than the pattern.
bool mayHoldTokens(QStringView text)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c == u'@' || c == u'#')
            return true;
        if (c == u':' && i + 2 < n && text[i + 1] == u'/' && text[i + 2] == u'/')
            return true;
        if ((c == u'w' || c == u'W') && i + 3 < n && text.mid(i, 4).compare(u"www.", Qt::CaseInsensitive) == 0)
            return true;
        // U+2600..U+27BF, and the surrogates that lead U+1F300..U+1FAFF.
        if ((c >= 0x2600 && c <= 0x27BF) || (c >= 0xD83C && c <= 0xD83E))
            return true;
    }
    return false;
}

void unicodeChunks(QStringView text, QList<ChatRichPiece> &out)
{
    if (text.isEmpty())
        return;
    if (!mayHoldTokens(text)) {
        out.append({ChatRichPiece::Kind::Plain, text.toString(), {}, {}});
        return;
    }
    qsizetype at = 0;
    auto it = tokenRe().globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        if (m.capturedStart() > at)
            out.append({ChatRichPiece::Kind::Plain, text.mid(at, m.capturedStart() - at).toString(), {}, {}});
        const QString matched = m.captured(0);
        if (m.capturedStart(1) >= 0 || m.capturedStart(2) >= 0)
            out.append({ChatRichPiece::Kind::Link, matched, matched, {}});
        else if (m.capturedStart(3) >= 0)
            out.append({ChatRichPiece::Kind::Mention, matched, matched.mid(1), {}});
        else if (m.capturedStart(4) >= 0)
            out.append({ChatRichPiece::Kind::Hashtag, matched, matched.mid(1), {}});
        else
            out.append({ChatRichPiece::Kind::EmojiRun, matched, {}, {}});
        at = m.capturedEnd();
    }
    if (at < text.size())
        out.append({ChatRichPiece::Kind::Plain, text.mid(at).toString(), {}, {}});
}


// `text` HTML-escaped onto the end of `out`, as QString::toHtmlEscaped writes it.
void appendEscaped(QString &out, const QString &text)
{
    qsizetype from = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text.at(i).unicode();
        const char *entity = c == u'<' ? "&lt;" : c == u'>' ? "&gt;" : c == u'&' ? "&amp;" : c == u'"' ? "&quot;" : nullptr;
        if (!entity)
            continue;
        out.append(QStringView(text).mid(from, i - from));
        out.append(QLatin1String(entity));
        from = i + 1;
    }
    out.append(QStringView(text).mid(from));
}

} // namespace

const ChatRichPiece *ChatRichLine::tapPiece(const QString &href) const
{
    if (!href.startsWith(QLatin1String("zv:")))
        return nullptr;
    bool ok = false;
    const int index = href.mid(3).toInt(&ok);
    if (!ok || index < 0 || index >= pieces.size())
        return nullptr;
    const ChatRichPiece &piece = pieces.at(index);
    switch (piece.kind) {
    case ChatRichPiece::Kind::Link:
    case ChatRichPiece::Kind::Mention:
    case ChatRichPiece::Kind::Hashtag:
        return &piece;
    default:
        return nullptr;
    }
}

ChatRichLine::Tap ChatRichLine::tapKind(const QString &href) const
{
    const ChatRichPiece *piece = tapPiece(href);
    if (!piece)
        return Tap::None;
    switch (piece->kind) {
    case ChatRichPiece::Kind::Link: return Tap::Link;
    case ChatRichPiece::Kind::Mention: return Tap::Mention;
    case ChatRichPiece::Kind::Hashtag: return Tap::Hashtag;
    default: return Tap::None;
    }
}

QString ChatRichLine::tapTarget(const QString &href) const
{
    const ChatRichPiece *piece = tapPiece(href);
    return piece ? piece->target : QString();
}

QString ChatRichLine::tapKindName(const QString &href) const
{
    switch (tapKind(href)) {
    case Tap::Link: return QStringLiteral("link");
    case Tap::Mention: return QStringLiteral("mention");
    case Tap::Hashtag: return QStringLiteral("hashtag");
    case Tap::None: break;
    }
    return {};
}

namespace ChatRichText {

bool containsRtl(const QString &text)
{
    for (const QChar c : text)
        if (c.unicode() >= 0x0600 && c.unicode() <= 0x06FF)
            return true;
    return false;
}

QList<ChatRichPiece> parse(const QString &text, const EmojiMap &emojis)
{
    QList<ChatRichPiece> out;
    if (text.isEmpty())
        return out;
    const QStringView view(text);
    // A token needs two colons: most lines have fewer.
    if (view.count(QLatin1Char(':')) < 2) {
        unicodeChunks(view, out);
        return out;
    }
    qsizetype at = 0;
    auto it = emojiTokenRe().globalMatch(view);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        unicodeChunks(view.mid(at, m.capturedStart() - at), out);
        const QString token = m.captured(0);
        const auto entry = emojis.constFind(token.mid(1, token.size() - 2));
        const QString source = entry == emojis.cend() ? QString() : imageSource(entry->url);
        if (source.isEmpty()) {
            // No entry (or no picture we would load): the token stays as it was typed, unscanned.
            out.append({ChatRichPiece::Kind::Plain, token, {}, {}});
        } else {
            out.append({ChatRichPiece::Kind::Image, token, {}, entry->url, entry->animated(), source});
        }
        at = m.capturedEnd();
    }
    unicodeChunks(view.mid(at), out);
    return out;
}

ChatRichLine build(const QString &input, const EmojiMap &emojis, bool preferRtl, double fontSize, const QString &lead)
{
    ChatRichLine line;
    // A carriage return would take a document position of its own without showing.
    QString text = input;
    text.remove(QLatin1Char('\r'));
    const bool rtl = containsRtl(text);
    line.rtl = preferRtl || rtl;
    line.pieces = parse(text, emojis);
    if (preferRtl && !rtl) {
        line.pieces.prepend({ChatRichPiece::Kind::Isolate, QStringLiteral("\u2066"), {}, {}});
        line.pieces.append({ChatRichPiece::Kind::Isolate, QStringLiteral("\u2069"), {}, {}});
    }

    const QString emojiSize = QString::number(qRound((fontSize > 0 ? fontSize : 13.5) + 2));
    QString &m = line.markup;
    m.reserve(text.size() * 2 + 64);
    m += line.rtl ? QStringLiteral("<div dir=\"rtl\" style=\"white-space:pre-wrap\">")
                  : QStringLiteral("<div dir=\"ltr\" style=\"white-space:pre-wrap\">");
    int position = 0; // in the drawn document: one per UTF-16 unit, one per picture
    if (line.rtl) {
        // A right-to-left mark first: the paragraph reads right to left even when its first letter is Latin.
        m += QStringLiteral("\u200F");
        position += 1;
    }
    if (!lead.isEmpty()) {
        const QString isolated = QStringLiteral("\u2068") + lead + QStringLiteral("\u2069");
        m += QStringLiteral("<b>") + isolated.toHtmlEscaped() + QStringLiteral("</b>: ");
        position += int(isolated.size()) + 2;
    }
    // Links, mentions and hashtags are set apart in their own direction, so "@name" keeps its sign in
    // front inside a Persian line.
    // `style`: the anchor's colour, weight and decoration.
    const auto anchor = [&](const ChatRichPiece &p, int index, QLatin1String style) {
        m += QStringLiteral("\u2068<a href=\"zv:");
        m += QString::number(index);
        m += QLatin1String("\" style=\"");
        m += style;
        m += QLatin1String("\">");
        appendEscaped(m, p.text);
        m += QStringLiteral("</a>\u2069");
        position += 2;
    };
    for (int i = 0; i < line.pieces.size(); ++i) {
        const ChatRichPiece &p = line.pieces.at(i);
        switch (p.kind) {
        case ChatRichPiece::Kind::Plain:
        case ChatRichPiece::Kind::Isolate:
            appendEscaped(m, p.text);
            break;
        case ChatRichPiece::Kind::Link:
            anchor(p, i, QLatin1String("color:#4c8dff;font-weight:600;text-decoration:underline"));
            break;
        case ChatRichPiece::Kind::Mention:
            anchor(p, i, QLatin1String("color:#5280ff;font-weight:700;text-decoration:none"));
            break;
        case ChatRichPiece::Kind::Hashtag:
            anchor(p, i, QLatin1String("color:#4c8dff;font-weight:700;text-decoration:none"));
            break;
        case ChatRichPiece::Kind::EmojiRun:
            m += QLatin1String("<span style=\"font-size:");
            m += emojiSize;
            m += QLatin1String("px;font-family:'Noto Color Emoji'\">");
            appendEscaped(m, p.text);
            m += QLatin1String("</span>");
            break;
        case ChatRichPiece::Kind::Image: {
            // Through the app's image cache; a moving one is laid over its place by the view.
            const QString source = p.source.isEmpty() ? imageSource(p.url) : p.source;
            m += QLatin1String("<img src=\"");
            appendEscaped(m, source);
            m += QLatin1String("\" width=\"22\" height=\"22\" style=\"vertical-align:middle\">");
            line.pictures.append(QVariantMap{{QStringLiteral("position"), position},
                                              {QStringLiteral("source"), p.url},
                                              {QStringLiteral("cached"), source},
                                              {QStringLiteral("animated"), p.animated},
                                              {QStringLiteral("token"), p.text}});
            position += 1;
            continue;
        }
        }
        position += int(p.text.size());
    }
    m += QStringLiteral("</div>");
    return line;
}

QUrl linkUrl(const QString &input)
{
    QString text = input.trimmed();
    if (text.isEmpty())
        return {};
    if (!text.startsWith(QLatin1String("http://")) && !text.startsWith(QLatin1String("https://")))
        text.prepend(QLatin1String("https://"));
    static const QRegularExpression trailing(QStringLiteral("[)\\],.!?;:]+$"));
    text.remove(trailing);
    const QUrl url(text, QUrl::StrictMode);
    if (!WebAddress::isWebAddress(url))
        return {};
    return url;
}

namespace {
QString uncachedSource(const QString &url)
{
    const QString trimmed = url.trimmed();
    if (!WebAddress::isWebAddress(trimmed) || !WebAddress::isWebAddress(QUrl(trimmed)))
        return {};
    return QStringLiteral("image://net/") + AppConfig::encodeComponent(trimmed);
}
} // namespace

QString imageSource(const QString &url)
{
    // A chat repeats the same few emoji: their addresses are read once (on each thread that draws).
    thread_local QHash<QString, QString> known;
    if (const auto hit = known.constFind(url); hit != known.cend())
        return *hit;
    if (known.size() >= 512)
        known.clear();
    return known.insert(url, uncachedSource(url)).value();
}

} // namespace ChatRichText
