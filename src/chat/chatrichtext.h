#pragma once

#include "emojiinfo.h"

#include <QList>
#include <QMetaType>
#include <QQmlEngine>
#include <QString>
#include <QUrl>
#include <QVariantList>

// One run of a chat line as it is drawn.
struct ChatRichPiece
{
    enum class Kind {
        Plain, // outside text as it is
        Link, // a web address; `target` is the text a tap opens (see ChatRichText::linkUrl)
        Mention, // "@name"; `target` is the name
        Hashtag, // "#tag"; `target` is the tag
        EmojiRun, // Unicode emoji, drawn a little larger
        Image, // a custom emoji; `url` is its picture, `text` its ":name:" token
        Isolate, // a directional isolate of ours around a left-to-right line in a right-to-left row
    };
    Kind kind = Kind::Plain;
    QString text{};
    QString target{};
    QString url{};
    bool animated = false;
    // An Image's picture through the app's image cache (ChatRichText::imageSource of `url`).
    QString source{};

    bool operator==(const ChatRichPiece &o) const
    {
        return kind == o.kind && text == o.text && target == o.target && url == o.url;
    }
};

// A chat line ready to draw: the pieces, our markup over them (outside text escaped first), the
// paragraph direction, and where the custom emoji stand: the markup keeps their room, and the view
// lays their pictures over it.
class ChatRichLine
{
    Q_GADGET
    QML_VALUE_TYPE(chatRichLine)
    Q_PROPERTY(QString markup MEMBER markup CONSTANT)
    Q_PROPERTY(bool rtl MEMBER rtl CONSTANT)
    // [{position, source, cached, animated, token}]: each custom emoji's document position, its
    // picture's address (and the image cache's source for it), whether it moves, and its token.
    Q_PROPERTY(QVariantList pictures MEMBER pictures CONSTANT)
    Q_PROPERTY(bool empty READ isEmpty CONSTANT)

public:
    enum class Tap {
        None,
        Link,
        Mention,
        Hashtag
    };

    QList<ChatRichPiece> pieces;
    QString markup;
    bool rtl = false;
    QVariantList pictures;

    bool isEmpty() const { return pieces.isEmpty(); }
    // What a tap on the anchor `href` of our markup means; None for anything we did not make.
    Tap tapKind(const QString &href) const;
    Q_INVOKABLE QString tapTarget(const QString &href) const;
    // "link", "mention", "hashtag" or "".
    Q_INVOKABLE QString tapKindName(const QString &href) const;

private:
    const ChatRichPiece *tapPiece(const QString &href) const;
};

// The rules of rich chat text: custom emoji tokens, links, mentions, hashtags and emoji runs,
// found in two linear passes with patterns built once for all lines.
namespace ChatRichText {

// Whether the text holds a letter of the Arabic block (U+0600..U+06FF).
bool containsRtl(const QString &text);

// The pieces of `text`, custom emoji first, then the other tokens in the gaps between them.
QList<ChatRichPiece> parse(const QString &text, const EmojiMap &emojis);

// The whole line: pieces, markup at `fontSize` (the emoji runs are drawn 2 px larger) and direction.
// `preferRtl` lays the paragraph out right to left; a line without an Arabic-block letter is then
// set apart as left to right inside it.
// `lead` (the pinned bar's author) goes before the text in bold, set apart, followed by ": ".
ChatRichLine build(const QString &text, const EmojiMap &emojis, bool preferRtl, double fontSize,
                   const QString &lead = {});

// The address a tapped link opens: trimmed, trailing ")].,!?;:" removed, then read as a typed link
// (WebAddress::typedLink: "https://" put in front of one without a scheme). Invalid when nothing is
// left or it is no link ("mailto:", "javascript:" or any other scheme, no host).
QUrl linkUrl(const QString &text);

// The picture address of an emoji as we draw it: http(s) only, else "".
QString imageSource(const QString &url);

} // namespace ChatRichText

Q_DECLARE_METATYPE(ChatRichLine)
