#include "supporttext.h"

#include "chat/chatrichtext.h"
#include "core/net/webaddress.h"
#include "core/text/outsidetext.h"

#include <QRegularExpression>
#include <algorithm>

namespace {

// A number in groups ("021 9100 1234", "+98 912 123-4567", in Latin, Persian or Arabic-Indic digits):
// in a right-to-left line the spaces between its groups take the line's direction and the groups
// come out in reverse order, so it is set apart left to right. A single group needs nothing.
QString phonesLeftToRight(const QString &escaped)
{
    static const QRegularExpression phone(QStringLiteral(
        "(?<![0-9\\x{06F0}-\\x{06F9}\\x{0660}-\\x{0669}+])\\+?[0-9\\x{06F0}-\\x{06F9}\\x{0660}-\\x{0669}]+"
        "(?:[ \\-][0-9\\x{06F0}-\\x{06F9}\\x{0660}-\\x{0669}]+)+(?![0-9\\x{06F0}-\\x{06F9}\\x{0660}-\\x{0669}])"));
    constexpr int fewestDigits = 7;
    QString out;
    qsizetype from = 0;
    for (QRegularExpressionMatchIterator it = phone.globalMatch(escaped); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString number = m.captured();
        const qsizetype digits = std::count_if(number.begin(), number.end(), [](QChar c) { return c.isDigit(); });
        if (digits < fewestDigits)
            continue;
        out += escaped.mid(from, m.capturedStart() - from) + OutsideText::leftToRight(number);
        from = m.capturedEnd();
    }
    return from == 0 ? escaped : out + escaped.mid(from);
}

} // namespace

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
            out += phonesLeftToRight(piece.text.toHtmlEscaped());
    }
    out.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    return out;
}
