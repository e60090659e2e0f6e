/*
 * Checks the way from the site's badge text to the row of badges shown in chat.
 * SiteBadge::parseCsv() splits the text into entries at ";;" and each entry into fields at "|", in
 * the order picture, colour, label, kind. ChatBadge::forRow() then merges those entries with the
 * viewer's roles and subscriber picture. The chat rows are fed through the real parser, so a
 * parsing error shows up in both tests. Addresses of subscriber pictures are tested on their own
 * at the end.
 */
#include "core/config/appconfig.h"
#include "design/views/chatbadge.h"
#include "design/views/sitebadge.h"

#include <QTest>

using Look = ChatBadge::Look;

namespace {
// Used both to set up AppConfig and to build the expected addresses, so the two cannot drift
// apart.
const QString site = QStringLiteral("https://zelvane.example");

// Keeps the alpha byte, which the rows with a translucent colour rely on.
QColor argb(QRgb value) { return QColor::fromRgba(value); }
} // namespace

class TestBadges : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Has to come before any parsing: a picture path such as /b/p.png is completed with this
    // address.
    void initTestCase() { AppConfig::setSiteUrl(site); }

    void parseCsv_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<SiteBadge>>("badges");

        // The expected badge takes its arguments as kind, label, colour, picture, which is not the
        // order of the text. Six colour digits get full alpha, so #22C55E becomes 0xFF22C55E, and
        // the path is put behind the site address.
        QTest::newRow("site picture, opaque colour, kind")
            << QStringLiteral("img:/b/p.png|#22C55E|Pro|vip")
            << QList<SiteBadge>{SiteBadge(QStringLiteral("vip"), QStringLiteral("Pro"), argb(0xFF22C55E), site + QStringLiteral("/b/p.png"))};
        // A colour that cannot be read is left out, but the badge stays. The picture "x" has no
        // leading slash and is kept as it is, without the site address.
        QTest::newRow("colour too short, no kind")
            << QStringLiteral("img:x|#12|Label")
            << QList<SiteBadge>{SiteBadge(QString(), QStringLiteral("Label"), QColor(), QStringLiteral("x"))};
        // An entry needs at least three fields, up to the label; the kind may be left off.
        QTest::newRow("two fields skipped") << QStringLiteral("a|b") << QList<SiteBadge>{};
        QTest::newRow("only separators") << QStringLiteral(";;;;") << QList<SiteBadge>{};
        QTest::newRow("blank") << QStringLiteral("   ") << QList<SiteBadge>{};
        QTest::newRow("none") << QString() << QList<SiteBadge>{};
        // Eight digits are read as AARRGGBB, so 80 is the alpha and the colour is half transparent
        // red.
        QTest::newRow("alpha first")
            << QStringLiteral("|#80FF0000|Half red")
            << QList<SiteBadge>{SiteBadge(QString(), QStringLiteral("Half red"), argb(0x80FF0000))};
        QTest::newRow("not hexadecimal") << QStringLiteral("|#GGGGGG|Grey")
                                         << QList<SiteBadge>{SiteBadge(QString(), QStringLiteral("Grey"))};
        QTest::newRow("no hash") << QStringLiteral("|22C55E|Green")
                                 << QList<SiteBadge>{SiteBadge(QString(), QStringLiteral("Green"))};
        // Only six digits have full alpha added. Seven are taken as a plain number, so 1234567
        // becomes 0x01234567 with an alpha of 1 out of 255.
        QTest::newRow("seven digits keep their low bits")
            << QStringLiteral("|#1234567|Odd")
            << QList<SiteBadge>{SiteBadge(QString(), QStringLiteral("Odd"), argb(0x01234567))};
        QTest::newRow("fields trimmed, extra fields ignored, absolute picture kept")
            << QStringLiteral("  img:https://cdn.example/a.png | #FF5280FF | Star | gold | extra ")
            << QList<SiteBadge>{SiteBadge(QStringLiteral("gold"), QStringLiteral("Star"), argb(0xFF5280FF),
                                          QStringLiteral("https://cdn.example/a.png"))};
        // Only the prefix "img:" marks a picture. "image:" does not match, so the badge has no
        // picture but is still kept for its label.
        QTest::newRow("not a picture field") << QStringLiteral("image:/a.png||Plain")
                                             << QList<SiteBadge>{SiteBadge(QString(), QStringLiteral("Plain"))};
        QTest::newRow("order kept, bad entries skipped")
            << QStringLiteral("||One|a;;junk;;||Two|b")
            << QList<SiteBadge>{SiteBadge(QStringLiteral("a"), QStringLiteral("One")),
                                SiteBadge(QStringLiteral("b"), QStringLiteral("Two"))};
        // The streamer entry comes first in the text and is still dropped, so the choice depends
        // on the list as a whole and not on one entry at a time.
        QTest::newRow("partner hides streamer")
            << QStringLiteral("||Streamer|streamer;;||Partner|partner;;||Fan|fan")
            << QList<SiteBadge>{SiteBadge(QStringLiteral("partner"), QStringLiteral("Partner")),
                                SiteBadge(QStringLiteral("fan"), QStringLiteral("Fan"))};
        // With a capital letter these are other kinds, so the partner rule does not apply and both
        // stay.
        QTest::newRow("kinds match exactly")
            << QStringLiteral("||S|Streamer;;||P|Partner")
            << QList<SiteBadge>{SiteBadge(QStringLiteral("Streamer"), QStringLiteral("S")),
                                SiteBadge(QStringLiteral("Partner"), QStringLiteral("P"))};
    }

    void parseCsv()
    {
        QFETCH(QString, text);
        QFETCH(QList<SiteBadge>, badges);
        const QList<SiteBadge> parsed = SiteBadge::parseCsv(text);
        // QCOMPARE leaves the function when it fails, so the loop below never reads past the end
        // of the shorter list.
        QCOMPARE(parsed.size(), badges.size());
        for (qsizetype i = 0; i < parsed.size(); ++i) {
            QCOMPARE(parsed[i].kind(), badges[i].kind());
            QCOMPARE(parsed[i].name(), badges[i].name());
            QCOMPARE(parsed[i].imageUrl(), badges[i].imageUrl());
            QCOMPARE(parsed[i].hasColor(), badges[i].hasColor());
            // Without an expected colour the value has no meaning; it is enough that both sides
            // report having none.
            if (badges[i].hasColor())
                QCOMPARE(parsed[i].color().rgba(), badges[i].color().rgba());
        }
    }

    void chatRow_data()
    {
        QTest::addColumn<bool>("isStreamer");
        QTest::addColumn<bool>("isMod");
        QTest::addColumn<bool>("isVip");
        QTest::addColumn<bool>("isSubscriber");
        QTest::addColumn<QString>("subBadge");
        QTest::addColumn<QString>("siteBadges");
        QTest::addColumn<QList<ChatBadge>>("row");

        // The pill carries neither a colour nor a label, while each tile has the fixed colour of
        // its role.
        const ChatBadge pill(Look::StreamerPill);
        const ChatBadge mod(Look::ModeratorTile, argb(ChatBadge::moderatorRgb));
        const ChatBadge vip(Look::VipTile, argb(ChatBadge::vipRgb));
        const ChatBadge subStar(Look::SubscriberTile, argb(ChatBadge::subscriberRgb));

        QTest::newRow("nobody") << false << false << false << false << QString() << QString() << QList<ChatBadge>{};
        QTest::newRow("roles in order") << true << true << true << true << QString() << QString()
                                        << QList<ChatBadge>{pill, mod, vip, subStar};
        // The parser has already dropped the streamer entry here. The partner entry then takes the
        // place of the pill that the isStreamer flag would give, and brings its label along.
        QTest::newRow("partner replaces the streamer pill")
            << true << false << false << false << QString()
            << QStringLiteral("||Streamer|streamer;;||Partner|partner")
            << QList<ChatBadge>{ChatBadge(Look::PartnerSeal, {}, {}, QStringLiteral("Partner"))};
        // The flag and the site badge say the same thing. The pill left over is the one from the
        // flag, without a label.
        QTest::newRow("one streamer pill, not two")
            << true << false << false << false << QString() << QStringLiteral("||Streamer|streamer")
            << QList<ChatBadge>{pill};
        // Without the flag, the kinds streamer and verified-streamer each give a pill of their
        // own, with the label from the site.
        QTest::newRow("site streamer badge for a non-streamer")
            << false << false << false << false << QString() << QStringLiteral("||Streamer|streamer;;||V|verified-streamer")
            << QList<ChatBadge>{ChatBadge(Look::StreamerPill, {}, {}, QStringLiteral("Streamer")),
                                ChatBadge(Look::StreamerPill, {}, {}, QStringLiteral("V"))};
        QTest::newRow("subscriber picture wins over the star")
            << false << false << false << true << QStringLiteral("sb/gold.png") << QString()
            << QList<ChatBadge>{ChatBadge(Look::SubscriberPicture, argb(ChatBadge::subscriberRgb),
                                          site + QStringLiteral("/uploads/sub_badges/sb/gold.png"))};
        QTest::newRow("blank subscriber badge gives the star")
            << false << false << false << true << QStringLiteral("  ") << QString() << QList<ChatBadge>{subStar};
        // The picture alone is enough. The isSubscriber flag only decides whether the star is
        // shown when there is no picture.
        QTest::newRow("picture without the flag still shows")
            << false << false << false << false << QStringLiteral("https://cdn.example/s.png") << QString()
            << QList<ChatBadge>{ChatBadge(Look::SubscriberPicture, argb(ChatBadge::subscriberRgb),
                                          QStringLiteral("https://cdn.example/s.png"))};
        // Four entries give three badges. The affiliate is dropped, "Pro" has a picture, "Red" has
        // none and becomes a star in its own colour, and "Blue" has no colour either and gets the
        // default one.
        QTest::newRow("site badges: affiliate never, picture, colour, default colour")
            << false << false << false << false << QString()
            << QStringLiteral("||Aff|affiliate;;img:/b/p.png|#22C55E|Pro|vip;;|#80FF0000|Red|fan;;||Blue|")
            << QList<ChatBadge>{ChatBadge(Look::SitePicture, argb(0xFF22C55E), site + QStringLiteral("/b/p.png"), QStringLiteral("Pro")),
                                ChatBadge(Look::SiteStar, argb(0x80FF0000), {}, QStringLiteral("Red")),
                                ChatBadge(Look::SiteStar, argb(ChatBadge::siteDefaultRgb), {}, QStringLiteral("Blue"))};
    }

    void chatRow()
    {
        QFETCH(bool, isStreamer);
        QFETCH(bool, isMod);
        QFETCH(bool, isVip);
        QFETCH(bool, isSubscriber);
        QFETCH(QString, subBadge);
        QFETCH(QString, siteBadges);
        QFETCH(QList<ChatBadge>, row);
        const QList<ChatBadge> built =
            ChatBadge::forRow(isStreamer, isMod, isVip, isSubscriber, subBadge, SiteBadge::parseCsv(siteBadges));
        QCOMPARE(built.size(), row.size());
        for (qsizetype i = 0; i < built.size(); ++i) {
            // The look is compared first, so a wrong kind of badge is reported as such. The full
            // comparison after it prints colour and address, the parts most likely to differ then.
            QCOMPARE(built[i].look(), row[i].look());
            QVERIFY2(built[i] == row[i], qPrintable(QStringLiteral("badge %1: %2 %3").arg(i).arg(built[i].color().name(QColor::HexArgb), built[i].imageUrl())));
        }
    }

    void subscriberBadgeAddress_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("url");
        QTest::newRow("file name") << QStringLiteral("gold.png") << site + QStringLiteral("/uploads/sub_badges/gold.png");
        // Sub-folders are kept; the name cannot climb out of the folder or add a query.
        QTest::newRow("slash inside") << QStringLiteral("sb/gold.png") << site + QStringLiteral("/uploads/sub_badges/sb/gold.png");
        // The whole name is refused and gives an empty address; the dots are not just cut off.
        QTest::newRow("climbing") << QStringLiteral("../../logout") << QString();
        // "?" and "=" are percent-encoded, so they stay part of the file name and do not start a
        // query.
        QTest::newRow("query") << QStringLiteral("g.png?x=1") << site + QStringLiteral("/uploads/sub_badges/g.png%3Fx%3D1");
        QTest::newRow("leading slashes dropped") << QStringLiteral("//gold.png") << site + QStringLiteral("/uploads/sub_badges/gold.png");
        QTest::newRow("trimmed") << QStringLiteral(" gold.png ") << site + QStringLiteral("/uploads/sub_badges/gold.png");
        QTest::newRow("https kept") << QStringLiteral("https://cdn.example/g.png") << QStringLiteral("https://cdn.example/g.png");
        QTest::newRow("http kept") << QStringLiteral("http://cdn.example/g.png") << QStringLiteral("http://cdn.example/g.png");
        // The scheme is recognised in upper case too, and the address is passed on unchanged.
        QTest::newRow("upper-case scheme kept") << QStringLiteral("HTTPS://cdn.example/g.png")
                                                << QStringLiteral("HTTPS://cdn.example/g.png");
        // Beginning with the letters "http" does not make a name an address, so it goes into the
        // badge folder like any other.
        QTest::newRow("name starting with http") << QStringLiteral("httpgold.png")
                                                 << site + QStringLiteral("/uploads/sub_badges/httpgold.png");
        QTest::newRow("blank") << QStringLiteral("  ") << QString();
    }
    void subscriberBadgeAddress()
    {
        QFETCH(QString, name);
        QFETCH(QString, url);
        QCOMPARE(ChatBadge::subscriberBadgeUrl(name), url);
    }
};

// Badges and QColor are plain values, so a core application is enough and no display is needed.
QTEST_GUILESS_MAIN(TestBadges)
#include "tst_badges.moc"
