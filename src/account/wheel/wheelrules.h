#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

struct WheelPrize;
struct WheelStatus;

// The prize wheel's rules that need no screen: how many segments the disc has, where a spin stops,
// what a segment's label shrinks to, and when a win happened.
namespace WheelRules {

// The disc of a wheel whose service names no prizes nor segments.
constexpr int blankSegments = 7;

// The segments drawn and aimed at: one per prize; with no prizes the service's count, else the blank
// disc's. The spin's index counts in the prizes' order, so both must use this one number.
int segments(const WheelStatus &status);

// The disc's rotation (radians, clockwise, only ever growing) at which a spin from `current` stops:
// 5 + `extraTurns` whole turns and then the middle of segment `prizeIndex` (clamped into
// 0 .. segments-1) under the pointer at the top.
double targetAngle(double current, qint64 prizeIndex, int segments, int extraTurns);
// The rotation (0 to 2π) at which the middle of segment `index` is under the pointer.
double restingAngle(qint64 index, int segments);

// The segment of the prize the service named: the one at `index` when it shows that prize (or is
// blank, or the service named no label), else the first segment showing `label`; none when no
// segment shows it. The wheel never stops under another prize than the one the notice names.
std::optional<int> wonSegment(const QList<WheelPrize> &prizes, int segments, std::optional<qint64> index, const QString &label);

// The text drawn on a segment: a label of up to 8 characters as it is; longer ones shrink to what
// they are about (a thousands amount to "10K", Ultra, sub tier 3 or 1), else their first 7
// characters and "…". Numbers are whole numbers: "10000" is not "1000", "Tier 10" is not "Tier 1".
QString shortLabel(const QString &label, bool persian);

// A win's moment as the service writes it ("2025-03-07 09:05:00", ISO 8601 with or without a zone)
// in local time; none when it does not read as one.
std::optional<QDateTime> winTime(const QString &text);

} // namespace WheelRules
