/*
 * Tables of inputs and expected results for the CheerRules functions that read a typed amount,
 * settle what one press sends, tidy a message and make request ids. Qt Test runs a slot once for
 * each row that its _data partner adds, so a column's name and type have to agree with the QFETCH
 * that reads it. An amount of 0 stands for "nothing to send" throughout. The rows share no state
 * and may be reordered freely.
 */
#include "account/wallet/cheerrules.h"

#include <QTest>

using CheerRules::Problem;

// Lets a table column hold a Problem, since columns are stored through the meta-type system. The
// macro has to stand at global scope.
Q_DECLARE_METATYPE(CheerRules::Problem)

class TestCheerRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parseAmount_data()
    {
        QTest::addColumn<QString>("typed");
        // The << operator checks its argument's type against the column, so plain numbers are
        // wrapped in qint64; a bare int literal would stop the test.
        QTest::addColumn<qint64>("amount");
        QTest::newRow("Latin digits") << "250" << qint64(250);
        QTest::newRow("spaces around") << "  250 \t" << qint64(250);
        QTest::newRow("Persian digits") << QString::fromUtf8("۲۵۰") << qint64(250);
        QTest::newRow("Arabic-Indic digits") << QString::fromUtf8("٢٥٠") << qint64(250);
        // Digits are read one by one, whatever their script: Latin 1, Persian 0, Arabic-Indic 0,
        // Latin 0 give 1000.
        QTest::newRow("mixed digits") << QString::fromUtf8("1۰٠0") << qint64(1000);
        QTest::newRow("leading zeros") << "0100" << qint64(100);
        // 2^53 - 1 is still accepted. One more gives 0 and is not clamped to the limit.
        QTest::newRow("the largest") << "9007199254740991" << CheerRules::maxAmount;
        QTest::newRow("one past the largest") << "9007199254740992" << qint64(0);
        // Too many digits for a qint64, so this must end as 0 and not as a wrapped number.
        QTest::newRow("past 64 bits") << "99999999999999999999999" << qint64(0);
        QTest::newRow("zero") << "0" << qint64(0);
        QTest::newRow("empty") << "" << qint64(0);
        QTest::newRow("blanks") << "   " << qint64(0);
        QTest::newRow("letters") << "abc" << qint64(0);
        QTest::newRow("negative") << "-100" << qint64(0);
        QTest::newRow("plus sign") << "+100" << qint64(0);
        QTest::newRow("fraction") << "100.5" << qint64(0);
        // The separator must neither cut the number to 100 nor drop out and leave 1005.
        QTest::newRow("Persian decimal separator") << QString::fromUtf8("۱۰۰٫۵") << qint64(0);
        QTest::newRow("exponent") << "1e3" << qint64(0);
        QTest::newRow("grouped") << "1,000" << qint64(0);
        QTest::newRow("space inside") << "1 000" << qint64(0);
        // Unicode counts these as decimal digits too, so a general test such as QChar::isDigit()
        // would let them in.
        QTest::newRow("full-width digits are not ours") << QString::fromUtf8("１００") << qint64(0);
    }

    void parseAmount()
    {
        QFETCH(QString, typed);
        QFETCH(qint64, amount);
        QCOMPARE(CheerRules::parseAmount(typed), amount);
    }

    // What one press sends, from the sheet's choice: a preset, a typed amount or Max.
    void amountFor_data()
    {
        // The first five columns are the arguments of amountFor(), in its order; the last three
        // are the expected result.
        QTest::addColumn<qint64>("preset");
        QTest::addColumn<bool>("customMode");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("useMax");
        QTest::addColumn<qint64>("balance");
        QTest::addColumn<qint64>("amount");
        QTest::addColumn<bool>("custom");
        QTest::addColumn<Problem>("problem");
        QTest::newRow("nothing chosen") << qint64(0) << false << "" << false << qint64(900) << qint64(0) << false << Problem::PickAmount;
        QTest::newRow("a preset") << qint64(500) << false << "" << false << qint64(0) << qint64(500) << false << Problem::None;
        // A preset is not held against the balance: 10000 passes with 50 in hand.
        QTest::newRow("the largest preset, above the balance") << qint64(10000) << false << "" << false << qint64(50)
                                                               << qint64(10000) << false << Problem::None;
        // The balance of 900 would cover 300, but a preset outside the offered amounts counts as
        // no choice.
        QTest::newRow("not an offered amount") << qint64(300) << false << "" << false << qint64(900) << qint64(0) << false << Problem::PickAmount;
        // customMode decides which input counts; the leftover "700" is not read while it is false.
        QTest::newRow("a preset after typing: the preset") << qint64(250) << false << "700" << false << qint64(900)
                                                           << qint64(250) << false << Problem::None;
        QTest::newRow("typed, spaces around") << qint64(0) << true << " 250 " << false << qint64(900) << qint64(250) << true << Problem::None;
        QTest::newRow("typed, the least") << qint64(0) << true << "100" << false << qint64(0) << qint64(100) << true << Problem::None;
        QTest::newRow("typed, in Persian") << qint64(0) << true << QString::fromUtf8("۱۵۰") << false << qint64(0) << qint64(150) << true << Problem::None;
        // One below the least typed amount of 100. The result still says custom, although its
        // amount is 0.
        QTest::newRow("typed 99") << qint64(0) << true << "99" << false << qint64(900) << qint64(0) << true << Problem::MinCustom;
        QTest::newRow("typed letters") << qint64(0) << true << "abc" << false << qint64(900) << qint64(0) << true << Problem::MinCustom;
        QTest::newRow("typed nothing") << qint64(0) << true << "" << false << qint64(900) << qint64(0) << true << Problem::MinCustom;
        QTest::newRow("typed a fraction") << qint64(0) << true << "150.5" << false << qint64(900) << qint64(0) << true << Problem::MinCustom;
        // An empty field is not rescued by the earlier preset of 500.
        QTest::newRow("typed mode ignores the preset") << qint64(500) << true << "" << false << qint64(900) << qint64(0) << true << Problem::MinCustom;
        QTest::newRow("Max: the whole balance") << qint64(0) << false << "" << true << qint64(1500) << qint64(1500) << false << Problem::None;
        QTest::newRow("Max over a preset") << qint64(500) << false << "" << true << qint64(1500) << qint64(1500) << false << Problem::None;
        // Max beats typing as well, and the result then says custom is false even though
        // customMode was true.
        QTest::newRow("Max over a typed amount") << qint64(0) << true << "300" << true << qint64(1500) << qint64(1500) << false << Problem::None;
        // The least of 100 binds typed amounts only; Max may send a balance of 1.
        QTest::newRow("Max of 1") << qint64(0) << false << "" << true << qint64(1) << qint64(1) << false << Problem::None;
        // With no balance, Max does not fall back to the preset of 500.
        QTest::newRow("Max with nothing") << qint64(500) << false << "" << true << qint64(0) << qint64(0) << false << Problem::PickAmount;
        // A negative balance gives 0, never a negative amount.
        QTest::newRow("Max with a debt") << qint64(0) << false << "" << true << qint64(-20) << qint64(0) << false << Problem::PickAmount;
    }

    void amountFor()
    {
        QFETCH(qint64, preset);
        QFETCH(bool, customMode);
        QFETCH(QString, typed);
        QFETCH(bool, useMax);
        QFETCH(qint64, balance);
        QFETCH(qint64, amount);
        QFETCH(bool, custom);
        QFETCH(Problem, problem);
        const CheerRules::Amount got = CheerRules::amountFor(preset, customMode, typed, useMax, balance);
        // Compared first because QCOMPARE leaves the slot on failure, and the problem tells more
        // than a wrong amount.
        QCOMPARE(got.problem, problem);
        QCOMPARE(got.amount, amount);
        QCOMPARE(got.custom, custom);
        // The flag comes back as it was given, in refused rows too.
        QCOMPARE(got.useMax, useMax);
    }

    void message_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent");
        // A text of exactly messageMax characters, so the rows below follow the limit if it
        // changes.
        const QString twoHundred(CheerRules::messageMax, QLatin1Char('a'));
        // One character on screen but two UTF-16 units, which is how QString counts its size.
        const QString emoji = QString::fromUtf8("😀");
        QTest::newRow("trimmed") << "  gg wp  "
                                 << "gg wp";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("blanks") << " \n\t "
                                << "";
        // Each line break or tab becomes one space and runs are not merged, so "\r\n" leaves two.
        QTest::newRow("one line") << "gg\nwp\r\nnice\ttry"
                                  << "gg wp  nice try";
        QTest::newRow("markup stays text") << "<b>hi</b> & <script>"
                                           << "<b>hi</b> & <script>";
        // U+202E, U+2066 and U+2069 vanish without a space in their place: "ab", "dc" and "x"
        // close up.
        QTest::newRow("direction controls left out") << QString::fromUtf8("ab\u202Edc\u2066x\u2069") << "abdcx";
        // Persian spelling needs U+200C inside words, so it must not go out with the other
        // invisible characters.
        QTest::newRow("zero-width non-joiner kept") << QString::fromUtf8("می\u200Cخواهم") << QString::fromUtf8("می\u200Cخواهم");
        QTest::newRow("at the limit") << twoHundred << twoHundred;
        QTest::newRow("over the limit: cut") << (twoHundred + "bcd") << twoHundred;
        // Trimming comes before the cut; otherwise the three leading blanks would push out three
        // letters.
        QTest::newRow("limit counted after trimming") << ("   " + twoHundred + "   ") << twoHundred;
        // messageMax - 1 letters plus two units is one over. A plain cut would keep half the
        // emoji, so the whole emoji goes.
        QTest::newRow("no half of a pair") << (QString(CheerRules::messageMax - 1, QLatin1Char('a')) + emoji)
                                           << QString(CheerRules::messageMax - 1, QLatin1Char('a'));
        // Cutting after messageMax units leaves the blank last, so the text has to be trimmed
        // after the cut as well.
        QTest::newRow("no blank left at the cut") << (QString(CheerRules::messageMax - 1, QLatin1Char('a')) + " b")
                                                  << QString(CheerRules::messageMax - 1, QLatin1Char('a'));
    }

    void message()
    {
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        const QString got = CheerRules::message(typed);
        QCOMPARE(got, sent);
        QVERIFY(got.size() <= CheerRules::messageMax);
        // Reading it again changes nothing: the service may apply it to a message already read.
        QCOMPARE(CheerRules::message(got), got);
    }

    // Compares just two ids, enough to catch a constant or blank one.
    void requestIdsAreTheirOwn()
    {
        const QString one = CheerRules::newRequestId();
        const QString two = CheerRules::newRequestId();
        QVERIFY(!one.trimmed().isEmpty());
        QVERIFY(one != two);
    }
};

// Needs only a core application, no display. The moc include below is required because the
// Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestCheerRules)
#include "tst_cheerrules.moc"
