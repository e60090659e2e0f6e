#include "chatrichtext.h"

#include "core/text/outsidetext.h"

#include "core/net/imageaddress.h"
#include "core/net/webaddress.h"

#include <QRegularExpression>

namespace {

// What a custom emoji's address draws: the picture through the app's image cache (http(s) only, else
// "") and whether it moves.
struct Picture
{
    QString source;
    bool animated = false;
};

Picture pictureFor(const QString &url)
{
    QString source = ImageAddress::of(url);
    if (source.isEmpty())
        return {};
    return {std::move(source), EmojiInfo{QString(), url}.animated()};
}

// A chat repeats the same few emoji: their addresses are read once (on each thread that draws). The
// entry is good until the next call.
const Picture &pictureOf(const QString &url)
{
    thread_local QHash<QString, Picture> known;
    if (const auto hit = known.constFind(url); hit != known.cend())
        return *hit;
    if (known.size() >= 512)
        known.clear();
    return *known.insert(url, pictureFor(url));
}

// Chat text is read by hand in one pass, token by token: ":name:" custom emoji (an ASCII name of
// letters, digits, "_" and "-"), then in the gaps web addresses (with "http://" or "https://", or
// starting "www."), mentions ("@" and 2-30 of A-Z a-z 0-9 _), hashtags ("#" and 2-40 of those or of
// the Arabic block) and emoji runs. Letters and digits are ASCII and white space is the ASCII and
// Unicode set, as chat text has always been read.

// A letter, digit or "_" of ASCII: what "\w" has always meant in chat text.
constexpr bool isWord(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
}

// Where an address ends: white space (ASCII and the Unicode set) and <>[]{}|\^`".
constexpr bool endsAddress(char16_t c)
{
    switch (c) {
    case u'\t':
    case u'\n':
    case 0x0B:
    case 0x0C:
    case u'\r':
    case u' ':
    case 0x00A0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
    case 0xFEFF:
    case u'<':
    case u'>':
    case u'[':
    case u']':
    case u'{':
    case u'}':
    case u'|':
    case u'\\':
    case u'^':
    case u'`':
    case u'"':
        return true;
    default:
        return c >= 0x2000 && c <= 0x200A;
    }
}

// The code point at `i` (a surrogate pair read as one) and how many units it takes; an unpaired
// surrogate reads as itself.
inline char32_t codePointAt(QStringView text, qsizetype i, qsizetype *units)
{
    const char16_t c = text[i].unicode();
    if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
        *units = 2;
        return QChar::surrogateToUcs4(c, text[i + 1].unicode());
    }
    *units = 1;
    return c;
}

constexpr bool isEmojiPoint(char32_t c)
{
    return (c >= 0x1F300 && c <= 0x1FAFF) || (c >= 0x2600 && c <= 0x27BF);
}

// Whether every surrogate of `text` is part of a pair. Text that is not is taken as it is, with
// no tokens in it (as the patterns always took it).
bool wellFormed(QStringView text)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (!QChar::isSurrogate(c))
            continue;
        if (QChar::isLowSurrogate(c) || i + 1 >= n || !QChar::isLowSurrogate(text[i + 1].unicode()))
            return false;
        ++i;
    }
    return true;
}

bool startsAt(QStringView text, qsizetype i, QStringView prefix)
{
    return text.size() - i >= prefix.size() && text.sliced(i, prefix.size()) == prefix;
}

