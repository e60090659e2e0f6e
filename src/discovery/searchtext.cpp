/*
 * Lowers the text, then rewrites Persian and Arabic-Indic digits in place, so U+06F5 and U+0665
 * both become "5".
 */
#include "searchtext.h"

namespace SearchText {

QString fold(const QString &text)
{
    QString folded = text.toLower();
    for (QChar &c : folded) {
        const char16_t u = c.unicode();
        if (u >= 0x06F0 && u <= 0x06F9)
            c = QChar(u'0' + (u - 0x06F0));
        else if (u >= 0x0660 && u <= 0x0669)
            c = QChar(u'0' + (u - 0x0660));
    }
    return folded;
}

} // namespace SearchText
