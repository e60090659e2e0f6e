/*
 * Works out the prize wheel's geometry and texts as functions that keep no state. The count from
 * segments is what wonSegment and targetAngle are to be given: wonSegment settles which segment a
 * prize sits on, and targetAngle turns that segment into a rotation. The helpers above them serve
 * shortLabel, which reads amounts and tier names out of a label.
 */
#include "wheelrules.h"

#include "wheelservice.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double turn = 2 * std::numbers::pi;

QString persianDigits(const QString &latin)
{
    QString out = latin;
    for (QChar &c : out) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            c = QChar(0x06F0 + (c.unicode() - '0'));
    }
    return out;
}

// The first whole number in `text` (Latin, Persian or any other decimal digits) that is a whole
// number of thousands, as that number of thousands.
std::optional<qint64> thousands(const QString &text)
{
    for (qsizetype i = 0; i < text.size();) {
        if (!text[i].isDigit()) {
            ++i;
            continue;
        }
        qint64 value = 0;
        bool tooLong = false;
        qsizetype end = i;
        for (; end < text.size() && text[end].isDigit(); ++end) {
            // Tested before the multiplication, so value stays far below the qint64 limit. An
            // overlong run is still walked to its end, or its tail would be read as a number of
            // its own.
            tooLong = tooLong || value > 1'000'000'000'000LL;
            if (!tooLong)
                value = value * 10 + text[end].digitValue();
        }
        // "10000" gives 10, while 1500 is passed over and the search goes on behind it. "10,000"
        // gives nothing: its runs are 10 and 000.
        if (!tooLong && value >= 1000 && value % 1000 == 0)
            return value / 1000;
        i = end;
    }
    return std::nullopt;
}

// `word` occurs in `text` not followed by a further digit ("Tier 1" is in "Tier 1 sub", not in "Tier 10").
bool containsWhole(const QString &text, QStringView word)
{
    // A hit followed by a digit does not end the search: in "Tier 10, Tier 1" the second place
    // counts.
    for (qsizetype at = text.indexOf(word); at >= 0; at = text.indexOf(word, at + 1)) {
        const qsizetype after = at + word.size();
        if (after >= text.size() || !text[after].isDigit())
            return true;
    }
    return false;
}

bool containsAnyWhole(const QString &text, std::initializer_list<QStringView> words)
{
    return std::any_of(words.begin(), words.end(), [&](QStringView w) { return containsWhole(text, w); });
}

} // namespace

namespace WheelRules {

int segments(const WheelStatus &status)
{
    if (!status.prizes.isEmpty())
        return int(status.prizes.size());
    // A count of 0 or 361 falls through to the blank disc's 7.
    if (status.segmentCount >= 1 && status.segmentCount <= 360)
        return int(status.segmentCount);
    return blankSegments;
}

double targetAngle(double current, qint64 prizeIndex, int segments, int extraTurns)
{
    const int n = std::max(segments, 1);
    const qint64 k = std::clamp<qint64>(prizeIndex, 0, n - 1);
    const double seg = turn / n;
    // fmod keeps the sign of current, so a negative rotation needs one turn added to bring rest
    // into 0 to 2π.
    double rest = std::fmod(current, turn);
    if (rest < 0)
        rest += turn;
    // Taking rest away puts the start back on a whole turn, so the stop does not depend on where
    // the disc stood. With 4 segments, index 0 and no extra turns, a start at 0 or at a quarter
    // turn both end at 5.875 turns.
    return turn * (5 + extraTurns) + current + (turn - double(k) * seg - seg / 2) - rest;
}

double restingAngle(qint64 index, int segments)
{
    // From 0 the target is five turns plus the offset. Index 1 of 4 leaves 1 - 0.25 - 0.125 =
    // 0.625 of a turn.
    return targetAngle(0, index, segments, 0) - turn * 5;
}

std::optional<int> wonSegment(const QList<WheelPrize> &prizes, int segments, std::optional<qint64> index, const QString &label)
{
    const QString named = label.trimmed();
    // A segment beyond the prizes counts as blank, which happens when segments exceeds the list.
    // The index must not be negative.
    const auto shows = [&](qint64 i) { return i < prizes.size() ? prizes.at(i).label.trimmed() : QString(); };
    if (index && *index >= 0 && *index < segments) {
        const QString there = shows(*index);
        if (named.isEmpty() || there.isEmpty() || there == named)
            return int(*index);
    }
    if (named.isEmpty())
        return std::nullopt;
    // Stops at segments too, so the answer is one the disc has. Of two equal labels the first is
    // taken, unless the index already named the other.
    for (qsizetype i = 0; i < prizes.size() && i < segments; ++i) {
        if (shows(i) == named)
            return int(i);
    }
    return std::nullopt;
}

QString shortLabel(const QString &label, bool persian)
{
    if (label.size() <= 8)
        return label;
    // The order decides for labels that fit several rules: an amount goes before Ultra, and tier 3
    // before tier 1.
    if (const std::optional<qint64> k = thousands(label)) {
        const QString digits = QString::number(*k);
        return (persian ? persianDigits(digits) : digits) + QLatin1Char('K');
    }
    if (label.contains(QLatin1String("Ultra")) || label.contains(QStringLiteral("الترا")))
        return persian ? QStringLiteral("الترا") : QStringLiteral("Ultra");
    if (containsAnyWhole(label, {u"Tier 3", u"تایر ۳", u"ساب ۳"}))
        return persian ? QStringLiteral("ساب ۳") : QStringLiteral("T3");
    if (containsAnyWhole(label, {u"Tier 1", u"تایر ۱", u"ساب ۱"}))
        return persian ? QStringLiteral("ساب ۱") : QStringLiteral("T1");
    // Seven UTF-16 units, one fewer where the seventh would be half of a pair.
    const qsizetype keep = label[6].isHighSurrogate() ? 6 : 7;
    return label.left(keep) + QChar(0x2026);
}

std::optional<QDateTime> winTime(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    QString iso = text;
    if (const qsizetype space = iso.indexOf(QLatin1Char(' ')); space >= 0)
        iso[space] = QLatin1Char('T');
    const QDateTime at = QDateTime::fromString(iso, Qt::ISODate);
    if (!at.isValid())
        return std::nullopt;
    // Qt reads a text without a zone as local time, so that one keeps its clock time; one ending
    // in Z is shifted.
    return at.toLocalTime();
}

} // namespace WheelRules
