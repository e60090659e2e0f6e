#include "chat/chatrichtext.h"

#include <QtTest>

namespace {

EmojiMap sampleEmojis()
{
    return {{QStringLiteral("wave"), {QStringLiteral("wave"), QStringLiteral("https://cdn.example/e/wave.png")}},
            {QStringLiteral("party"), {QStringLiteral("party"), QStringLiteral("https://cdn.example/e/party.GIF")}},
            {QStringLiteral("bad"), {QStringLiteral("bad"), QStringLiteral("javascript:alert(1)")}}};
}

// The pieces as "kind:text" joined by " | ", the tap target after "->" where there is one.
QString describe(const QList<ChatRichPiece> &pieces)
{
    QStringList out;
    for (const ChatRichPiece &p : pieces) {
        QString kind;
        switch (p.kind) {
        case ChatRichPiece::Kind::Plain: kind = QStringLiteral("plain"); break;
        case ChatRichPiece::Kind::Link: kind = QStringLiteral("link"); break;
        case ChatRichPiece::Kind::Mention: kind = QStringLiteral("mention"); break;
        case ChatRichPiece::Kind::Hashtag: kind = QStringLiteral("hashtag"); break;
        case ChatRichPiece::Kind::EmojiRun: kind = QStringLiteral("emoji"); break;
        case ChatRichPiece::Kind::Image: kind = QStringLiteral("image"); break;
        case ChatRichPiece::Kind::Isolate: kind = QStringLiteral("isolate"); break;
        }
        QString one = kind + QLatin1Char(':') + p.text;
        if (!p.target.isEmpty() && p.target != p.text)
            one += QStringLiteral("->") + p.target;
        out << one;
    }
    return out.join(QStringLiteral(" | "));
}

} // namespace

