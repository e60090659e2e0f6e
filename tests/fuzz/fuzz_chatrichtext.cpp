// The rich text of a chat line: the pieces of any outside text, the markup drawn over them and what a
// tap on them opens.
#include "chat/chatrichtext.h"
#include "fuzzsupport.h"

#include <QUrl>

namespace {

const EmojiMap &emojis()
{
    static const EmojiMap map = [] {
        EmojiMap m;
        m.insert(QStringLiteral("wave"), {QStringLiteral("wave"), QStringLiteral("https://zv.example/uploads/emojis/wave.png")});
        m.insert(QStringLiteral("party"), {QStringLiteral("party"), QStringLiteral("https://zv.example/uploads/emojis/party.gif")});
        m.insert(QStringLiteral("evil"), {QStringLiteral("evil"), QStringLiteral("javascript:alert(1)")});
        return m;
    }();
    return map;
}

// Every tag in the markup is one of ours: outside text never becomes markup.
bool onlyOurTags(const QString &markup)
{
    static const QStringList ours = {
        QStringLiteral("<div dir=\""),
        QStringLiteral("</div>"),
        QStringLiteral("<b>"),
        QStringLiteral("</b>"),
        QStringLiteral("<a href=\"zv:"),
        QStringLiteral("</a>"),
        QStringLiteral("<span style=\""),
        QStringLiteral("</span>"),
        // A picture's room in the text is our clear pixel; the picture itself is drawn over it.
        QStringLiteral("<img src=\"data:image/png;base64,"),
    };
    for (qsizetype at = markup.indexOf(QLatin1Char('<')); at >= 0; at = markup.indexOf(QLatin1Char('<'), at + 1)) {
        const QStringView rest = QStringView(markup).mid(at);
        if (std::none_of(ours.cbegin(), ours.cend(), [&](const QString &tag) { return rest.startsWith(tag); }))
            return false;
    }
    return true;
}

} // namespace

ZV_FUZZ_TARGET
{
    Fuzz::ensureApp();
    Fuzz::ensureImageAddresses();
    const QString text = QString::fromUtf8(Fuzz::bytes(data, size));

    // The pieces put back together are the text.
    QString joined;
    for (const ChatRichPiece &piece : ChatRichText::parse(text, emojis()))
        joined += piece.text;
    if (joined != text)
        __builtin_trap();

    for (const bool preferRtl : {false, true}) {
        const ChatRichLine line = ChatRichText::build(text, emojis(), preferRtl, 14, QStringLiteral("<b>lead</b>"));
        if (!onlyOurTags(line.markup))
            __builtin_trap();
        for (int i = 0; i < line.pieces.size(); ++i) {
            const QString href = QStringLiteral("zv:") + QString::number(i);
            if (line.tapKind(href) != ChatRichLine::Tap::Link)
                continue;
            // A link opens an http(s) address with a host, or nothing.
            const QUrl url = ChatRichText::linkUrl(line.tapTarget(href));
            if (url.isValid() && url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))
                __builtin_trap();
        }
        for (const QVariant &picture : line.pictures) {
            if (!picture.toMap().value(QStringLiteral("cached")).toString().startsWith(QLatin1String(Fuzz::imagePrefix)))
                __builtin_trap();
        }
        line.tapKind(QStringLiteral("zv:-1"));
        line.tapKind(QStringLiteral("zv:") + text);
    }
    return 0;
}
