/*
 * Pins down the wheel's arithmetic and text rules by calling the static WheelRules functions
 * directly, with no model, clock or service. Most tests are pairs: a _data slot fills a table of
 * named rows, and the slot of the same name runs once per row, fetching the columns by name. The
 * angle tests lean on one another: a target angle is checked against written numbers, then against
 * a formula worked out here, and the resting angle against the target less its whole turns. Angles
 * are in radians and compared within a small tolerance, as sums of π are not exact in a double.
 */
#include "account/wheel/wheelrules.h"
#include "account/wheel/wheelservice.h"

#include <QTest>
#include <cmath>
#include <numbers>

namespace {

constexpr double pi = std::numbers::pi;

// The prizes and the count are set independently, so a row can make the two disagree. Zero prizes
// leaves the list empty, which is how the rows without prizes reach the count.
WheelStatus statusWith(int prizes, qint64 segmentCount)
{
    WheelStatus status;
    for (int i = 0; i < prizes; ++i)
        status.prizes << WheelPrize{QStringLiteral("p%1").arg(i)};
    status.segmentCount = segmentCount;
    return status;
}

} // namespace

class TestWheelRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // An expected target is whole turns plus a rest. The turns are 5 plus extra, counted from the
    // start of the turn the wheel is in; the rest is 2π less the segments before the won one and
    // half of its own. For segment 2 of 8 with one extra: 6 turns make 12π, and 2π − 2·π/4 − π/8 =
    // 11π/8.
    void targetAngle_data()
    {
        QTest::addColumn<double>("current");
        QTest::addColumn<qint64>("index");
        QTest::addColumn<int>("segments");
        QTest::addColumn<int>("extra");
        QTest::addColumn<double>("target");
        QTest::newRow("from rest: 12π + 11π/8") << 0.0 << qint64(2) << 8 << 1 << 12 * pi + 11 * pi / 8;
        // Starts where the row above stops. The wheel is inside its seventh turn, which began at
        // 12π; five turns more give 22π, and segment 5 adds 5π/8, so 181π/8. The part already
        // turned is not added again.
        QTest::newRow("the next spin: 181π/8") << 12 * pi + 11 * pi / 8 << qint64(5) << 8 << 0 << 181 * pi / 8;
        // Index 12 is held to 7, the last of 8: 2π − 7·π/4 − π/8 leaves π/8 beyond the five turns.
        QTest::newRow("past the last segment: the last") << 0.0 << qint64(12) << 8 << 0 << 10 * pi + pi / 8;
        QTest::newRow("below the first: the first") << 0.0 << qint64(-3) << 8 << 0 << 10 * pi + 15 * pi / 8;
        // With a single segment the middle is half a turn away, hence the lone π after 5 + 2
        // turns. A count of 0 used as it stands would divide by zero.
        QTest::newRow("no segments counts as one") << 0.0 << qint64(0) << 0 << 2 << 14 * pi + pi;
    }

    void targetAngle()
    {
        QFETCH(double, current);
        QFETCH(qint64, index);
        QFETCH(int, segments);
        QFETCH(int, extra);
        QFETCH(double, target);
        const double got = WheelRules::targetAngle(current, index, segments, extra);
        QVERIFY2(std::abs(got - target) < 1e-9, qPrintable(QStringLiteral("%1 instead of %2").arg(got, 0, 'f', 6).arg(target, 0, 'f', 6)));
        // It only grows, by 4 to 8 turns (5 to 7 whole ones from the top, then to the segment), and
        // stops with the middle of the segment under the pointer.
        QVERIFY(got > current + 8 * pi && got < current + 16 * pi);
        // The same limits the rows expect, worked out here apart from WheelRules: at least one
        // segment, and an index from 0 to n − 1.
        const int n = std::max(segments, 1);
        const qint64 k = std::clamp<qint64>(index, 0, n - 1);
        // The middle of a segment lies at least π/n from both 0 and 2π, so a rounding error cannot
        // make fmod jump from one end of the turn to the other and fail the comparison below.
        const double rest = std::fmod(got, 2 * pi);
        QVERIFY(std::abs(rest - std::fmod(2 * pi - k * (2 * pi / n) - pi / n + 2 * pi, 2 * pi)) < 1e-9);
    }

    void worked()
    {
        // The numbers as written: about 42.0188, then about 71.0785 with 5π/8 left over.
        const double first = WheelRules::targetAngle(0, 2, 8, 1);
        // Four decimals turned into an integer, so the check is against the digits as written and
        // not against another expression in π.
        QCOMPARE(qRound(first * 1e4), 420188);
        // Feeds the first result back in as the current angle, as two spins in a row do.
        const double second = WheelRules::targetAngle(first, 5, 8, 0);
        QCOMPARE(qRound(second * 1e4), 710785);
        QVERIFY(std::abs(std::fmod(second, 2 * pi) - 5 * pi / 8) < 1e-9);
    }

    // What is drawn is what is aimed at: one segment per prize, whatever count the service sends.
    // The segment the wheel stops on for a prize the service named by index and by label: never under
    // another prize than the label says.
    void wonSegment_data()
    {
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<int>("segments");
        QTest::addColumn<qint64>("index"); // -100: none sent
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("segment"); // -1: none
        // "50 Zelo" stands at both 0 and 3, which lets the rows tell "the index's segment" from
        // "the first segment with that label".
        const QStringList wheel{"50 Zelo", "10000 Zelo", "Tier 1 sub", "50 Zelo"};
        QTest::newRow("index and label agree") << wheel << 4 << qint64(2) << "Tier 1 sub" << 2;
        // Segment 3 shows the label, so the index holds although segment 0 shows it too. In the
        // next row segment 1 shows "10000 Zelo", so the index gives way and the search from the
        // start finds 0.
        QTest::newRow("agree on a repeated prize") << wheel << 4 << qint64(3) << "50 Zelo" << 3;
        QTest::newRow("the label elsewhere: the label's first segment") << wheel << 4 << qint64(1) << "50 Zelo" << 0;
        QTest::newRow("blanks around the label") << wheel << 4 << qint64(1) << " Tier 1 sub " << 2;
        QTest::newRow("a label no segment shows") << wheel << 4 << qint64(1) << "75 Zelo" << -1;
        QTest::newRow("no label: the index") << wheel << 4 << qint64(1) << "" << 1;
        QTest::newRow("no index: the label") << wheel << 4 << qint64(-100) << "10000 Zelo" << 1;
        QTest::newRow("the index out of range: the label") << wheel << 4 << qint64(9) << "Tier 1 sub" << 2;
        QTest::newRow("neither") << wheel << 4 << qint64(-100) << "" << -1;
        // Without prizes no segment has a label to contradict the index, so the index stands even
        // though a label was sent.
        QTest::newRow("a blank disc: the index") << QStringList() << 7 << qint64(3) << "50 Zelo" << 3;
        QTest::newRow("letters differ in case: not the same prize") << wheel << 4 << qint64(1) << "50 zelo" << -1;
    }

    void wonSegment()
    {
        QFETCH(QStringList, labels);
        QFETCH(int, segments);
        QFETCH(qint64, index);
        QFETCH(QString, label);
        QFETCH(int, segment);
        QList<WheelPrize> prizes;
        for (const QString &l : labels)
            prizes << WheelPrize{l};
        const std::optional<int> got =
            WheelRules::wonSegment(prizes, segments, index == -100 ? std::nullopt : std::optional<qint64>(index), label);
        QCOMPARE(got.value_or(-1), segment);
    }

    // At rest on a segment: the same place a spin to it stops at, less its whole turns.
    void restingAngle()
    {
        QVERIFY(std::abs(WheelRules::restingAngle(2, 8) - 11 * pi / 8) < 1e-12);
        QVERIFY(std::abs(WheelRules::restingAngle(0, 8) - 15 * pi / 8) < 1e-12);
        // From 0 with two extra turns the target is 14π plus the rest, and fmod takes the 14π off.
        // Running over all eight segments ties the two functions together, so changing one formula
        // alone fails here.
        for (int k = 0; k < 8; ++k)
            QVERIFY(std::abs(std::fmod(WheelRules::targetAngle(0, k, 8, 2), 2 * pi) - WheelRules::restingAngle(k, 8)) < 1e-9);
    }

    void segments_data()
    {
        QTest::addColumn<int>("prizes");
        QTest::addColumn<qint64>("segmentCount");
        QTest::addColumn<int>("segments");
        // Where there are prizes their number decides, even against a smaller count. The count
        // matters when the list is empty, and one that is zero or absurd falls back to 7.
        QTest::newRow("eight prizes, count 6") << 8 << qint64(6) << 8;
        QTest::newRow("eight prizes, count 8") << 8 << qint64(8) << 8;
        QTest::newRow("no prizes, count 6") << 0 << qint64(6) << 6;
        QTest::newRow("no prizes, no count") << 0 << qint64(0) << 7;
        QTest::newRow("no prizes, absurd count") << 0 << qint64(1'000'000) << 7;
    }

    void segments()
    {
        QFETCH(int, prizes);
        QFETCH(qint64, segmentCount);
        QFETCH(int, segments);
        QCOMPARE(WheelRules::segments(statusWith(prizes, segmentCount)), segments);
    }

    // The expected texts follow the language asked for, not the script of the label. Where no
    // short form applies, both columns hold the same cut text.
    void shortLabel_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("persian");
        QTest::newRow("8 characters as they are") << "Tier 3 s"
                                                  << "Tier 3 s"
                                                  << "Tier 3 s";
        // Nine characters is the first length that is shortened; the row above, with eight, stays
        // whole.
        QTest::newRow("1000 in 9 characters") << "1000 Zelo"
                                              << "1K"
                                              << "۱K";
        QTest::newRow("Persian digits") << "۱۰۰۰ زلو جایزه"
                                        << "1K"
                                        << "۱K";
        QTest::newRow("10000 is not 1000") << "10000 Zelo"
                                           << "10K"
                                           << "۱۰K";
        // "21000" ends in "1000" and "10000" begins with it, so looking for "1000" inside the text
        // would call both 1K. The whole number has to be read.
        QTest::newRow("21000 is not 1000 either") << "21000 Zelo bonus"
                                                  << "21K"
                                                  << "۲۱K";
        // The plain cut keeps seven characters and adds "…", which makes eight again: "1500 Ze"
        // and the dots.
        QTest::newRow("1500 is no thousands") << "1500 Zelo!"
                                              << "1500 Ze…"
                                              << "1500 Ze…";
        QTest::newRow("Ultra") << "1 month Ultra"
                               << "Ultra"
                               << "الترا";
        QTest::newRow("Tier 3") << "Tier 3 subscription"
                                << "T3"
                                << "ساب ۳";
        QTest::newRow("Persian tier 1") << "ساب ۱ یک ماهه"
                                        << "T1"
                                        << "ساب ۱";
        QTest::newRow("Tier 10 is not tier 1") << "Tier 10 subscription"
                                               << "Tier 10…"
                                               << "Tier 10…";
        QTest::newRow("Tier 30 is not tier 3") << "Tier 30 sub"
                                               << "Tier 30…"
                                               << "Tier 30…";
        QTest::newRow("Tier 2 has no short form") << "Tier 2 subscription"
                                                  << "Tier 2 …"
                                                  << "Tier 2 …";
        QTest::newRow("12 characters, no keyword") << "Mystery gift"
                                                   << "Mystery…"
                                                   << "Mystery…";
        // The gift takes two UTF-16 units, the seventh and eighth. A cut after seven would leave
        // half of the pair, so the text ends after six.
        QTest::newRow("a pair is not cut in half") << QString::fromUtf8("Lucky 🎁 gift") << QString::fromUtf8("Lucky …")
                                                   << QString::fromUtf8("Lucky …");
    }

    void shortLabel()
    {
        QFETCH(QString, label);
        QFETCH(QString, english);
        QFETCH(QString, persian);
        QCOMPARE(WheelRules::shortLabel(label, false), english);
        QCOMPARE(WheelRules::shortLabel(label, true), persian);
    }

    void winTime_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("reads");
        QTest::newRow("the service's form") << "2025-03-07 09:05:00" << true;
        QTest::newRow("ISO with a zone") << "2025-03-07T09:05:00Z" << true;
        QTest::newRow("not a date") << "yesterday" << false;
        QTest::newRow("empty") << "" << false;
    }

    void winTime()
    {
        QFETCH(QString, text);
        QFETCH(bool, reads);
        const std::optional<QDateTime> at = WheelRules::winTime(text);
        QCOMPARE(at.has_value(), reads);
        // The rows that must not read end here, since the checks below dereference the optional.
        if (!reads)
            return;
        // Text without a zone is taken as local time and keeps its 09:05. Text ending in Z is a
        // UTC moment, so its local clock time depends on the machine; that row compares moments
        // instead of digits.
        QCOMPARE(at->timeSpec(), Qt::LocalTime);
        if (!text.endsWith(QLatin1Char('Z')))
            QCOMPARE(at->toString(QStringLiteral("M/d HH:mm")), QStringLiteral("3/7 09:05"));
        else
            QCOMPARE(*at, QDateTime(QDate(2025, 3, 7), QTime(9, 5), Qt::UTC).toLocalTime());
    }
};

// The rules need no window, so a core application is enough. The class has Q_OBJECT in a .cpp,
// which is why its moc output is included below.
QTEST_GUILESS_MAIN(TestWheelRules)
#include "tst_wheelrules.moc"
