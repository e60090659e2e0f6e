// Outside text with directional controls: shown neutralised and set apart, on every road it takes in
// (names from the service, chat lines, links in them, support texts).
#include "chat/chatmessage.h"
#include "chat/chatrichtext.h"
#include "core/json/jsonreader.h"
#include "core/text/outsidetext.h"
#include "core/values/zvuser.h"

#include <QJsonObject>
#include <QTest>

namespace {
const QString rlo = QStringLiteral("\u202E");
const QString fsi = QStringLiteral("\u2068");
const QString pdi = QStringLiteral("\u2069");
} // namespace

class TestOutsideText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rule_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << QStringLiteral("Sara") << QStringLiteral("Sara");
        QTest::newRow("persian") << QStringLiteral("سارا") << QStringLiteral("سارا");
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("LRE") << QStringLiteral("a\u202Ab") << QStringLiteral("ab");
        QTest::newRow("RLE") << QStringLiteral("a\u202Bb") << QStringLiteral("ab");
        QTest::newRow("PDF") << QStringLiteral("a\u202Cb") << QStringLiteral("ab");
        QTest::newRow("LRO") << QStringLiteral("a\u202Db") << QStringLiteral("ab");
        // Drawn as it came, the part after the override would read exe.png; with the control out,
        // the letters keep the order they are stored in.
        QTest::newRow("RLO turning an address around") << QStringLiteral("https://bank.ir/\u202Egnp.exe")
                                                       << QStringLiteral("https://bank.ir/gnp.exe");
        QTest::newRow("LRI") << QStringLiteral("a\u2066b") << QStringLiteral("ab");
        QTest::newRow("RLI") << QStringLiteral("a\u2067b") << QStringLiteral("ab");
        QTest::newRow("FSI") << QStringLiteral("a\u2068b") << QStringLiteral("ab");
        // Left in, this mark would end the isolate that isolated() opens around the text, and the
        // b after it would stand outside.
        QTest::newRow("PDI closing what we open") << QStringLiteral("a\u2069b") << QStringLiteral("ab");
        // Three controls and nothing else leave an empty string, for which rule() expects no
        // isolates rather than an empty pair.
        QTest::newRow("only controls") << QStringLiteral("\u202E\u2066\u2069") << QString();
        // Marks carry no embedding and stay; so do the neighbours of the two ranges.
        QTest::newRow("marks and neighbours stay") << QStringLiteral("\u200E\u200F\u2029\u202F\u2065\u206A")
                                                   << QStringLiteral("\u200E\u200F\u2029\u202F\u2065\u206A");
    }

    void rule()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(OutsideText::neutralised(text), shown);
        // Nothing shown is nothing to set apart.
        QCOMPARE(OutsideText::isolated(text), shown.isEmpty() ? QString() : fsi + shown + pdi);
        // The same wrapping with a fixed direction: U+2066 opens left to right whatever it holds,
        // while the first-strong isolate takes its direction from the text.
        QCOMPARE(OutsideText::leftToRight(text), shown.isEmpty() ? QString() : QStringLiteral("\u2066") + shown + pdi);
    }

    // Each road outside text comes in by: what it shows holds no control of the sender's.
    void roads_data()
    {
        QTest::addColumn<QString>("road");
        for (const char *road : {"user's name", "user's bio", "user's link", "chat author", "chat line",
                                 "chat reply", "reply text", "service text"})
            QTest::newRow(road) << QString::fromLatin1(road);
    }

    void roads()
    {
        QFETCH(QString, road);
        // After the override, nimda would be drawn as admin. Only the control may go: the eight
        // letters must come out in stored order, as alinimda.
        const QString hostile = QStringLiteral("ali") + rlo + QStringLiteral("nimda");
        const QString shown = QStringLiteral("alinimda");
        const auto userWith = [&](const char *key) {
            return ZvUser::fromJson({{"id", 4}, {"username", "ali"}, {QLatin1String(key), hostile}});
        };
        // The tested key comes last because a repeated key in a QJsonObject list replaces the
        // value before it: for username the hostile text takes the place of ali.
        const auto lineWith = [&](const char *key) {
            return ChatMessage::fromJson({{"id", 1}, {"username", "ali"}, {"message", "hi"}, {QLatin1String(key), hostile}});
        };
        // An absent optional becomes an empty string and so fails the comparison below. The last
        // branch takes whatever name is left, here the service text, so a road added to the rows
        // needs a branch of its own.
        QString seen;
        if (road == QLatin1String("user's name"))
            seen = userWith("display_name").displayName();
        else if (road == QLatin1String("user's bio"))
            seen = userWith("bio").bio().value_or(QString());
        else if (road == QLatin1String("user's link"))
            seen = userWith("donate_link").donateLink().value_or(QString());
        else if (road == QLatin1String("chat author"))
            seen = lineWith("username").username();
        else if (road == QLatin1String("chat line"))
            seen = lineWith("message").message();
        else if (road == QLatin1String("chat reply"))
            seen = lineWith("reply_display_name").replyDisplayName().value_or(QString());
        else if (road == QLatin1String("reply text"))
            seen = lineWith("reply_message").replyMessage().value_or(QString());
        else
            seen = JsonReader::text({{"message", hostile}}, u"message");
        QCOMPARE(seen, shown);
    }

    // A link in a chat line reads as the address it opens: the text drawn is the text the tap opens,
    // and the line is set apart from its author's name.
    void aLinkShowsTheAddressItOpens_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("opens");
        QTest::newRow("override inside") << QStringLiteral("see https://bank.ir/\u202Egnp.exe")
                                         << QStringLiteral("https://bank.ir/gnp.exe");
        // The isolates stand outside the address, the closing one right against its end, and must
        // not be taken into the link.
        QTest::newRow("isolate around") << QStringLiteral("\u2067https://bank.ir/a\u2069 ok") << QStringLiteral("https://bank.ir/a");
        // One control splits the scheme from the host and another the host from the path; the link
        // has to come out whole across both.
        QTest::newRow("embedding before the host") << QStringLiteral("https://\u202Bevil.ir\u202C/x")
                                                   << QStringLiteral("https://evil.ir/x");
    }

    void aLinkShowsTheAddressItOpens()
    {
        QFETCH(QString, text);
        QFETCH(QString, opens);
        const ChatRichLine line = ChatRichText::build(text, {}, false, 13.5, hostileLead());
        // The first link piece is taken. Without one the search gives cend(), so the check must
        // come before link is dereferenced; a failed QVERIFY leaves the test function.
        const auto link = std::find_if(line.pieces.cbegin(), line.pieces.cend(),
                                       [](const ChatRichPiece &p) { return p.kind == ChatRichPiece::Kind::Link; });
        QVERIFY(link != line.pieces.cend());
        QCOMPARE(link->text, opens);
        QCOMPARE(ChatRichText::linkUrl(link->target).toString(), opens);
        // Nothing of the sender's turns the markup around; our own isolates stand in pairs.
        QString markup = line.markup;
        // One U+2069 is due for every opener of the three kinds. A missing one would let an
        // isolate run on over the rest of the markup.
        QCOMPARE(markup.count(QChar(0x2068)) + markup.count(QChar(0x2066)) + markup.count(QChar(0x2067)),
                 markup.count(QChar(0x2069)));
        QVERIFY(!markup.contains(rlo));
        QVERIFY(!markup.contains(QChar(0x202B)) && !markup.contains(QChar(0x202C)));
        QVERIFY(markup.contains(fsi + QStringLiteral("evil") + pdi));
    }

private:
    // Ends in an override with nothing after it, so that if it were kept it would act on the chat
    // text that follows the lead.
    static QString hostileLead() { return QStringLiteral("evil") + rlo; }
};

QTEST_GUILESS_MAIN(TestOutsideText)
#include "tst_outsidetext.moc"