// The length of the token of `kind` that starts at `i`, 0 when none does there.
qsizetype tokenAt(QStringView text, qsizetype i, ChatRichPiece::Kind *kind)
{
    const qsizetype n = text.size();
    const char16_t c = text[i].unicode();
    const auto addressFrom = [&](qsizetype start) {
        qsizetype end = start;
        while (end < n && !endsAddress(text[end].unicode()))
            ++end;
        return end > start ? end - i : 0;
    };
    if (c == u'h') {
        const qsizetype scheme = startsAt(text, i, u"http://") ? 7 : startsAt(text, i, u"https://") ? 8
                                                                                                    : 0;
        if (scheme == 0)
            return 0;
        *kind = ChatRichPiece::Kind::Link;
        return addressFrom(i + scheme);
    }
    if (c == u'w') {
        if (!startsAt(text, i, u"www."))
            return 0;
        *kind = ChatRichPiece::Kind::Link;
        return addressFrom(i + 4);
    }
    if (c == u'@') {
        qsizetype end = i + 1;
        while (end < n && end - i - 1 < 30 && isWord(text[end].unicode()))
            ++end;
        *kind = ChatRichPiece::Kind::Mention;
        return end - i - 1 >= 2 ? end - i : 0;
    }
    if (c == u'#') {
        qsizetype end = i + 1;
        while (end < n && end - i - 1 < 40) {
            const char16_t t = text[end].unicode();
            if (!isWord(t) && !(t >= 0x0600 && t <= 0x06FF))
                break;
            ++end;
        }
        *kind = ChatRichPiece::Kind::Hashtag;
        return end - i - 1 >= 2 ? end - i : 0;
    }
    qsizetype units = 0;
    if (!isEmojiPoint(codePointAt(text, i, &units)))
        return 0;
    // An emoji, an optional variation selector, then more of them joined by zero-width joiners.
    qsizetype end = i + units;
    if (end < n && text[end].unicode() == 0xFE0F)
        ++end;
    while (end + 1 < n && text[end].unicode() == 0x200D) {
        qsizetype next = 0;
        if (!isEmojiPoint(codePointAt(text, end + 1, &next)))
            break;
        end += 1 + next;
        if (end < n && text[end].unicode() == 0xFE0F)
            ++end;
    }
    *kind = ChatRichPiece::Kind::EmojiRun;
    return end - i;
}

void unicodeChunks(QStringView text, QList<ChatRichPiece> &out)
{
    const qsizetype n = text.size();
    qsizetype at = 0;
    for (qsizetype i = 0; i < n;) {
        ChatRichPiece::Kind kind = ChatRichPiece::Kind::Plain;
        const qsizetype length = tokenAt(text, i, &kind);
        if (length == 0) {
            ++i;
            continue;
        }
        if (i > at)
            out.append({ChatRichPiece::Kind::Plain, text.sliced(at, i - at).toString(), {}, {}});
        QString matched = text.sliced(i, length).toString();
        switch (kind) {
        case ChatRichPiece::Kind::Link:
            out.append({kind, matched, matched, {}});
            break;
        case ChatRichPiece::Kind::Mention:
        case ChatRichPiece::Kind::Hashtag:
            out.append({kind, matched, matched.mid(1), {}});
            break;
        default:
            out.append({kind, std::move(matched), {}, {}});
            break;
        }
        i += length;
        at = i;
    }
    if (at < n)
        out.append({ChatRichPiece::Kind::Plain, text.sliced(at).toString(), {}, {}});
}

// The end of the ":name:" token that starts at `i` (one past its closing colon), 0 when none does.
qsizetype emojiTokenEnd(QStringView text, qsizetype i)
{
    const qsizetype n = text.size();
    if (text[i] != u':')
        return 0;
    qsizetype end = i + 1;
    while (end < n && (isWord(text[end].unicode()) || text[end] == u'-'))
        ++end;
    return end > i + 1 && end < n && text[end] == u':' ? end + 1 : 0;
}

// `text` HTML-escaped onto the end of `out`, as QString::toHtmlEscaped writes it.
void appendEscaped(QString &out, const QString &text)
{
    qsizetype from = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text.at(i).unicode();
        const char *entity = c == u'<' ? "&lt;" : c == u'>' ? "&gt;"
            : c == u'&'                                     ? "&amp;"
            : c == u'"'                                     ? "&quot;"
                                                            : nullptr;
        if (!entity)
            continue;
        out.append(QStringView(text).mid(from, i - from));
        out.append(QLatin1String(entity));
        from = i + 1;
    }
    out.append(QStringView(text).mid(from));
}

// A clear pixel, read at once: the room a picture of the line takes in the text.
const QLatin1String pictureRoom("data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAQAAAC1HAwCAAAAC0lEQVR42mNkYAAAAAYAAjCB0C8AAAAASUVORK5CYII=");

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

