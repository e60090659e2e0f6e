/*
 * Checks the rules between the app and its site: which addresses count as web addresses, how
 * upload names, typed links and picture addresses become URLs, which headers go with a request and
 * how a reply body is read. The table-driven tests work in pairs: a _data slot fills the rows, and
 * the slot of the same name runs once per row. The site address is global state that the expected
 * URLs depend on, so it is set again before each run and put back to the default at the end. Reply
 * bodies are built in memory from short JSON texts.
 */
#include "core/config/appconfig.h"
#include "core/net/imageaddress.h"
#include "core/net/replyreader.h"
#include "core/net/siterequest.h"
#include "core/net/webaddress.h"
#include "support/testenv.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QTest>

namespace {
// A reply body as ApiClient hands it over: decoded JSON, a text for anything else, null when empty.
QJsonValue bodyOf(const QByteArray &text, bool asText)
{
    // This has to come before the parsing: an empty text would be wrapped as "[]", which parses
    // without error, and at(0) of an empty array is Undefined, not Null.
    if (text.isEmpty())
        return QJsonValue(QJsonValue::Null);
    // The text is passed on unparsed, even when it holds JSON, so that ReplyReader itself has to
    // decide what to make of it.
    if (asText)
        return QJsonValue(QString::fromUtf8(text));
    QJsonParseError error{};
    // fromJson() takes only an object or an array at the top level, so the text is wrapped in a
    // list and the first element taken out again: 7 becomes [7], and at(0) gives the number 7.
    const QJsonDocument doc = QJsonDocument::fromJson("[" + text + "]", &error);
    // A mistake in a fixture ends the whole run. Otherwise it would reach the reader as Undefined
    // and could pass a row that expects no object.
    if (error.error != QJsonParseError::NoError)
        qFatal("bad fixture %s", text.constData());
    return doc.array().at(0);
}

// Unlike bodyOf(), this reports no error: a text that does not parse, or is not an object, gives
// an empty object.
QJsonObject object(const QByteArray &text) { return QJsonDocument::fromJson(text).object(); }
} // namespace

