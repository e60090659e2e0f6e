/*
 * Pins down how loosely typed JSON from the service is turned into C++ values. The readers fall
 * into three groups: flags, which accept several spellings and never fail; typed readers, which
 * tell a missing or null value from one of the wrong kind; and whole-document parsing, which takes
 * any JSON value but nothing that is not exactly one. Most tests are tables whose rows hold raw
 * JSON text, parsed by Qt before a reader sees it. That keeps whole numbers, fractions and missing
 * keys as distinct as they are in a real reply.
 */
#include "core/json/jsonreader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QTest>
#include <cmath>
#include <limits>

using namespace JsonReader;

namespace {
// {"v": <text>} read by Qt's own parser, so numbers keep the kind the service's JSON gives them;
// an empty text gives {} (the key is missing).
QJsonObject withV(const QByteArray &text)
{
    if (text.isEmpty())
        return {};
    QJsonParseError error{};
    // The text goes in unquoted, so a row holds JSON and not a plain string: the text 7 has to be
    // written with its own quotes.
    const QJsonDocument doc = QJsonDocument::fromJson("{\"v\":" + text + "}", &error);
    // A mistyped row ends the whole run, because an empty object would pass unnoticed as a missing
    // key.
    if (error.error != QJsonParseError::NoError)
        qFatal("bad fixture %s: %s", text.constData(), qPrintable(error.errorString()));
    return doc.object();
}

// For a missing key this gives an Undefined value, which is not the same as a JSON null.
QJsonValue valueOf(const QByteArray &text) { return withV(text).value(QLatin1String("v")); }

// Unlike withV this does not check for errors: malformed text gives an empty object, so a typo
// here looks like missing keys.
QJsonObject object(const QByteArray &text) { return QJsonDocument::fromJson(text).object(); }
} // namespace

