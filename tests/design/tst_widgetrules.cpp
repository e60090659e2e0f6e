/*
 * Checks the small display rules behind the widgets: the brand mark of a link kind, skeleton bar
 * widths, an avatar's letter or picture, and which addresses may be opened outside the app. A slot
 * ending in `_data` fills a table, and Qt Test runs the slot of the same name once per row. The
 * picture and link tests put their own function in place of a shared hook before calling the code
 * that uses it.
 */
#include "design/views/brandmeta.h"
#include "design/views/zvlinks.h"
#include "design/views/zvwidgets.h"
#include "core/config/appconfig.h"
#include "core/net/imageaddress.h"

#include <QTest>

class TestWidgetRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void brandMeta_data()
    {
        // Values are streamed into a row in the order the columns are added, and their types must
        // match exactly, hence the `u` on the numbers.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<uint>("codePoint");
        QTest::addColumn<bool>("brandsFont");
        QTest::addColumn<uint>("color");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("letter");
        QTest::newRow("instagram") << "instagram" << 0xF16Du << true << 0xFFE1306Cu << "Instagram"
                                   << "";
        QTest::newRow("youtube") << "youtube" << 0xF167u << true << 0xFFFF0000u << "YouTube"
                                 << "";
        QTest::newRow("tiktok") << "tiktok" << 0xE07Bu << true << 0xFF69C9D0u << "TikTok"
                                << "";
        QTest::newRow("twitter is X") << "twitter" << 0xE61Bu << true << 0xFF1DA1F2u << "X"
                                      << "";
        QTest::newRow("telegram") << "telegram" << 0xF2C6u << true << 0xFF229ED9u << "Telegram"
                                  << "";
        QTest::newRow("discord") << "discord" << 0xF392u << true << 0xFF5865F2u << "Discord"
                                 << "";
        QTest::newRow("twitch") << "twitch" << 0xF1E8u << true << 0xFF9146FFu << "Twitch"
                                << "";
        QTest::newRow("spotify") << "spotify" << 0xF1BCu << true << 0xFF1DB954u << "Spotify"
                                 << "";
        // Code point 0 stands for no glyph: this kind is shown by its letter, so the expected
        // glyph text is empty.
        QTest::newRow("kick has a letter") << "kick" << 0u << false << 0xFF53FC18u << "Kick"
                                           << "K";
        // The lookup is case-sensitive, so this row gets the same fallback as an unknown or empty
        // kind.
        QTest::newRow("capitals are not matched") << "Instagram" << 0xF0C1u << false << 0xFF1E56F5u << "Link"
                                                  << "";
        QTest::newRow("unknown") << "mastodon" << 0xF0C1u << false << 0xFF1E56F5u << "Link"
                                 << "";
        QTest::newRow("empty") << "" << 0xF0C1u << false << 0xFF1E56F5u << "Link"
                               << "";
    }
    void brandMeta()
    {
        QFETCH(QString, kind);
        QFETCH(uint, codePoint);
        QFETCH(bool, brandsFont);
        QFETCH(uint, color);
        QFETCH(QString, label);
        QFETCH(QString, letter);
        const BrandMeta meta = BrandMeta::metaFor(kind);
        QCOMPARE(uint(meta.codePoint()), codePoint);
        QCOMPARE(meta.brandsFont(), brandsFont);
        QCOMPARE(meta.rgba(), QRgb(color));
        QCOMPARE(meta.label(), label);
        QCOMPARE(meta.letter(), letter);
        // The glyph text is that one code point, or nothing for a lettered kind.
        QCOMPARE(meta.glyph().toUcs4(), codePoint ? QList<uint>{codePoint} : QList<uint>{});
    }

    void skeletonMeasures_data()
    {
        QTest::addColumn<qreal>("screen");
        QTest::addColumn<qreal>("textWidth");
        QTest::addColumn<qreal>("firstBar");
        // The rows fit a text width of the screen less 80, with a floor of 80: 320 gives 240, and
        // 0.55 of that is 132. At 160 both rules give 80; below it the floor holds, and 0.55 of 80
        // is 44.
        QTest::newRow("320 px") << 320.0 << 240.0 << 132.0;
        QTest::newRow("150 px hits the floor") << 150.0 << 80.0 << 44.0;
        QTest::newRow("exactly at the floor") << 160.0 << 80.0 << 44.0;
        QTest::newRow("zero") << 0.0 << 80.0 << 44.0;
    }
    void skeletonMeasures()
    {
        QFETCH(qreal, screen);
        QFETCH(qreal, textWidth);
        QFETCH(qreal, firstBar);
        QCOMPARE(ZvWidgets::skeletonTextWidth(screen), textWidth);
        // The fraction is taken of the text width, not of the screen: 0.55 of 320 would be 176.
        QCOMPARE(ZvWidgets::skeletonFraction(screen, 0.55), firstBar);
    }

    void avatarInitial_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initial");
        QTest::newRow("trimmed and upper-cased") << "  sara "
                                                 << "S";
        QTest::newRow("empty") << ""
                               << "?";
        QTest::newRow("blank") << " \t "
                               << "?";
        QTest::newRow("persian") << QStringLiteral("زهرا") << QStringLiteral("ز");
        // This emoji takes two UTF-16 units, so cutting after the first QChar would leave half a
        // character.
        QTest::newRow("emoji stays whole") << QStringLiteral("😀 fan") << QStringLiteral("😀");
        // The letter and its combining accent are two code points but one visible character;
        // upper-casing has to keep them together.
        QTest::newRow("letter with its mark") << QStringLiteral("e\u0301mile") << QStringLiteral("E\u0301");
    }
    void avatarInitial()
    {
        QFETCH(QString, name);
        QFETCH(QString, initial);
        QCOMPARE(ZvWidgets::avatarInitial(name), initial);
    }

    void avatarPicture()
    {
        // The App library's loader names the pictures when it loads; this test does not load it.
        ImageAddress::setBuilder([](const QString &address) {
            // The whole address is encoded as one component, so its own slashes and query do not
            // mix with those of the image URL. An existing "%20" becomes "%2520".
            return QStringLiteral("image://test/") + AppConfig::encodeComponent(address);
        });
        QCOMPARE(ZvWidgets::imageSource(QStringLiteral(" https://cdn.example/a%20b.png?s=1&t=2 ")),
                 QStringLiteral("image://test/https%3A%2F%2Fcdn.example%2Fa%2520b.png%3Fs%3D1%26t%3D2"));
        // The loader refuses a blank inside an address: no picture is asked for that it would not fetch.
        QCOMPARE(ZvWidgets::imageSource(QStringLiteral("https://cdn.example/a b.png")), QString());
        // A local file, a path without a host and a blank string all give an empty source.
        QCOMPARE(ZvWidgets::imageSource(QStringLiteral("file:///etc/passwd")), QString());
        QCOMPARE(ZvWidgets::imageSource(QStringLiteral("/uploads/a.png")), QString());
        QCOMPARE(ZvWidgets::imageSource(QStringLiteral("   ")), QString());
        // The decode width is four times the shown width, rounded to the nearest whole number: 14
        // gives 56.
        QCOMPARE(ZvWidgets::avatarDecodeWidth(14), 56);
        QCOMPARE(ZvWidgets::avatarDecodeWidth(10.4), 42); // 41.6
        QCOMPARE(ZvWidgets::avatarDecodeWidth(10.6), 42); // 42.4
    }

    void externalLinks_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("opens");
        QTest::newRow("https") << "https://instagram.com/sara" << true;
        QTest::newRow("http") << "http://example.com/a?b=c#d" << true;
        QTest::newRow("scheme in capitals") << "HTTPS://example.com" << true;
        QTest::newRow("surrounding spaces") << "  https://t.me/sara  " << true;
        QTest::newRow("file") << "file:///home/user/.ssh/id_rsa" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("custom scheme") << "steam://run/440" << false;
        QTest::newRow("mailto") << "mailto:a@b.c" << false;
        QTest::newRow("data") << "data:text/html,<b>hi</b>" << false;
        QTest::newRow("no scheme") << "instagram.com/sara" << false;
        // The scheme alone is not enough: with a single slash the address has no host.
        QTest::newRow("scheme without host") << "https:/path-only" << false;
        QTest::newRow("empty") << "" << false;
    }
    void externalLinks()
    {
        QFETCH(QString, address);
        QFETCH(bool, opens);
        QCOMPARE(ZvLinks::isOpenable(address), opens);

        // Only checked addresses reach the opener, and the answer is the opener's.
        QList<QUrl> handed;
        // This opener answers true to whatever it gets, so a false from openExternal() below comes
        // from the address check.
        ZvLinks::setOpener([&](const QUrl &url) {
            handed << url;
            return true;
        });
        QCOMPARE(ZvLinks::openExternal(address), opens);
        QCOMPARE(handed.size(), opens ? 1 : 0);
        if (opens)
            QCOMPARE(handed.first().scheme().toLower().startsWith(QLatin1String("http")), true);
        // The opener refers to this run's local list, so it is taken out once the checks are done.
        ZvLinks::setOpener({});
    }
};

// The class is declared in a .cpp file, so its moc output has to be included below.
QTEST_GUILESS_MAIN(TestWidgetRules)
#include "tst_widgetrules.moc"
