#include "supporttext.h"

#include "chat/chatrichtext.h"
#include "core/net/webaddress.h"

QString SupportText::markup(const QString &text)
{
    QString out;
    for (const ChatRichPiece &piece : ChatRichText::parse(text, {})) {
        const bool web = piece.kind == ChatRichPiece::Kind::Link && WebAddress::isWebAddress(piece.text);
        const QUrl url = web ? ChatRichText::linkUrl(piece.text) : QUrl();
        if (web && url.isValid())
            out += QStringLiteral("<a href=\"%1\">%2</a>")
                       .arg(QString::fromUtf8(url.toEncoded()).toHtmlEscaped(), piece.text.toHtmlEscaped());
        else
            out += piece.text.toHtmlEscaped();
    }
    out.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    return out;
}