namespace {

// The pieces of `text` onto the end of `out`.
void parseInto(const QString &text, const EmojiMap &emojis, QList<ChatRichPiece> &out)
{
    if (text.isEmpty())
        return;
    const QStringView view(text);
    if (!wellFormed(view)) {
        out.append({ChatRichPiece::Kind::Plain, text, {}, {}});
        return;
    }
    // A token needs two colons: most lines have fewer.
    if (view.count(QLatin1Char(':')) < 2) {
        unicodeChunks(view, out);
        return;
    }
    const qsizetype n = view.size();
    qsizetype at = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const qsizetype end = emojiTokenEnd(view, i);
        if (end == 0)
            continue;
        unicodeChunks(view.sliced(at, i - at), out);
        QString token = view.sliced(i, end - i).toString();
        const auto entry = emojis.constFind(token.mid(1, token.size() - 2));
        const Picture *picture = entry == emojis.cend() ? nullptr : &pictureOf(entry->url);
        if (!picture || picture->source.isEmpty()) {
            // No entry (or no picture we would load): the token stays as it was typed, unscanned.
            out.append({ChatRichPiece::Kind::Plain, std::move(token), {}, {}});
        } else {
            out.append({ChatRichPiece::Kind::Image, std::move(token), {}, entry->url, picture->animated, picture->source});
        }
        at = end;
        i = end - 1;
    }
    unicodeChunks(view.sliced(at), out);
}

} // namespace

QList<ChatRichPiece> parse(const QString &text, const EmojiMap &emojis)
{
    QList<ChatRichPiece> out;
    parseInto(text, emojis, out);
    return out;
}

ChatRichLine build(const QString &input, const EmojiMap &emojis, bool preferRtl, double fontSize, const QString &lead)
{
    ChatRichLine line;
    // A carriage return would take a document position of its own without showing. Directional
    // controls would turn the line, or a link's text, around: links are found in what is shown.
    QString text = OutsideText::neutralised(input);
    text.remove(QLatin1Char('\r'));
    const bool rtl = containsRtl(text);
    line.rtl = preferRtl || rtl;
    const bool isolated = preferRtl && !rtl;
    line.pieces.reserve(8);
    if (isolated)
        line.pieces.append({ChatRichPiece::Kind::Isolate, QStringLiteral("\u2066"), {}, {}});
    parseInto(text, emojis, line.pieces);
    if (isolated)
        line.pieces.append({ChatRichPiece::Kind::Isolate, QStringLiteral("\u2069"), {}, {}});

    const QString emojiSize = QString::number(qRound((fontSize > 0 ? fontSize : 13.5) + 2));
    QString &m = line.markup;
    // Room for the text escaped and for our markup around every piece that is not plain.
    qsizetype marked = 0;
    for (const ChatRichPiece &p : std::as_const(line.pieces))
        marked += p.kind == ChatRichPiece::Kind::Plain || p.kind == ChatRichPiece::Kind::Isolate ? 0 : 1;
    m.reserve(text.size() * 2 + lead.size() * 2 + 96 + marked * 112);
    m += line.rtl ? QStringLiteral("<div dir=\"rtl\" style=\"white-space:pre-wrap\">")
                  : QStringLiteral("<div dir=\"ltr\" style=\"white-space:pre-wrap\">");
    int position = 0; // in the drawn document: one per UTF-16 unit, one per picture
    if (line.rtl) {
        // A right-to-left mark first: the paragraph reads right to left even when its first letter is Latin.
        m += QStringLiteral("\u200F");
        position += 1;
    }
    if (!lead.isEmpty()) {
        const QString isolated = OutsideText::isolated(lead);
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
            // The text keeps the picture's room only: the view lays the picture (through the app's
            // image cache) over it. Qt's text draws a picture it loads later never, and one in a run
            // of the other direction at the wrong place.
            const QString source = p.source.isEmpty() ? imageSource(p.url) : p.source;
            m += QLatin1String("<img src=\"");
            m += pictureRoom;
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
    static const QRegularExpression trailing(QStringLiteral("[)\\],.!?;:]+$"));
    text.remove(trailing);
    // The typed-link rule: a scheme other than http(s) ("mailto:a@b.c") is no link, not a host.
    return WebAddress::typedLink(text).value_or(QUrl());
}

QString imageSource(const QString &url)
{
    return pictureOf(url).source;
}

} // namespace ChatRichText