class TestJsonReader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // True comes from true, the number 1, or the texts "1", "true" and "yes" in any case with
    // outer spaces ignored. Everything else in the table is false, and nothing throws.
    void flagRule_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("expected");
        QTest::newRow("true") << QByteArray("true") << true;
        QTest::newRow("false") << QByteArray("false") << false;
        QTest::newRow("1") << QByteArray("1") << true;
        QTest::newRow("1.0") << QByteArray("1.0") << true;
        QTest::newRow("2") << QByteArray("2") << false;
        QTest::newRow("0") << QByteArray("0") << false;
        QTest::newRow("-1") << QByteArray("-1") << false;
        QTest::newRow("text 1") << QByteArray("\"1\"") << true;
        QTest::newRow("text TRUE padded") << QByteArray("\" TRUE \"") << true;
        QTest::newRow("text Yes, trailing space") << QByteArray("\"Yes \"") << true;
        QTest::newRow("text on") << QByteArray("\"on\"") << false;
        // The number 1.0 is true but the text "1.0" is not: texts are compared as words and not
        // converted to numbers.
        QTest::newRow("text 1.0") << QByteArray("\"1.0\"") << false;
        QTest::newRow("text false") << QByteArray("\"false\"") << false;
        QTest::newRow("empty text") << QByteArray("\"\"") << false;
        QTest::newRow("null") << QByteArray("null") << false;
        QTest::newRow("list holding true") << QByteArray("[true]") << false;
        QTest::newRow("object") << QByteArray("{\"v\":true}") << false;
        QTest::newRow("missing key") << QByteArray() << false;
    }

    void flagRule()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, expected);
        const QJsonObject o = withV(value);
        QCOMPARE(flag(o, u"v"), expected);
        // The overload that takes a value must agree with the keyed one, also for the missing key,
        // where it gets an Undefined value.
        QCOMPARE(flag(o.value(QLatin1String("v"))), expected);
    }

    void anyFlagTakesTheFirstTrueKey()
    {
        // The 0 and "no" are false, so the answer rests on " yes", which counts once its leading
        // space is trimmed.
        const QJsonObject o = object(R"({"a": 0, "b": "no", "c": " yes"})");
        QVERIFY(anyFlag(o, {u"a", u"b", u"c"}));
        QVERIFY(!anyFlag(o, {u"a", u"b", u"missing"}));
        // With no keys to look at the answer is false.
        QVERIFY(!anyFlag(o, {}));
    }

    // A row is one of three outcomes: a wrong kind that throws, an absent value (missing or null),
    // or a number. The expected column is read only for the last, so its 0 elsewhere is a filler.
    void optInt_data()
    {
        constexpr qint64 max = std::numeric_limits<qint64>::max();
        constexpr qint64 min = std::numeric_limits<qint64>::min();
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("typeError");
        QTest::addColumn<bool>("present");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("7") << QByteArray("7") << false << true << qint64(7);
        QTest::newRow("7.9 truncates") << QByteArray("7.9") << false << true << qint64(7);
        QTest::newRow("-7.9 truncates toward zero") << QByteArray("-7.9") << false << true << qint64(-7);
        QTest::newRow("7.0") << QByteArray("7.0") << false << true << qint64(7);
        QTest::newRow("0") << QByteArray("0") << false << true << qint64(0);
        QTest::newRow("missing") << QByteArray() << false << false << qint64(0);
        QTest::newRow("null") << QByteArray("null") << false << false << qint64(0);
        QTest::newRow("text 7") << QByteArray("\"7\"") << true << false << qint64(0);
        QTest::newRow("boolean") << QByteArray("true") << true << false << qint64(0);
        QTest::newRow("list") << QByteArray("[7]") << true << false << qint64(0);
        // The value lies far beyond the qint64 limit of about 9.22e18, so it stops at the limit
        // instead of wrapping or being refused.
        QTest::newRow("1e30 clamps") << QByteArray("1e30") << false << true << max;
        QTest::newRow("-1e30 clamps") << QByteArray("-1e30") << false << true << min;
        // Above 2^53 a double would round to ...992.
        QTest::newRow("above 2^53 keeps its digits") << QByteArray("9007199254740993") << false << true
                                                     << qint64(9007199254740993LL);
        QTest::newRow("largest qint64") << QByteArray("9223372036854775807") << false << true << max;
        // One more than the largest qint64, so the parser can no longer keep it as a whole number
        // and the reader has to clamp a double.
        QTest::newRow("2^63 clamps") << QByteArray("9223372036854775808") << false << true << max;
        QTest::newRow("smallest qint64") << QByteArray("-9223372036854775808") << false << true << min;
    }

    void optInt()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, typeError);
        QFETCH(bool, present);
        QFETCH(qint64, expected);
        const QJsonObject o = withV(value);
        if (typeError) {
            // Qualified with the namespace because this slot has the same name and would hide the
            // reader inside the class.
            QVERIFY_THROWS_EXCEPTION(TypeError, JsonReader::optInt(o, u"v"));
            // The defaulting reader fails the same way: a wrong kind is never read as the default.
            QVERIFY_THROWS_EXCEPTION(TypeError, integer(o, u"v", 5));
            return;
        }
        const std::optional<qint64> got = JsonReader::optInt(o, u"v");
        QCOMPARE(got.has_value(), present);
        if (present)
            QCOMPARE(*got, expected);
        // The default of 5 differs from every expected number, so a default used by mistake shows
        // up. The "0" row proves that a zero which is present stays 0 and does not become 5.
        QCOMPARE(integer(o, u"v", 5), present ? expected : qint64(5));
    }

    void truncateNonFinite()
    {
        // NaN has no nearest whole number and gives 0, while the infinities clamp to the limits
        // like any number that is too large.
        QCOMPARE(truncate(std::nan("")), qint64(0));
        QCOMPARE(truncate(std::numeric_limits<double>::infinity()), std::numeric_limits<qint64>::max());
        QCOMPARE(truncate(-std::numeric_limits<double>::infinity()), std::numeric_limits<qint64>::min());
    }

    void typeErrorNamesTheKey()
    {
        try {
            optString(object(R"({"title": 12})"), u"title");
            // Reached only if the read did not throw; without it the test would pass silently when
            // no error is raised.
            QFAIL("a number read as a text");
        } catch (const TypeError &e) {
            // The error carries the key both as a field for code and inside its message for logs.
            QCOMPARE(e.key(), QStringLiteral("title"));
            QVERIFY(QByteArray(e.what()).contains("title"));
        }
    }

    // The two readers differ only in trimming: asString is the text as sent, asText the same
    // without outer whitespace.
    void optStringAndText_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("typeError");
        QTest::addColumn<bool>("present");
        QTest::addColumn<QString>("asString");
        QTest::addColumn<QString>("asText");
        QTest::newRow("padded text") << QByteArray("\"  a b \\n\"") << false << true << "  a b \n"
                                     << "a b";
        // An empty text is present, not absent. It therefore reads as "" and does not give way to
        // the fallback.
        QTest::newRow("empty text") << QByteArray("\"\"") << false << true << ""
                                    << "";
        QTest::newRow("number") << QByteArray("7") << true << false << ""
                                << "";
        QTest::newRow("boolean") << QByteArray("false") << true << false << ""
                                 << "";
        QTest::newRow("object") << QByteArray("{}") << true << false << ""
                                << "";
        QTest::newRow("null") << QByteArray("null") << false << false << ""
                              << "";
        QTest::newRow("missing") << QByteArray() << false << false << ""
                                 << "";
    }

    void optStringAndText()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, typeError);
        QFETCH(bool, present);
        QFETCH(QString, asString);
        QFETCH(QString, asText);
        const QJsonObject o = withV(value);
        if (typeError) {
            QVERIFY_THROWS_EXCEPTION(TypeError, optString(o, u"v"));
            QVERIFY_THROWS_EXCEPTION(TypeError, optText(o, u"v"));
            // A fallback covers only an absent value; a wrong kind still throws, as with the
            // whole-number reader.
            QVERIFY_THROWS_EXCEPTION(TypeError, text(o, u"v", QStringLiteral("fallback")));
            return;
        }
        QCOMPARE(optString(o, u"v").has_value(), present);
        QCOMPARE(optText(o, u"v").has_value(), present);
        if (present) {
            QCOMPARE(*optString(o, u"v"), asString);
            QCOMPARE(*optText(o, u"v"), asText);
        }
        // For "  a b \n" this gives "a b", since the reader with a fallback trims too; for null or
        // a missing key it gives the fallback.
        QCOMPARE(text(o, u"v", QStringLiteral("fallback")), present ? asText : QStringLiteral("fallback"));
    }

    // This reader turns any kind into a text and refuses none. Whole numbers lose their fraction
    // part, so 7.0 gives "7", and objects and lists come out as compact JSON.
    void textForm_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("7") << QByteArray("7") << "7";
        QTest::newRow("-3") << QByteArray("-3") << "-3";
        QTest::newRow("7.5") << QByteArray("7.5") << "7.5";
        QTest::newRow("7.0 is whole") << QByteArray("7.0") << "7";
        QTest::newRow("0.1 shortest form") << QByteArray("0.1") << "0.1";
        // One above 2^53, which a double cannot hold, so passing the number through a double would
        // change its last digit.
        QTest::newRow("above 2^53") << QByteArray("9007199254740993") << "9007199254740993";
        QTest::newRow("true") << QByteArray("true") << "true";
        QTest::newRow("false") << QByteArray("false") << "false";
        QTest::newRow("null") << QByteArray("null") << "null";
        // Texts come back without quotes and untrimmed, unlike the compact JSON given for lists
        // and objects.
        QTest::newRow("text unchanged") << QByteArray("\" 7 \"") << " 7 ";
        // The text "null", a JSON null and a missing key all give the same result, so a caller
        // cannot tell them apart afterwards.
        QTest::newRow("text null") << QByteArray("\"null\"") << "null";
        QTest::newRow("object compact") << QByteArray("{ \"a\" : 1 }") << "{\"a\":1}";
        QTest::newRow("list compact") << QByteArray("[ 1, \"x\" ]") << "[1,\"x\"]";
        QTest::newRow("missing") << QByteArray() << "null";
    }

    void textForm()
    {
        QFETCH(QByteArray, value);
        QFETCH(QString, expected);
        QCOMPARE(JsonReader::textForm(valueOf(value)), expected);
    }

    // A document may be a bare number, text, boolean or null, not only an object or a list.
    void parseAcceptsAnyValue_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QJsonValue>("expected");
        QTest::newRow("object") << QByteArray(R"( {"a": [1, "b"]} )") << QJsonValue(object(R"({"a": [1, "b"]})"));
        QTest::newRow("list") << QByteArray("[1, 2]") << QJsonValue(QJsonArray{1, 2});
        QTest::newRow("number") << QByteArray("7.5") << QJsonValue(7.5);
        QTest::newRow("text") << QByteArray("\"x\"") << QJsonValue(QStringLiteral("x"));
        QTest::newRow("boolean") << QByteArray("false") << QJsonValue(false);
        QTest::newRow("null") << QByteArray("null") << QJsonValue(QJsonValue::Null);
    }

    void parseAcceptsAnyValue()
    {
        QFETCH(QByteArray, text);
        QFETCH(QJsonValue, expected);
        QCOMPARE(parse(text), expected);
    }

    // Every row must raise FormatError, including empty input, so no result can be mistaken for a
    // parsed null.
    void parseRefusesWhatIsNotJson_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("blank") << QByteArray("  \n");
        QTest::newRow("cut short") << QByteArray(R"({"a": )");
        QTest::newRow("bare word") << QByteArray("hello");
        QTest::newRow("html") << QByteArray("<html>502</html>");
        QTest::newRow("trailing garbage") << QByteArray("{} x");
        // Two values are not one document, even though reading works by wrapping the text in a list.
        QTest::newRow("two values") << QByteArray("1, 2");
        // Wrapped in a list this becomes [1], [2], where the text's own bracket closes the wrapper
        // early.
        QTest::newRow("breaks out of the wrapping") << QByteArray("1], [2");
        QTest::newRow("two lists") << QByteArray("[1] [2]");
        // Wrapped, this is the valid list [{}, {}], so a parse that succeeds is not enough: the
        // list must also hold exactly one value.
        QTest::newRow("two objects") << QByteArray("{}, {}");
    }

    void parseRefusesWhatIsNotJson()
    {
        QFETCH(QByteArray, text);
        QVERIFY_THROWS_EXCEPTION(FormatError, parse(text));
    }

    // The other readers share one rule: missing or null is nullopt, another kind fails the read.
    void otherReadersRefuseOtherKinds()
    {
        // One key for each kind plus a null, so each reader can be tried on its own kind and on
        // its neighbours'.
        const QJsonObject o = object(R"({"n": 1.5, "b": true, "o": {"x": 1}, "l": [1], "s": "1", "z": null})");
        QCOMPARE(optDouble(o, u"n"), std::optional<double>(1.5));
        QCOMPARE(optBool(o, u"b"), std::optional<bool>(true));
        QCOMPARE(optObject(o, u"o")->value(QLatin1String("x")), QJsonValue(1));
        QCOMPARE(optArray(o, u"l")->size(), 1);
        // Null and missing are checked together because the readers must not tell them apart.
        for (const char16_t *key : {u"z", u"missing"}) {
            QVERIFY(!optDouble(o, key));
            QVERIFY(!optBool(o, key));
            QVERIFY(!optObject(o, key));
            QVERIFY(!optArray(o, key));
        }
        // The text "1" is not converted to a number, however much it looks like one.
        QVERIFY_THROWS_EXCEPTION(TypeError, optDouble(o, u"s"));
        QVERIFY_THROWS_EXCEPTION(TypeError, optBool(o, u"n"));
        // Stricter than the flag reader, which takes the text "1" as true: here only a real JSON
        // boolean will do.
        QVERIFY_THROWS_EXCEPTION(TypeError, optBool(o, u"s"));
        // Lists and objects are not interchangeable either: each reader refuses the other's
        // container.
        QVERIFY_THROWS_EXCEPTION(TypeError, optObject(o, u"l"));
        QVERIFY_THROWS_EXCEPTION(TypeError, optArray(o, u"o"));
    }
};

QTEST_GUILESS_MAIN(TestJsonReader)
#include "tst_jsonreader.moc"
