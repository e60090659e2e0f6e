// The rich-text tokenizer: a chat line from anyone (a name too, as the pinned bar's lead), with a map of
// custom emoji, drawn both ways. What it makes must stay ours: every link a tap opens is an http(s)
// address with a host, every picture an http(s) one, and outside text never becomes markup.
#include "chat/chatrichtext.h"
#include "fuzzsupport.h"

#include <QUrl>

namespace {

const EmojiMap &emojis()
{
    static const EmojiMap map = [] {
        EmojiMap m;
        m.insert(QStringLiteral("zv_gg"), EmojiInfo{QStringLiteral("zv_gg"), QStringLiteral("https://zelvane.example/e/gg.png")});
        m.insert(QStringLiteral("zv_wave"), EmojiInfo{QStringLiteral("zv_wave"), QStringLiteral("https://zelvane.example/e/wave.gif")});
        m.insert(QStringLiteral("bad"), EmojiInfo{QStringLiteral("bad"), QStringLiteral("javascript:alert(1)")});
        m.insert(QStringLiteral("x\"y"), EmojiInfo{QStringLiteral("x\"y"), QStringLiteral("https://zelvane.example/e/\"><b>.png")});
        return m;
    }();
    return map;
}

bool webAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

} // namespace

ZV_FUZZ_TARGET
{
    Fuzz::ensureImageAddresses();
    const QByteArray input = Fuzz::bytes(data, size);
    // The first line is the lead (a name), the rest the message.
    const qsizetype cut = input.indexOf('\n');
    const QString lead = cut < 0 ? QString() : QString::fromUtf8(input.left(cut));
    const QString text = QString::fromUtf8(cut < 0 ? input : input.mid(cut + 1));
    for (const bool rtl : {false, true}) {
        const ChatRichLine line = ChatRichText::build(text, emojis(), rtl, 13.5, lead);
        // Outside text never opens a tag of its own: the markup holds exactly the tags we put in (the
        // paragraph, the lead in bold, each anchor, each emoji run, each picture).
        qsizetype tags = 2 + (lead.isEmpty() ? 0 : 2);
        for (const ChatRichPiece &piece : line.pieces) {
            switch (piece.kind) {
            case ChatRichPiece::Kind::Link: {
                tags += 2;
                const QUrl url = ChatRichText::linkUrl(piece.target);
                if (url.isValid() && !webAddress(url))
                    __builtin_trap();
                break;
            }
            case ChatRichPiece::Kind::Mention:
            case ChatRichPiece::Kind::Hashtag:
            case ChatRichPiece::Kind::EmojiRun:
                tags += 2;
                break;
            case ChatRichPiece::Kind::Image:
                tags += 1;
                break;
            default:
                break;
            }
        }
        if (line.markup.count(QLatin1Char('<')) != tags)
            __builtin_trap();
        for (const QVariant &picture : line.pictures) {
            // A moving picture loads its address itself: a web address or nothing.
            const QString source = picture.toMap().value(QStringLiteral("source")).toString();
            if (!source.isEmpty() && !webAddress(QUrl(source)))
                __builtin_trap();
        }
        // Whatever href a view hands back, only ours mean something.
        line.tapKindName(text);
        line.tapTarget(text);
        for (const char *href : {"zv:0", "zv:1", "zv:-1", "zv:99999999999", "zv:", "https://evil.example"})
            line.tapTarget(QString::fromLatin1(href));
    }
    ChatRichText::linkUrl(text);
    ChatRichText::containsRtl(text);
    return 0;
}
