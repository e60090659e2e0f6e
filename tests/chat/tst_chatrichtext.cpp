/*
 * Checks how a chat line is cut into pieces, drawn as markup and tapped. ChatRichText::parse is
 * tested on written examples, and then on thousands of generated lines against a second reading by
 * regular expressions kept in this file. The tests of ChatRichText::build look at direction marks,
 * escaping, anchors of the form "zv:<index>" and the positions of custom emoji pictures. The last
 * ones cover linkUrl, which turns a tapped text into an address to open, and containsRtl. An image
 * address builder has to be set before the first picture is made.
 */
#include "chat/chatrichtext.h"
#include "core/config/appconfig.h"
#include "core/net/imageaddress.h"

#include <QRegularExpression>
#include <QTest>
#include <QVariantMap>

namespace {

// The keys are the names without their colons. The three entries stand for a still picture, a
// moving one whose ending is in capitals, and an address that must never become a picture.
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
        // The target is left out where it equals the text, as with links; a mention shows it
        // because its target lacks the "@".
        if (!p.target.isEmpty() && p.target != p.text)
            one += QStringLiteral("->") + p.target;
        out << one;
    }
    return out.join(QStringLiteral(" | "));
}

// The chat's tokens as patterns, the way they were first written: the reading by hand must find
// exactly these.
QList<ChatRichPiece> patternPieces(const QString &text, const EmojiMap &emojis)
{
    // Without the Unicode option \w takes only ASCII letters, digits and the underscore, so a
    // Persian name between colons is no token.
    static const QRegularExpression emojiToken(QStringLiteral("(:[\\w_-]+:)"));
    // Static, so the pattern is compiled once and not for each of the generated lines.
    static const QRegularExpression tokens([] {
        // \s alone covers only ASCII white space here, so the wider spaces are listed one by one.
        // U+200B is not among them and therefore does not end an address.
        const QString space = QStringLiteral(
            "\\s\\x{00A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}\\x{205F}\\x{3000}\\x{FEFF}");
        const QString stop = QStringLiteral("[^") + space + QStringLiteral("<>\\[\\]{}|\\\\^`\"]+");
        const QString emoji = QStringLiteral("[\\x{1F300}-\\x{1FAFF}\\x{2600}-\\x{27BF}]");
        // The order of the five groups matters: the code below tells the kind of a piece by group
        // number, so a new group in between would shift them. Nothing is asked of the character
        // before a token, which is why "hey@sara_1" holds a mention. Emoji belong to one run only
        // when U+200D joins them; two side by side are two pieces.
        return QStringLiteral("(https?:\\/\\/") + stop + QStringLiteral(")|(www\\.") + stop
            + QStringLiteral(")|(@[A-Za-z0-9_]{2,30})|(#[\\w\\x{0600}-\\x{06FF}]{2,40})|(") + emoji
            + QStringLiteral("(?:\\x{FE0F})?(?:\\x{200D}") + emoji + QStringLiteral("(?:\\x{FE0F})?)*)");
    }());
    QList<ChatRichPiece> out;
    // Cuts a stretch without custom emoji tokens: text between two matches becomes a plain piece,
    // each match a piece of its own kind.
    const auto chunks = [&](QStringView chunk) {
        qsizetype at = 0;
        auto it = tokens.globalMatch(chunk);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            if (m.capturedStart() > at)
                out.append({ChatRichPiece::Kind::Plain, chunk.mid(at, m.capturedStart() - at).toString(), {}, {}});
            const QString matched = m.captured(0);
            // capturedStart is -1 for a group that took no part, so the one at 0 or more names the
            // kind.
            if (m.capturedStart(1) >= 0 || m.capturedStart(2) >= 0)
                out.append({ChatRichPiece::Kind::Link, matched, matched, {}});
            else if (m.capturedStart(3) >= 0)
                out.append({ChatRichPiece::Kind::Mention, matched, matched.mid(1), {}});
            else if (m.capturedStart(4) >= 0)
                out.append({ChatRichPiece::Kind::Hashtag, matched, matched.mid(1), {}});
            else
                out.append({ChatRichPiece::Kind::EmojiRun, matched, {}, {}});
            at = m.capturedEnd();
        }
        // What is left after the last match; an empty rest adds no piece.
        if (at < chunk.size())
            out.append({ChatRichPiece::Kind::Plain, chunk.mid(at).toString(), {}, {}});
    };
    const QStringView view(text);
    qsizetype at = 0;
    auto it = emojiToken.globalMatch(view);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        chunks(view.mid(at, m.capturedStart() - at));
        const QString token = m.captured(0);
        // Takes off both colons: ":wave:" has six characters, and four from index 1 are "wave".
        const auto entry = emojis.constFind(token.mid(1, token.size() - 2));
        // The source is empty in two cases, a name that is not in the map and an address that
        // imageSource refuses, as for "bad". Both end as text.
        const QString source = entry == emojis.cend() ? QString() : ChatRichText::imageSource(entry->url);
        // The refused token stays a piece of its own and is not joined with its neighbours, so
        // "x:not_here:y" makes three plain pieces.
        if (source.isEmpty())
            out.append({ChatRichPiece::Kind::Plain, token, {}, {}});
        else
            out.append({ChatRichPiece::Kind::Image, token, {}, entry->url, entry->animated(), source});
        at = m.capturedEnd();
    }
    chunks(view.mid(at));
    return out;
}