class TestChatRichText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pieces_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467");
        QTest::newRow("empty") << "" << "";
        QTest::newRow("plain only") << "just words, nothing else" << "plain:just words, nothing else";
        QTest::newRow("token with entry") << "hi :wave: all" << "plain:hi  | image::wave: | plain: all";
        QTest::newRow("token without entry stays whole") << "x:not_here:y" << "plain:x | plain::not_here: | plain:y";
        QTest::newRow("unknown token is text") << "a :nope: b" << "plain:a  | plain::nope: | plain: b";
        QTest::newRow("entry with a non-web address is text") << ":bad:" << "plain::bad:";
        QTest::newRow("two colons are no token") << "a :: b" << "plain:a :: b";
        QTest::newRow("name with a space is no token") << ":no pe:" << "plain::no pe:";
        QTest::newRow("link keeps trailing punctuation")
            << "see (https://zv.example/a?b=1)." << "plain:see ( | link:https://zv.example/a?b=1).";
        QTest::newRow("www link") << "www.zv.example/x!" << "link:www.zv.example/x!";
        QTest::newRow("capital scheme is no link") << "HTTPS://zv.example" << "plain:HTTPS://zv.example";
        QTest::newRow("link stops at quote and bracket")
            << "\"http://a.example/p\"<b>" << "plain:\" | link:http://a.example/p | plain:\"<b>";
        QTest::newRow("mention after a letter") << "hey@sara_1 ok" << "plain:hey | mention:@sara_1->sara_1 | plain: ok";
        QTest::newRow("one-letter mention is none") << "@a b" << "plain:@a b";
        QTest::newRow("mention takes 30 characters")
            << "@" + QString(32, QLatin1Char('x')) << "mention:@" + QString(30, QLatin1Char('x')) + "->"
                   + QString(30, QLatin1Char('x')) + " | plain:xx";
        QTest::newRow("persian hashtag") << "زنده #بازی_شب" << "plain:زنده  | hashtag:#بازی_شب->بازی_شب";
        QTest::newRow("one-letter hashtag is none") << "#a" << "plain:#a";
        QTest::newRow("hashtag takes 40 characters")
            << "#" + QString(41, QLatin1Char('t')) << "hashtag:#" + QString(40, QLatin1Char('t')) + "->"
                   + QString(40, QLatin1Char('t')) + " | plain:t";
        QTest::newRow("family emoji is one run") << "ok " + family << "plain:ok  | emoji:" + family;
        QTest::newRow("heart with variation selector") << "\u2764\uFE0F!" << "emoji:\u2764\uFE0F | plain:!";
        QTest::newRow("everything")
            << ":wave: @nika see www.x.example #tag \U0001F525"
            << "image::wave: | plain:  | mention:@nika->nika | plain: see  | link:www.x.example | plain:  | "
               "hashtag:#tag->tag | plain:  | emoji:\U0001F525";
    }
    void pieces()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(describe(ChatRichText::parse(text, sampleEmojis())), expected);
    }

    void directionAndIsolates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("preferRtl");
        QTest::addColumn<bool>("rtl");
        QTest::addColumn<bool>("isolated");
        QTest::newRow("latin in a right-to-left row") << "hello" << true << true << true;
        QTest::newRow("one persian letter") << "hello س" << true << true << false;
        QTest::newRow("latin, left to right") << "hello" << false << false << false;
        QTest::newRow("persian pinned line") << "سلام" << false << true << false;
    }
    void directionAndIsolates()
    {
        QFETCH(QString, text);
        QFETCH(bool, preferRtl);
        QFETCH(bool, rtl);
        QFETCH(bool, isolated);
        const ChatRichLine line = ChatRichText::build(text, {}, preferRtl, 13.5);
        QCOMPARE(line.rtl, rtl);
        QCOMPARE(line.pieces.first().kind == ChatRichPiece::Kind::Isolate, isolated);
        if (isolated) {
            QCOMPARE(line.pieces.first().text, QStringLiteral("\u2066"));
            QCOMPARE(line.pieces.last().text, QStringLiteral("\u2069"));
        }
        QVERIFY(line.markup.contains(rtl ? QLatin1String("dir=\"rtl\"") : QLatin1String("dir=\"ltr\"")));
    }

    // A message that holds markup is drawn as its text: nothing of it reaches the markup unescaped,
    // and only our anchors are there to tap.
    void outsideMarkupIsText()
    {
        const QString evil = QStringLiteral("<a href=\"zv:0\">x</a><img src=\"file:///etc/passwd\"> & @sara");
        const ChatRichLine line = ChatRichText::build(evil, sampleEmojis(), false, 13.5);
        QVERIFY(!line.markup.contains(QLatin1String("<img")));
        QVERIFY(!line.markup.contains(QLatin1String("file:")) || line.markup.contains(QLatin1String("&quot;file:")));
        QVERIFY(line.markup.contains(QLatin1String("&lt;a href=&quot;zv:0&quot;&gt;")));
        QVERIFY(line.markup.contains(QLatin1String("&amp;")));
        QCOMPARE(line.markup.count(QLatin1String("<a ")), 1); // the mention alone
        const int mention = int(line.pieces.size()) - 1;
        QCOMPARE(line.tapKind(QStringLiteral("zv:%1").arg(mention)), ChatRichLine::Tap::Mention);
        QCOMPARE(line.tapTarget(QStringLiteral("zv:%1").arg(mention)), QStringLiteral("sara"));
        QCOMPARE(line.tapKind(QStringLiteral("zv:0")), ChatRichLine::Tap::None); // plain text
        QCOMPARE(line.tapKind(QStringLiteral("https://evil.example")), ChatRichLine::Tap::None);
        QCOMPARE(line.tapKind(QStringLiteral("zv:99")), ChatRichLine::Tap::None);
    }

    // Custom emoji take their space in the text and are laid over it at their document position:
    // the still ones from the app's image cache, the moving ones as moving pictures.
    void pictures()
    {
        const ChatRichLine line = ChatRichText::build(QStringLiteral("a<b :wave::party:"), sampleEmojis(), false, 13.5);
        QCOMPARE(line.markup.count(QLatin1String("<img src=\"image://net/https%3A%2F%2Fcdn.example%2Fe%2F")), 2);
        QCOMPARE(line.pictures.size(), 2);
        QVERIFY(!line.pictures.first().toMap().value(QStringLiteral("animated")).toBool());
        const QVariantMap party = line.pictures.at(1).toMap();
        QVERIFY(party.value(QStringLiteral("animated")).toBool());
        QCOMPARE(party.value(QStringLiteral("token")).toString(), QStringLiteral(":party:"));
        // "a<b " is four positions, the still picture one more.
        QCOMPARE(party.value(QStringLiteral("position")).toInt(), 5);
        QCOMPARE(party.value(QStringLiteral("source")).toString(), QStringLiteral("https://cdn.example/e/party.GIF"));
        // In a right-to-left row a mark goes first, and every tappable piece is set apart: positions move.
        const ChatRichLine rtl = ChatRichText::build(QStringLiteral("@ab :wave:"), sampleEmojis(), true, 13.5);
        // mark, isolate, "⁨@ab⁩", " " → the picture at 1 + 1 + 5 + 1.
        QCOMPARE(rtl.pictures.first().toMap().value(QStringLiteral("position")).toInt(), 8);
    }

    void emojiRunsAreLarger()
    {
        const ChatRichLine line = ChatRichText::build(QStringLiteral("\U0001F525"), {}, false, 16);
        QVERIFY(line.markup.contains(QLatin1String("font-size:18px")));
    }

    void linkUrl_data()
    {
        QTest::addColumn<QString>("tapped");
        QTest::addColumn<QString>("opens");
        QTest::newRow("closing paren and full stop") << "https://zv.example/a)." << "https://zv.example/a";
        QTest::newRow("www gets https") << "www.zv.example/x?!" << "https://www.zv.example/x";
        QTest::newRow("http kept") << "  http://zv.example/ " << "http://zv.example/";
        QTest::newRow("every trailing mark") << "https://zv.example/p)],.!?;:" << "https://zv.example/p";
        QTest::newRow("empty") << "   " << "";
        QTest::newRow("only punctuation after the scheme") << "https://" << "";
        QTest::newRow("other scheme stays unopened") << "javascript:alert(1)" << "";
    }
    void linkUrl()
    {
        QFETCH(QString, tapped);
        QFETCH(QString, opens);
        const QUrl url = ChatRichText::linkUrl(tapped);
        QCOMPARE(url.isValid() ? url.toString() : QString(), opens);
    }

    void containsRtl()
    {
        QVERIFY(ChatRichText::containsRtl(QStringLiteral("abc ی")));
        QVERIFY(!ChatRichText::containsRtl(QStringLiteral("abc \U0001F525")));
    }
};

QTEST_GUILESS_MAIN(TestChatRichText)
#include "tst_chatrichtext.moc"