class TestRequestLayer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each row as well as each plain test, so the address that siteHeaders() changes
    // does not leak into another test.
    void init() { AppConfig::setSiteUrl(QStringLiteral("https://zv.example")); }
    void cleanupTestCase() { AppConfig::setSiteUrl(QString::fromLatin1(AppConfig::defaultSiteUrl)); }

    // The text form and the QUrl form are one rule.
    void webAddresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("web");
        QTest::newRow("http") << QStringLiteral("http://a") << true;
        QTest::newRow("https in capitals") << QStringLiteral("HTTPS://A/x") << true;
        QTest::newRow("mixed case") << QStringLiteral("hTtP://cdn.example/x") << true;
        QTest::newRow("https path") << QStringLiteral("https://cdn.example/a/master.m3u8") << true;
        QTest::newRow("http with port, padded") << QStringLiteral(" http://127.0.0.1:8470/hls/a.m3u8 ") << true;
        QTest::newRow("host only") << QStringLiteral("https://cdn.example") << true;
        // The letters "http" in front are not enough; the scheme has to end there and be followed
        // by a host.
        QTest::newRow("file name starting with http") << QStringLiteral("httpfoo.png") << false;
        QTest::newRow("http lookalike scheme") << QStringLiteral("httpx://cdn.example/x") << false;
        QTest::newRow("ftp") << QStringLiteral("ftp://x") << false;
        QTest::newRow("scheme only") << QStringLiteral("http://") << false;
        QTest::newRow("no host") << QStringLiteral("https:///etc/passwd") << false;
        // The part after the slashes is not empty here, only its host is, so a check for
        // "something after the slashes" would wrongly accept it. The next row does the same with a
        // user name.
        QTest::newRow("port without host") << QStringLiteral("http://:80/x") << false;
        QTest::newRow("user info without host") << QStringLiteral("http://user@/x") << false;
        QTest::newRow("scheme-relative") << QStringLiteral("//host/x") << false;
        QTest::newRow("relative") << QStringLiteral("/hls/a.m3u8") << false;
        QTest::newRow("file") << QStringLiteral("file:///etc/passwd") << false;
        QTest::newRow("script") << QStringLiteral("javascript:alert(1)") << false;
        // This one has slashes and a host, "a", so the scheme alone rules it out.
        QTest::newRow("script with slashes") << QStringLiteral("javascript://a/%0Aalert(1)") << false;
        QTest::newRow("rtmp") << QStringLiteral("rtmp://cdn.example/live") << false;
        // Padding at the ends is forgiven, as the padded row above shows, but a blank within the
        // address is not.
        QTest::newRow("blank inside") << QStringLiteral("https://cdn.example/a b.m3u8") << false;
        QTest::newRow("line break inside") << QStringLiteral("https://cdn.example/a\nb") << false;
        QTest::newRow("empty") << QString() << false;
    }

    void webAddresses()
    {
        QFETCH(QString, address);
        QFETCH(bool, web);
        // The text form gets the address as it stands, padding included. The QUrl form below gets
        // it trimmed, so both must give the same answer for the padded row.
        QCOMPARE(WebAddress::isWebAddress(address), web);
        // QUrl itself refuses blanks and line breaks only in strict mode.
        QCOMPARE(WebAddress::isWebAddress(QUrl(address.trimmed(), QUrl::StrictMode)), web);
    }

    void uploadAddresses_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        // The host comes from init() and the folder from the argument that uploadAddresses()
        // passes for each row.
        const QString base = QStringLiteral("https://zv.example/uploads/avatars/");
        QTest::newRow("file name") << QStringLiteral("a.png") << base + QStringLiteral("a.png");
        QTest::newRow("padded") << QStringLiteral(" a.png ") << base + QStringLiteral("a.png");
        QTest::newRow("climbing") << QStringLiteral("../../logout") << QString();
        // The name starts inside the folder but does not stay there:
        // /uploads/avatars/sb/../../logout resolves to /uploads/logout. Such a name gives no
        // address at all instead of a shortened one.
        QTest::newRow("climbing midway") << QStringLiteral("sb/../../logout") << QString();
        // The question mark belongs to the file name. Left bare, "a?b" would ask for a file "a"
        // with the query "b".
        QTest::newRow("query") << QStringLiteral("a?b") << base + QStringLiteral("a%3Fb");
        QTest::newRow("fragment") << QStringLiteral("a#b") << base + QStringLiteral("a%23b");
        QTest::newRow("sub-folder") << QStringLiteral("a/b") << base + QStringLiteral("a/b");
        // Slashes stay as separators, empty segments drop out and the rest is encoded: "a//b?.png"
        // has the segments "a", "" and "b?.png" and comes out as "a/b%3F.png".
        QTest::newRow("sub-folder, doubled slash") << QStringLiteral("a//b?.png") << base + QStringLiteral("a/b%3F.png");
        QTest::newRow("leading slash") << QStringLiteral("/a.png") << base + QStringLiteral("a.png");
        QTest::newRow("parent") << QStringLiteral("..") << QString();
        QTest::newRow("self") << QStringLiteral(".") << QString();
        // With the separators gone no name is left, and the result is empty instead of the address
        // of the folder itself.
        QTest::newRow("slashes only") << QStringLiteral("//") << QString();
        // The name is encoded as UTF-8, two bytes for each of the three letters; the first one
        // becomes %D8%B9. The dot and the Latin ending stay as they are.
        QTest::newRow("persian") << QStringLiteral("عکس.png") << base + QStringLiteral("%D8%B9%DA%A9%D8%B3.png");
        QTest::newRow("file name starting with http") << QStringLiteral("httpfoo.png") << base + QStringLiteral("httpfoo.png");
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("blank") << QStringLiteral("  ") << QString();
        // A name that is already a web address is returned unchanged, and the folder plays no part
        // in it.
        QTest::newRow("https address") << QStringLiteral("https://cdn/x.png") << QStringLiteral("https://cdn/x.png");
        QTest::newRow("http address in capitals") << QStringLiteral("HTTP://cdn/x") << QStringLiteral("HTTP://cdn/x");
        // Without a host this is no web address, so it is handled as a file name: the two slashes
        // only bound empty segments and drop out, and the colon of "http:" becomes %3A.
        QTest::newRow("scheme without host") << QStringLiteral("http://") << base + QStringLiteral("http%3A");
    }

    void uploadAddresses()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        const QString got = WebAddress::upload(name, QStringLiteral("avatars"));
        QCOMPARE(got, expected);
        // What a request would reach: never outside the folder, never a query or a fragment of ours.
        if (!got.isEmpty() && got.startsWith(QLatin1String("https://zv.example/"))) {
            // Parsing the result again checks the parts a client would see, not only the spelling.
            // The row that passes through an address on another host is left out by the condition
            // above.
            const QUrl url(got);
            QVERIFY(url.path().startsWith(QLatin1String("/uploads/avatars/")));
            // path() decodes percent escapes by default, so a segment written as "%2E%2E" would be
            // found here too.
            QVERIFY(!url.path().split(u'/').contains(QLatin1String("..")));
            QVERIFY(!url.hasQuery());
            QVERIFY(!url.hasFragment());
        }
    }

    // Without a folder argument the file sits directly under /uploads/. The blank in the name is
    // encoded as %20, whereas a blank in a finished web address makes it invalid.
    void uploadWithoutFolder()
    {
        QCOMPARE(WebAddress::upload(QStringLiteral("a b.png")), QStringLiteral("https://zv.example/uploads/a%20b.png"));
    }

    // A link as people type it gets "https://" in front unless it has a web scheme already.
    void links_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("followed");
        QTest::newRow("bare host") << "instagram.com/sara"
                                   << "https://instagram.com/sara" << true;
        QTest::newRow("www, padded") << "  www.x.ir/a  "
                                     << "https://www.x.ir/a" << true;
        QTest::newRow("https kept") << "https://t.me/sara"
                                    << "https://t.me/sara" << true;
        // A plain http address is not raised to https; the scheme is added only where there is no
        // web scheme.
        QTest::newRow("http kept") << "http://a.example"
                                   << "http://a.example" << true;
        // The scheme is recognised whatever its case, and the text keeps its spelling. typedLink()
        // differs here: its URL comes out with scheme and host in lower case.
        QTest::newRow("scheme in capitals kept") << "HTTPS://A.example/x"
                                                 << "HTTPS://A.example/x" << true;
        QTest::newRow("a name starting with http") << "httpfoo.example"
                                                   << "https://httpfoo.example" << true;
        QTest::newRow("another scheme is no host") << "javascript:alert(1)"
                                                   << "https://javascript:alert(1)" << false;
        QTest::newRow("blank") << "   "
                               << "" << false;
    }

    void links()
    {
        QFETCH(QString, typed);
        QFETCH(QString, link);
        QFETCH(bool, followed);
        QCOMPARE(WebAddress::withScheme(typed), link);
        // What is judged is the completed link, not the text as typed: "instagram.com/sara" counts
        // as followed only once the scheme is in front.
        QCOMPARE(WebAddress::isWebAddress(QUrl(link, QUrl::StrictMode)), followed);
    }

    // A link a person typed (a donation or social link): a web address with a host, "https://" put in
    // front when it has no scheme; anything with another scheme, or that does not read as a web
    // address, is no link at all.
    void typedLinks_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("link"); // "" for no link
        QTest::newRow("bare host") << "pay.example/sara"
                                   << "https://pay.example/sara";
        QTest::newRow("www, padded") << "  www.x.ir/a?b=1  "
                                     << "https://www.x.ir/a?b=1";
        // Read strictly as a URL, "pay.example" before the colon could be a scheme. It has to be
        // taken as a host with port 8443 instead.
        QTest::newRow("host with a port") << "pay.example:8443/sara"
                                          << "https://pay.example:8443/sara";
        QTest::newRow("address with a port") << "10.0.0.5:8080"
                                             << "https://10.0.0.5:8080";
        // The colon comes after the first slash, so it belongs to the path and says nothing about
        // a scheme or a port.
        QTest::newRow("colon in the path") << "pay.example/a:b"
                                           << "https://pay.example/a:b";
        QTest::newRow("https kept") << "https://t.me/sara"
                                    << "https://t.me/sara";
        QTest::newRow("http kept") << "http://pay.example"
                                   << "http://pay.example";
        // QUrl writes scheme and host in lower case but leaves the path alone, hence "pay.example"
        // next to "Sara".
        QTest::newRow("scheme in capitals") << "HTTP://Pay.example/Sara"
                                            << "http://pay.example/Sara";
        QTest::newRow("scheme in mixed case") << "hTtPs://pay.example"
                                              << "https://pay.example";
        QTest::newRow("a name starting with http") << "httpfoo.example"
                                                   << "https://httpfoo.example";
        // The comparison uses the fully encoded form, so the letters of the path appear as
        // percent-encoded UTF-8.
        QTest::newRow("Persian path") << "pay.example/سارا"
                                      << "https://pay.example/%D8%B3%D8%A7%D8%B1%D8%A7";
        QTest::newRow("http without a host") << "http://"
                                             << "";
        // The scheme is there but the slashes are missing, so there is no host. The text is
        // refused, not repaired.
        QTest::newRow("https without slashes") << "https:pay.example"
                                               << "";
        QTest::newRow("port without a host") << "https://:443/x"
                                             << "";
        QTest::newRow("file") << "file:///etc/passwd"
                              << "";
        QTest::newRow("file in capitals") << "FILE:///etc/passwd"
                                          << "";
        QTest::newRow("mail") << "mailto:sara@pay.example"
                              << "";
        QTest::newRow("mail with a number") << "mailto:123"
                                            << "";
        QTest::newRow("script") << "javascript:alert(1)"
                                << "";
        QTest::newRow("script in capitals") << "JavaScript://pay.example/%0Aalert(1)"
                                            << "";
        QTest::newRow("our own scheme") << "zelvane://live/sara"
                                        << "";
        QTest::newRow("phone") << "tel:+989121234567"
                               << "";
        QTest::newRow("ftp") << "ftp://pay.example"
                             << "";
        // Has the same form as "mailto:123", a name without a dot followed by a number, and gets
        // the same answer. Someone who means a host like this has to type the scheme.
        QTest::newRow("a name with a port-like tail") << "localhost:3000"
                                                      << "";
        QTest::newRow("scheme-relative") << "//pay.example/x"
                                         << "";
        // A blank inside a typed link is not encoded, as it would be in an upload name, but makes
        // the whole text no link.
        QTest::newRow("blank inside") << "pay.example/a b"
                                      << "";
        QTest::newRow("line break inside") << "https://pay.example/a\nb"
                                           << "";
        QTest::newRow("blank") << "   "
                               << "";
        QTest::newRow("empty") << ""
                               << "";
    }

    void typedLinks()
    {
        QFETCH(QString, typed);
        QFETCH(QString, link);
        const std::optional<QUrl> url = WebAddress::typedLink(typed);
        QCOMPARE(url.has_value(), !link.isEmpty());
        // The rows without a link are finished here; reading the empty optional below would be
        // undefined behaviour.
        if (!url)
            return;
        QCOMPARE(url->toString(QUrl::FullyEncoded), link);
        // What the desktop's opener is handed is a web address by the loader's rule as well.
        QVERIFY(WebAddress::isWebAddress(*url));
        // The link must still pass after it has been written out as text, and after that text has
        // been parsed again, since either form may be what gets handed on.
        QVERIFY(WebAddress::isWebAddress(url->toString(QUrl::FullyEncoded)));
        QVERIFY(WebAddress::isWebAddress(QUrl(url->toString(QUrl::FullyEncoded))));
    }

    // Picture addresses for the image loader: only what the loader follows, in the loader's own form.
    void imageAddresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("source");
        QTest::newRow("https, padded") << " https://cdn.example/a.png?s=1&t=2 "
                                       << "loader:https://cdn.example/a.png?s=1&t=2";
        // The address goes to the loader in its own spelling; capitals in the scheme are accepted
        // but not changed.
        QTest::newRow("http in capitals") << "HTTP://cdn.example/a"
                                          << "loader:HTTP://cdn.example/a";
        // An address that is encoded already must not be encoded again: %20 would become %2520 and
        // name another file.
        QTest::newRow("an upload, encoded") << "https://zv.example/uploads/emojis/my%20file.png"
                                            << "loader:https://zv.example/uploads/emojis/my%20file.png";
        QTest::newRow("blank inside") << "https://cdn.example/a b.png"
                                      << "";
        QTest::newRow("line break inside") << "https://cdn.example/a\nb.png"
                                           << "";
        // A path on the site is not completed with the site address here; only a full web address
        // gives a picture.
        QTest::newRow("relative") << "/uploads/a.png"
                                  << "";
        QTest::newRow("file") << "file:///etc/passwd"
                              << "";
        QTest::newRow("no host") << "https:///a.png"
                                 << "";
        QTest::newRow("blank") << "  "
                               << "";
    }

    void imageAddresses()
    {
        QFETCH(QString, address);
        QFETCH(QString, source);
        // Until a loader says how it names its pictures, nothing is drawn from the network.
        QCOMPARE(ImageAddress::of(address), QString());
        // This builder only adds a prefix, so the padded row shows that it is given the trimmed
        // address, and the refused rows that it adds nothing to them: they give "" and not
        // "loader:".
        ImageAddress::setBuilder([](const QString &a) { return QStringLiteral("loader:") + a; });
        QCOMPARE(ImageAddress::of(address), source);
        // The builder is global. It is unset again because the next row starts by checking that
        // there is none.
        ImageAddress::setBuilder(nullptr);
    }

    void siteHeaders()
    {
        // Without a page path the Referer is the bare origin, with no slash at the end.
        QCOMPARE(SiteRequest::headers(),
                 (HttpHeaders{{"Origin", "https://zv.example"}, {"Referer", "https://zv.example"}}));
        // The page path goes into the Referer only; the Origin stays scheme and host.
        QCOMPARE(SiteRequest::headers(QStringLiteral("/live")),
                 (HttpHeaders{{"Origin", "https://zv.example"}, {"Referer", "https://zv.example/live"}}));
        AppConfig::setSiteUrl(QStringLiteral("http://127.0.0.1:9000/"));
        QCOMPARE(SiteRequest::origin(), QByteArray("http://127.0.0.1:9000"));
        QCOMPARE(SiteRequest::referer(QStringLiteral("/login")), QByteArray("http://127.0.0.1:9000/login"));
    }

    void replyObjects_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("asText");
        QTest::addColumn<bool>("isObject");
        QTest::addColumn<QJsonObject>("expected");
        const QJsonObject a = object(R"({"a": 1, "b": {"c": "d"}})");
        QTest::newRow("object") << QByteArray(R"({"a": 1, "b": {"c": "d"}})") << false << true << a;
        // An object that arrives as text is parsed after all, blanks around it included, and
        // counts the same as a decoded one.
        QTest::newRow("object sent as text") << QByteArray(R"( {"a": 1, "b": {"c": "d"}} )") << true << true << a;
        // An empty object is still an object. Its expected value equals that of the refused rows
        // below, so only the isObject column tells them apart.
        QTest::newRow("empty object") << QByteArray("{}") << false << true << QJsonObject();
        // A list is not searched for an object, even when it holds exactly one.
        QTest::newRow("list") << QByteArray(R"([{"a": 1}])") << false << false << QJsonObject();
        QTest::newRow("list sent as text") << QByteArray("[1, 2]") << true << false << QJsonObject();
        QTest::newRow("number") << QByteArray("7") << false << false << QJsonObject();
        QTest::newRow("boolean") << QByteArray("true") << false << false << QJsonObject();
        QTest::newRow("empty") << QByteArray() << false << false << QJsonObject();
        QTest::newRow("not JSON") << QByteArray("<html>Service Unavailable</html>") << true << false << QJsonObject();
        QTest::newRow("JSON cut short") << QByteArray(R"({"success": tr)") << true << false << QJsonObject();
    }

    void replyObjects()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, asText);
        QFETCH(bool, isObject);
        QFETCH(QJsonObject, expected);
        ApiReply reply;
        // The status is the same for each row, so the differences between the results come from
        // the body alone.
        reply.status = 200;
        reply.body = bodyOf(body, asText);
        const std::optional<QJsonObject> got = ReplyReader::object(reply);
        QCOMPARE(got.has_value(), isObject);
        if (got)
            QCOMPARE(*got, expected);
        // map() gives an empty object where object() gives nothing. A caller that has to tell "{}"
        // from an unreadable body needs object().
        QCOMPARE(ReplyReader::map(reply), expected);
    }

    void successAndRefusal_data()
    {
        QTest::addColumn<QByteArray>("body");
        // Two columns are needed because there is a third outcome: a reply can be neither a
        // success nor a refusal.
        QTest::addColumn<bool>("success");
        QTest::addColumn<bool>("refused");
        QTest::newRow("true") << QByteArray(R"({"success": true})") << true << false;
        QTest::newRow("false") << QByteArray(R"({"success": false})") << false << true;
        // Only a JSON boolean counts. The text "true" and the numbers 1 and 0 are not converted,
        // so they give false for both questions.
        QTest::newRow("text true") << QByteArray(R"({"success": "true"})") << false << false;
        QTest::newRow("one") << QByteArray(R"({"success": 1})") << false << false;
        QTest::newRow("zero") << QByteArray(R"({"success": 0})") << false << false;
        QTest::newRow("null") << QByteArray(R"({"success": null})") << false << false;
        // A reply that says nothing about success must not be read as a refusal, so !success()
        // cannot stand in for refused().
        QTest::newRow("missing") << QByteArray(R"({"user": {}})") << false << false;
    }

    void successAndRefusal()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, success);
        QFETCH(bool, refused);
        QCOMPARE(ReplyReader::success(object(body)), success);
        QCOMPARE(ReplyReader::refused(object(body)), refused);
    }

    void errorTexts_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected");
        QTest::newRow("text") << QByteArray(R"({"error": "Wrong password"})") << QStringLiteral("Wrong password");
        QTest::newRow("persian") << QByteArray(R"({"error": "رمز اشتباه است"})") << QStringLiteral("رمز اشتباه است");
        // A number is turned into its text, so the reader still gets something to show instead of
        // the fallback.
        QTest::newRow("number") << QByteArray(R"({"error": 42})") << QStringLiteral("42");
        QTest::newRow("missing") << QByteArray(R"({"success": false})") << QStringLiteral("fallback");
        QTest::newRow("null") << QByteArray(R"({"error": null})") << QStringLiteral("fallback");
        QTest::newRow("empty") << QByteArray(R"({"error": ""})") << QStringLiteral("fallback");
        // Blanks alone count as no text, just like an empty string, a null or a missing field.
        QTest::newRow("blank") << QByteArray(R"({"error": "  "})") << QStringLiteral("fallback");
    }

    void errorTexts()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        QCOMPARE(ReplyReader::error(object(body), QStringLiteral("fallback")), expected);
    }
};

// The guiless main runs on QCoreApplication, so no display is needed. The private slots are found
// through the meta-object code in the .moc file, which has to be included because the class is
// declared in a source file.
QTEST_GUILESS_MAIN(TestRequestLayer)
#include "tst_requestlayer.moc"
