/*
 * Works out what a cheer sends: the amount, the cleaned message and the request id. amountFor
 * picks one source of the amount and reports a problem instead of throwing; typed text reaches it
 * through parseAmount, where 0 stands for unreadable.
 */
#include "cheerrules.h"

#include "core/text/outsidetext.h"

#include <QUuid>
#include <algorithm>

namespace CheerRules {

namespace {

// 0 to 9 for a Latin, Persian or Arabic-Indic digit; -1 for anything else.
int digitOf(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= 0x06F0 && u <= 0x06F9)
        return u - 0x06F0;
    if (u >= 0x0660 && u <= 0x0669)
        return u - 0x0660;
    return -1;
}

} // namespace

bool isPreset(qint64 amount)
{
    return std::find(presets.begin(), presets.end(), amount) != presets.end();
}

qint64 parseAmount(const QString &text)
{
    const QString digits = text.trimmed();
    if (digits.isEmpty())
        return 0;
    qint64 value = 0;
    for (const QChar c : digits) {
        const int digit = digitOf(c);
        if (digit < 0)
            return 0;
        // Tested before multiplying, so value never passes maxAmount or overflows. With maxAmount
        // 9007199254740991, 900719925474099 may still take a final 1, but a final 2 lowers the
        // limit to 900719925474098 and is refused.
        if (value > (maxAmount - digit) / 10)
            return 0;
        value = value * 10 + digit;
    }
    return value >= minAmount ? value : 0;
}

Amount amountFor(qint64 preset, bool customMode, const QString &typed, bool useMax, qint64 balance)
{
    Amount result;
    // Max is tested first, so it wins over custom mode and any preset.
    if (useMax) {
        result.useMax = true;
        if (balance < minAmount || balance > maxAmount)
            result.problem = Problem::PickAmount;
        else
            result.amount = balance;
        return result;
    }
    if (customMode) {
        result.custom = true;
        const qint64 amount = parseAmount(typed);
        // Unreadable text parses as 0 and fails here just as "99" does, leaving the amount at 0.
        if (amount < minCustom)
            result.problem = Problem::MinCustom;
        else
            result.amount = amount;
        return result;
    }
    if (!isPreset(preset))
        result.problem = Problem::PickAmount;
    else
        result.amount = preset;
    return result;
}

QString message(const QString &typed)
{
    QString line;
    const QString neutral = OutsideText::neutralised(typed);
    line.reserve(neutral.size());
    for (const QChar c : neutral) {
        const bool breaks = c.category() == QChar::Other_Control || c.category() == QChar::Separator_Line
            || c.category() == QChar::Separator_Paragraph;
        line += breaks ? QChar(u' ') : c;
    }
    line = line.trimmed();
    if (line.size() > messageMax) {
        qsizetype cut = messageMax;
        // If the 200th unit is the first half of a pair, the cut moves back to 199 and drops the
        // whole character.
        if (line.at(cut - 1).isHighSurrogate())
            --cut;
        // The cut can leave a space at the end, hence the second trim.
        line = line.left(cut).trimmed();
    }
    return line;
}

QString newRequestId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

} // namespace CheerRules
