/*
 * Strips bidirectional control characters from text and can wrap the result in one isolate, opened
 * by the given character and closed by U+2069.
 */
#include "outsidetext.h"

#include <algorithm>

namespace OutsideText {

bool isDirectionControl(char16_t c)
{
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

bool hasDirectionControls(QStringView text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return isDirectionControl(c.unicode()); });
}

QString neutralised(const QString &text)
{
    // Most texts have none: those are returned shared, not copied.
    if (!hasDirectionControls(text))
        return text;
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (!isDirectionControl(c.unicode()))
            out.append(c);
    }
    return out;
}

namespace {
// Stripping comes first: a U+2069 inside the text would close the isolate early. Text made up only
// of controls turns empty and gets no wrapper.
QString setApart(QChar isolate, const QString &text)
{
    const QString shown = neutralised(text);
    return shown.isEmpty() ? shown : isolate + shown + QChar(0x2069);
}
} // namespace

QString isolated(const QString &text)
{
    return setApart(QChar(0x2068), text);
}

QString leftToRight(const QString &text)
{
    return setApart(QChar(0x2066), text);
}

} // namespace OutsideText