// Besides ==, animated and source are compared by name, so a difference in either one counts as a
// mismatch.
bool samePieces(const QList<ChatRichPiece> &a, const QList<ChatRichPiece> &b)
{
    // Also keeps b.at(i) below within its list.
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (!(a.at(i) == b.at(i)) || a.at(i).animated != b.at(i).animated || a.at(i).source != b.at(i).source)
            return false;
    return true;
}

} // namespace

class TestChatRichText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The App library's image loader is not linked here: a loader of the test's names the pictures.
    void initTestCase()
    {
        // The address is encoded before it is put behind the prefix, so its ":" and "/" arrive as
        // %3A and %2F; pictures() expects exactly that.
        ImageAddress::setBuilder([](const QString &address) {
            return QStringLiteral("image://test/") + AppConfig::encodeComponent(address);
        });
    }

    void pieces_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // Three emoji held together by two joiners, which have to stay one piece.
        const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467");
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("plain only") << "just words, nothing else"
                                    << "plain:just words, nothing else";
        QTest::newRow("token with entry") << "hi :wave: all"
                                          << "plain:hi  | image::wave: | plain: all";
        QTest::newRow("token without entry stays whole") << "x:not_here:y"
                                                         << "plain:x | plain::not_here: | plain:y";
        QTest::newRow("unknown token is text") << "a :nope: b"
                                               << "plain:a  | plain::nope: | plain: b";
        QTest::newRow("entry with a non-web address is text") << ":bad:"
                                                              << "plain::bad:";
        // A name needs at least one character between its colons.
        QTest::newRow("two colons are no token") << "a :: b"
                                                 << "plain:a :: b";
        QTest::newRow("name with a space is no token") << ":no pe:"
                                                       << "plain::no pe:";
        // The ")." is drawn as part of the link; linkUrl takes it off only when the link is
        // opened.
        QTest::newRow("link keeps trailing punctuation")
            << "see (https://zv.example/a?b=1)."
            << "plain:see ( | link:https://zv.example/a?b=1).";
        QTest::newRow("www link") << "www.zv.example/x!"
                                  << "link:www.zv.example/x!";
        // Finding links in a line minds the letter case, while linkUrl accepts a scheme in
        // capitals.
        QTest::newRow("capital scheme is no link") << "HTTPS://zv.example"
                                                   << "plain:HTTPS://zv.example";
        QTest::newRow("link stops at quote and bracket")
            << "\"http://a.example/p\"<b>"
            << "plain:\" | link:http://a.example/p | plain:\"<b>";
        QTest::newRow("mention after a letter") << "hey@sara_1 ok"
                                                << "plain:hey | mention:@sara_1->sara_1 | plain: ok";
        QTest::newRow("one-letter mention is none") << "@a b"
                                                    << "plain:@a b";
        // Of 32 letters 30 belong to the name; the last two go on as plain text instead of
        // spoiling the mention.
        QTest::newRow("mention takes 30 characters")
            << "@" + QString(32, QLatin1Char('x')) << "mention:@" + QString(30, QLatin1Char('x')) + "->" + QString(30, QLatin1Char('x')) + " | plain:xx";
        // Hashtags take the Arabic block as well as ASCII, while mentions take ASCII only.
        QTest::newRow("persian hashtag") << "زنده #بازی_شب"
                                         << "plain:زنده  | hashtag:#بازی_شب->بازی_شب";
        QTest::newRow("one-letter hashtag is none") << "#a"
                                                    << "plain:#a";
        QTest::newRow("hashtag takes 40 characters")
            << "#" + QString(41, QLatin1Char('t')) << "hashtag:#" + QString(40, QLatin1Char('t')) + "->" + QString(40, QLatin1Char('t')) + " | plain:t";
        QTest::newRow("family emoji is one run") << "ok " + family << "plain:ok  | emoji:" + family;
        // U+2764 lies in the range 2600 to 27BF, and the selector after it stays in the same run.
        QTest::newRow("heart with variation selector") << "\u2764\uFE0F!"
                                                       << "emoji:\u2764\uFE0F | plain:!";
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

    // Lines made of the pieces the rules turn on (scheme and "www." starts, colons, word and address
    // stops, both kinds of white space, the Arabic block and its edges, emoji, joiners, selectors,
    // unpaired surrogates), read by hand and by the patterns.
    void piecesAreThoseOfThePatterns()
    {
        // Both sides of each edge are here: U+06FF is inside the Arabic block and U+0700 outside,
        // U+27BF is an emoji and U+27C0 is not. The 36-character text is longer than a mention may
        // be, and two in a row pass the limit of a hashtag.
        const QStringList parts{
            QStringLiteral("a"),
            QStringLiteral("Z"),
            QStringLiteral("0"),
            QStringLiteral("_"),
            QStringLiteral("-"),
            QStringLiteral(":"),
            QStringLiteral("@"),
            QStringLiteral("#"),
            QStringLiteral("w"),
            QStringLiteral("."),
            QStringLiteral("/"),
            QStringLiteral("h"),
            QStringLiteral("s"),
            QStringLiteral(" "),
            QStringLiteral("\t"),
            QStringLiteral("\r"),
            QStringLiteral("\u000B"),
            QStringLiteral("\u0085"),
            QStringLiteral("\u00A0"),
            QStringLiteral("\u2005"),
            QStringLiteral("\u200B"),
            QStringLiteral("\u3000"),
            QStringLiteral("<"),
            QStringLiteral("\""),
            QStringLiteral("\\"),
            QStringLiteral("`"),
            QStringLiteral("^"),
            QStringLiteral(")"),
            QStringLiteral("\u00E9"),
            QStringLiteral("\u00AA"),
            QStringLiteral("\u0633"),
            QStringLiteral("\u0600"),
            QStringLiteral("\u06FF"),
            QStringLiteral("\u0700"),
            QStringLiteral("\u0660"),
            QStringLiteral("\uFE0F"),
            QStringLiteral("\u200D"),
            QStringLiteral("\U0001F525"),
            QStringLiteral("\u2764"),
            QStringLiteral("\u27BF"),
            QStringLiteral("\u27C0"),
            QStringLiteral("\u25FF"),
            QStringLiteral("\U0001F2FF"),
            QStringLiteral("\U0001FAFF"),
            QStringLiteral("\U0001FB00"),
            QStringLiteral("http://"),
            QStringLiteral("https://"),
            QStringLiteral("HTTP://"),
            QStringLiteral("www."),
            QStringLiteral("WWW."),
            QStringLiteral(":wave:"),
            QStringLiteral(":party:"),
            QStringLiteral(":bad:"),
            QStringLiteral("sara_1"),
            QStringLiteral("\u0628\u0627\u0632\u06CC"),
            QStringLiteral("0123456789abcdefghijklmnopqrstuvwxyz"),
        };
        const EmojiMap emojis = sampleEmojis();
        // A fixed start gives the same lines in every run, so a failure can be repeated.
        quint32 seed = 20261216;
        const auto next = [&seed](quint32 below) {
            // The product is meant to wrap at 32 bits, which is well defined for unsigned numbers.
            // The lowest bits of such a sequence repeat quickly, so the result is taken from above
            // them. below must not be 0.
            seed = seed * 1664525u + 1013904223u;
            return (seed >> 8) % below;
        };
        // The halves put in further down take turns: rounds 0 and 16 get a leading one, rounds 8
        // and 24 a trailing one.
        for (int round = 0; round < 30000; ++round) {
            QString text;
            // From 0 to 13 parts, so empty lines are tried too.
            const quint32 count = next(14);
            for (quint32 i = 0; i < count; ++i)
                text += parts.at(next(quint32(parts.size())));
            // Unpaired surrogates are rare in chat text: one line in eight has one.
            if (round % 8 == 0)
                text.insert(next(quint32(text.size()) + 1), QChar(round % 16 == 0 ? 0xD83D : 0xDC00));
            const QList<ChatRichPiece> mine = ChatRichText::parse(text, emojis);
            const QList<ChatRichPiece> theirs = patternPieces(text, emojis);
            // Stops at the first mismatch. The line is percent-encoded to make joiners and odd
            // spaces visible, and all three texts go into a single arg() call: with chained calls,
            // a "%20" from the line could be taken for a placeholder.
            if (!samePieces(mine, theirs))
                QFAIL(qPrintable(QStringLiteral("%1\n  by hand:  %2\n  patterns: %3")
                                     .arg(QString::fromLatin1(text.toUtf8().toPercentEncoding(" :@#/.")), describe(mine), describe(theirs))));
        }
    }

    void directionAndIsolates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("preferRtl");
        QTest::addColumn<bool>("rtl");
        QTest::addColumn<bool>("isolated");
        // A row runs right to left if that is preferred or if its text has a right-to-left letter.
        // The isolates are added only in the first case, when the text itself has no such letter.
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
            // U+2066 opens a left-to-right isolate and U+2069 closes it, so the Latin text keeps
            // its own order inside the row.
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
        // The word itself may appear, but only behind an escaped quote, which shows it is text and
        // not an attribute.
        QVERIFY(!line.markup.contains(QLatin1String("file:")) || line.markup.contains(QLatin1String("&quot;file:")));
        QVERIFY(line.markup.contains(QLatin1String("&lt;a href=&quot;zv:0&quot;&gt;")));
        QVERIFY(line.markup.contains(QLatin1String("&amp;")));
        QCOMPARE(line.markup.count(QLatin1String("<a ")), 1); // the mention alone
        // An anchor carries the index of its piece. The line ends in "@sara", so the mention is
        // the last one.
        const int mention = int(line.pieces.size()) - 1;
        QCOMPARE(line.tapKind(QStringLiteral("zv:%1").arg(mention)), ChatRichLine::Tap::Mention);
        QCOMPARE(line.tapTarget(QStringLiteral("zv:%1").arg(mention)), QStringLiteral("sara"));
        // The message's own text also says "zv:0"; piece 0 is plain, so a tap with that address
        // does nothing.
        QCOMPARE(line.tapKind(QStringLiteral("zv:0")), ChatRichLine::Tap::None); // plain text
        QCOMPARE(line.tapKind(QStringLiteral("https://evil.example")), ChatRichLine::Tap::None);
        // An index past the end of the pieces is answered with None and not looked up.
        QCOMPARE(line.tapKind(QStringLiteral("zv:99")), ChatRichLine::Tap::None);
    }

    // Custom emoji take their space in the text and are laid over it at their document position:
    // the still ones from the app's image cache, the moving ones as moving pictures.
    void pictures()
    {
        // The two tokens touch, so no plain piece stands between the pictures.
        const ChatRichLine line = ChatRichText::build(QStringLiteral("a<b :wave::party:"), sampleEmojis(), false, 13.5);
        // The text keeps their room; the view draws the pictures, the still ones too.
        QCOMPARE(line.markup.count(QLatin1String("<img src=\"data:image/png;base64,")), 2);
        QVERIFY(!line.markup.contains(QLatin1String("image://")));
        QCOMPARE(line.pictures.size(), 2);
        QVERIFY(!line.pictures.first().toMap().value(QStringLiteral("animated")).toBool());
        QCOMPARE(line.pictures.first().toMap().value(QStringLiteral("cached")).toString(),
                 QStringLiteral("image://test/https%3A%2F%2Fcdn.example%2Fe%2Fwave.png"));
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
        // The base size is 16, and the run sets its own larger size within the line.
        QVERIFY(line.markup.contains(QLatin1String("font-size:18px")));
    }

    void linkUrl_data()
    {
        QTest::addColumn<QString>("tapped");
        QTest::addColumn<QString>("opens");
        // Closing marks are taken off one after another from the end, in whatever order they
        // stand.
        QTest::newRow("closing paren and full stop") << "https://zv.example/a)."
                                                     << "https://zv.example/a";
        QTest::newRow("www gets https") << "www.zv.example/x?!"
                                        << "https://www.zv.example/x";
        // An address that has http keeps it; only one without a scheme is given https.
        QTest::newRow("http kept") << "  http://zv.example/ "
                                   << "http://zv.example/";
        QTest::newRow("every trailing mark") << "https://zv.example/p)],.!?;:"
                                             << "https://zv.example/p";
        QTest::newRow("empty") << "   "
                               << "";
        // With nothing behind the scheme there is no host to open.
        QTest::newRow("only punctuation after the scheme") << "https://"
                                                           << "";
        QTest::newRow("other scheme stays unopened") << "javascript:alert(1)"
                                                     << "";
        QTest::newRow("mailto is no link to its host") << "mailto:a@b.c"
                                                       << "";
        QTest::newRow("mailto in capitals") << "MAILTO:a@b.c."
                                            << "";
        QTest::newRow("zelvane scheme") << "zelvane:live/x"
                                        << "";
        QTest::newRow("scheme in capitals") << "HTTPS://zv.example/a"
                                            << "https://zv.example/a";
        // What stands before the colon could pass for a scheme; the port number after it shows
        // that it is a host.
        QTest::newRow("port without scheme") << "zv.example:8443/a"
                                             << "https://zv.example:8443/a";
    }
    void linkUrl()
    {
        QFETCH(QString, tapped);
        QFETCH(QString, opens);
        const QUrl url = ChatRichText::linkUrl(tapped);
        // An invalid QUrl is turned into an empty text, which is how the rows write "opens
        // nothing".
        QCOMPARE(url.isValid() ? url.toString() : QString(), opens);
    }

    void containsRtl()
    {
        QVERIFY(ChatRichText::containsRtl(QStringLiteral("abc ی")));
        // The emoji is a surrogate pair in the text, and neither half may be taken for a
        // right-to-left letter.
        QVERIFY(!ChatRichText::containsRtl(QStringLiteral("abc \U0001F525")));
    }
};

// Runs without a GUI application, so the tested calls must get by without one.
QTEST_GUILESS_MAIN(TestChatRichText)
#include "tst_chatrichtext.moc"
