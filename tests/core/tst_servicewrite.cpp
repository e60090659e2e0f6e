/*
 * Sends writes through ServiceWrite::send to a scripted site and checks what arrived there: the
 * token in header and body, the number of posts, and the reply or exception the caller gets. A
 * counting token source stands in for the real one and names each token after the call that
 * produced it, so a post's token shows where it came from. The rule for tokens and repeats is a
 * table of rows run by one test body. The other tests check the encoded bytes of a body directly,
 * the mobile road, and the size limit on replies. Fixture and token source are made anew for each
 * row, so counts start at one.
 */
#include "core/net/apiclient.h"
#include "core/net/apiexception.h"
#include "core/net/networkerror.h"
#include "core/net/servicewrite.h"
#include "core/net/tokensource.h"
#include "support/servicefixture.h"
#include "support/testenv.h"
#include "support/testjson.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QTest>

namespace {

// Tokens by the kind of call that gave them: "held-1", "fresh-1", "fresh-2", "site-1", ...
class CountingTokens : public TokenSource
{
public:
    // Holds the kind of each request in order, failed and empty ones included, because answer()
    // records before it decides the outcome.
    QStringList calls;
    // Makes a "held" request come back empty, as if no token had been obtained yet; "fresh" and
    // "site" requests are not affected.
    bool holdsNone = false;
    QString failing; // the kind of call that fails ("fresh" or "site"), if any

    // The flag is the only thing that tells the two kinds apart: true is recorded as "fresh",
    // false as "held".
    QCoro::Task<QString> bootstrapCsrf(bool forceRefresh) override
    {
        co_return answer(forceRefresh ? QStringLiteral("fresh") : QStringLiteral("held"));
    }
    QCoro::Task<QString> refreshCsrfFromSite() override { co_return answer(QStringLiteral("site")); }

private:
    // Both overrides end here. A throw leaves through the coroutine that called it, so whoever
    // awaits the token gets the ApiException.
    QString answer(const QString &kind)
    {
        // Recording comes first for two reasons: a failing request still shows up in `calls`, and
        // the count below already includes this one, so numbering starts at 1.
        calls << kind;
        if (kind == failing)
            throw ApiException(QStringLiteral("Could not obtain security token"));
        if (kind == QLatin1String("held") && holdsNone)
            return {};
        // The number counts requests of this kind only: the sequence held, site, site gives
        // "held-1", "site-1", "site-2".
        return kind + QLatin1Char('-') + QString::number(calls.count(kind));
    }
};

ScriptedReply taken() { return ScriptedReply::json({{"success", true}}); }

// The status defaults to 200 because a refusal can arrive as a successful HTTP reply with
// `success` false; rows that need a 403 or 429 pass it.
ScriptedReply refused(const QString &error, int status = 200)
{
    return ScriptedReply::json({{"success", false}, {"error", error}}, status);
}

const QString writePath = QStringLiteral("/api/w.php");

} // namespace

class TestServiceWrite : public QObject
{
    Q_OBJECT

    std::unique_ptr<ServiceFixture> m_fx;
    // Shared with the write being sent, and kept here so that a test can set `holdsNone` or
    // `failing` beforehand and read `calls` afterwards.
    std::shared_ptr<CountingTokens> m_tokens;

    // `replies` answer the posts in turn, the last one every post after it.
    void answerWith(const QList<ScriptedReply> &replies)
    {
        // The counter lives on the heap because the handler outlives this function and must keep
        // its place between posts. The index is capped at the last reply: with two replies the
        // posts get 0, 1, 1 and so on. The list must not be empty, or the index would be -1.
        auto next = std::make_shared<int>(0);
        m_fx->site().on("POST", writePath, [replies, next](const RecordedRequest &) {
            return replies.at(qMin((*next)++, int(replies.size()) - 1));
        });
    }

    // Builds the write that most tests here send. The defaults are an empty JSON body and no
    // repeat, so a test names only what it is about.
    QCoro::Task<ApiReply> write(ServiceWrite::Token token, WriteBody body = WriteBody::json(),
                                ServiceWrite::Repeat repeat = ServiceWrite::Repeat::Never)
    {
        ServiceWrite w;
        w.path = writePath;
        w.action = QStringLiteral("act");
        // The stale X-CSRF-Token is put in on purpose: theRule() expects exactly one such header,
        // carrying the token source's value, so the caller's own must be replaced and not joined
        // by a second.
        w.headers = {{"Origin", "https://zv.example"}, {"X-CSRF-Token", "left over"}};
        w.body = std::move(body);
        w.token = token;
        w.repeat = repeat;
        return ServiceWrite::send(&m_fx->client(), m_tokens, std::move(w));
    }

private Q_SLOTS:
    // Qt Test runs this before each data row as well as before each plain test, which is why every
    // row can expect its first token to end in "-1" and its post count to start from zero.
    void init()
    {
        m_fx = std::make_unique<ServiceFixture>();
        m_tokens = std::make_shared<CountingTokens>();
    }
    void cleanup()
    {
        m_tokens.reset();
        m_fx.reset();
    }

    // The whole rule: which token goes out, when a write is tried again (only on the refusal shape it
    // names) and with which token.
    void theRule_data()
    {
        using T = ServiceWrite::Token;
        using R = ServiceWrite::Repeat;
        QTest::addColumn<int>("use");
        QTest::addColumn<int>("repeat");
        QTest::addColumn<bool>("holdsNone");
        QTest::addColumn<QString>("failing");
        QTest::addColumn<QList<ScriptedReply>>("replies");
        QTest::addColumn<QStringList>("sent"); // the token of each post, in order
        QTest::addColumn<QStringList>("calls"); // the token source's calls, in order
        QTest::addColumn<QString>("raised"); // "" when the last reply is the answer

        // Enum values travel through the table as int, so they need no metatype of their own;
        // theRule() casts them back.
        const int fresh = int(T::Fresh), held = int(T::Held), site = int(T::Site);
        const int never = int(R::Never), refresh = int(R::CsrfRefresh), forbiddenToken = int(R::ForbiddenNamingToken),
                  forbidden = int(R::Forbidden), namesToken = int(R::ErrorNamingToken),
                  namesSecurity = int(R::ErrorNamingTokenOrSecurity);
        const QList<ScriptedReply> ok{taken()};
        const QStringList none;
        // `sent` and `calls` are separate columns because they can differ: a request for a token
        // may fail or come back empty, and then no post carries it.
        const QStringList once{"fresh-1"}, onceCall{"fresh"}, twice{"fresh-1", "fresh-2"}, twiceCalls{"fresh", "fresh"};
        // The one reply here that fits the CsrfRefresh shape: the flag together with a 403. Rows
        // below take away one or the other to show that both are needed.
        const ScriptedReply csrfRefresh = ScriptedReply::json({{"success", false}, {"csrf_refresh", true}}, 403);

        // A second reply of taken() in the rows that follow is bait: a wrong repeat would succeed,
        // and would show as one post too many.
        QTest::newRow("taken at once") << fresh << never << false << "" << ok << once << onceCall << "";
        // A write that names no refusal shape (every money write) goes once, whatever the reply says.
        QTest::newRow("never: the token blamed in words")
            << fresh << never << false << "" << QList{refused("Invalid CSRF Token"), taken()} << once << onceCall << "";
        QTest::newRow("never: a security hold") << fresh << never << false << "" << QList{refused("Security hold", 403), taken()}
                                                << once << onceCall << "";
        QTest::newRow("never: the service asks for a new token")
            << held << never << false << "" << QList{csrfRefresh, taken()} << QStringList{"held-1"} << QStringList{"held"} << "";
        QTest::newRow("never: 419") << fresh << never << false << "" << QList{ScriptedReply::text("", 419), taken()} << once
                                    << onceCall << "";

        QTest::newRow("token, csrf or security: the token in words, once more")
            << fresh << namesSecurity << false << "" << QList{refused("Invalid CSRF Token"), taken()} << twice << twiceCalls << "";
        // Shows that the words are matched without regard to case and that a 403 does not rule the
        // match out. The wider shape accepts "security" alone, which the plain token shape further
        // down refuses.
        QTest::newRow("token, csrf or security: in capitals, under a 403")
            << fresh << namesSecurity << false << "" << QList{refused("SECURITY CHECK FAILED", 403), taken()} << twice
            << twiceCalls << "";
        // Both replies fit the shape, so only the limit of one repeat stops the sending. A third
        // post would be answered by the last reply again and make the count 3 instead of 2.
        QTest::newRow("token, csrf or security: blamed again, no third try")
            << fresh << namesSecurity << false << "" << QList{refused("csrf mismatch"), refused("Token expired")} << twice
            << twiceCalls << "";
        QTest::newRow("token, csrf or security: another refusal, not again")
            << fresh << namesSecurity << false << "" << QList{refused("Phone already used")} << once << onceCall << "";
        QTest::newRow("token, csrf or security: taken whatever its error says")
            << fresh << namesSecurity << false << "" << QList{ScriptedReply::json({{"success", true}, {"error", "token renewed"}})}
            << once << onceCall << "";
        // The text contains "security", but there is no JSON `error` field to find it in, so the
        // page counts as the final answer.
        QTest::newRow("token, csrf or security: a page that is no JSON")
            << fresh << namesSecurity << false << "" << QList{ScriptedReply::text("<html>security check</html>", 403, "text/html")}
            << once << onceCall << "";

        QTest::newRow("token: named in words") << fresh << namesToken << false << "" << QList{refused("token expired"), taken()}
                                               << twice << twiceCalls << "";
        QTest::newRow("token: security alone is not it")
            << fresh << namesToken << false << "" << QList{refused("Security hold", 403)} << once << onceCall << "";

        QTest::newRow("403 naming the token") << fresh << forbiddenToken << false << ""
                                              << QList{refused("Invalid token", 403), taken()} << twice << twiceCalls << "";
        QTest::newRow("403 naming the token: a 200 naming it is not")
            << fresh << forbiddenToken << false << "" << QList{refused("Invalid token")} << once << onceCall << "";
        QTest::newRow("403 naming the token: a 403 for something else is not")
            << fresh << forbiddenToken << false << "" << QList{refused("Security hold", 403)} << once << onceCall << "";

        // The second token comes from refreshCsrfFromSite(), not from another bootstrap, so the
        // calls read "held", "site" and the repeat carries "site-1".
        QTest::newRow("csrf_refresh: once more with the site's")
            << held << refresh << false << "" << QList{csrfRefresh, taken()} << QStringList{"held-1", "site-1"}
            << QStringList{"held", "site"} << "";
        QTest::newRow("csrf_refresh: a 403 without it is not")
            << held << refresh << false << "" << QList{refused("stale token", 403)} << QStringList{"held-1"} << QStringList{"held"}
            << "";
        QTest::newRow("csrf_refresh: not under a 200")
            << held << refresh << false << "" << QList{ScriptedReply::json({{"success", false}, {"csrf_refresh", true}})}
            << QStringList{"held-1"} << QStringList{"held"} << "";

        QTest::newRow("any 403: the site's token again")
            << site << forbidden << false << "" << QList{refused("first", 403), taken()} << QStringList{"site-1", "site-2"}
            << QStringList{"site", "site"} << "";
        // The only reply is used for both posts, so the repeat is refused as well and that second
        // 403 is what the caller gets.
        QTest::newRow("any 403: once only") << site << forbidden << false << "" << QList{ScriptedReply::json({}, 403)}
                                            << QStringList{"site-1", "site-2"} << QStringList{"site", "site"} << "";
        QTest::newRow("any 403: another refusal, not again")
            << site << forbidden << false << "" << QList{refused("Slow down", 429)} << QStringList{"site-1"} << QStringList{"site"}
            << "";

        QTest::newRow("held: no request before the write")
            << held << never << false << "" << ok << QStringList{"held-1"} << QStringList{"held"} << "";
        // The empty answer to "held" leads to a second request with a forced refresh. Both are
        // recorded, but only "fresh-1" is ever posted.
        QTest::newRow("held: none held, a fresh one")
            << held << never << true << "" << ok << QStringList{"fresh-1"} << QStringList{"held", "fresh"} << "";
        QTest::newRow("no token: nothing sent")
            << fresh << never << false << "fresh" << ok << none << QStringList{"fresh"} << "Could not obtain security token";
        // The first post has gone out and been refused by the time the new token fails. The caller
        // gets the token error as an exception, not the 403 reply.
        QTest::newRow("no new token: raised after the first post")
            << held << refresh << false << "site" << QList{csrfRefresh} << QStringList{"held-1"} << QStringList{"held", "site"}
            << "Could not obtain security token";
    }

    // Runs one row: sets up the token source and replies, sends a single write, then compares the
    // error, the token requests and each recorded post. A reply is checked only if one came back,
    // since a row that raises has none.
    void theRule()
    {
        QFETCH(int, use);
        QFETCH(int, repeat);
        QFETCH(bool, holdsNone);
        QFETCH(QString, failing);
        QFETCH(QList<ScriptedReply>, replies);
        QFETCH(QStringList, sent);
        QFETCH(QStringList, calls);
        QFETCH(QString, raised);
        m_tokens->holdsNone = holdsNone;
        m_tokens->failing = failing;
        answerWith(replies);

        std::optional<ApiReply> reply;
        QString error;
        try {
            // The body has a single field and no addToken(), so the encoder has to place the token
            // fields itself, after "a".
            reply = runSync(write(ServiceWrite::Token(use), WriteBody::json().add(QStringLiteral("a"), 1),
                                  ServiceWrite::Repeat(repeat)));
        } catch (const ApiException &e) {
            error = e.error();
        }
        QCOMPARE(error, raised);
        QCOMPARE(m_tokens->calls, calls);
        const QList<RecordedRequest> posts = m_fx->site().requestsTo(writePath);
        // Must come before the loop: QCOMPARE leaves the function on a mismatch, so `sent.at(i)`
        // below stays in range.
        QCOMPARE(posts.size(), sent.size());
        for (int i = 0; i < posts.size(); ++i) {
            const RecordedRequest &post = posts.at(i);
            QCOMPARE(post.method, QByteArray("POST"));
            QCOMPARE(post.rawQuery, QStringLiteral("action=act"));
            QCOMPARE(post.headerCount("X-CSRF-Token"), 1);
            QCOMPARE(post.header("X-CSRF-Token"), sent.at(i).toUtf8());
            QCOMPARE(post.header("Origin"), QByteArray("https://zv.example"));
            const QByteArray token = sent.at(i).toUtf8();
            // Header and both body fields must carry the same token on every post. For a repeat
            // this means the body is encoded again: after "fresh-1" is refused, the second post
            // holds "fresh-2" in all three places.
            QCOMPARE(post.body, "{\"a\":1,\"csrf_token\":\"" + token + "\",\"zelvane_csrf\":\"" + token + "\"}");
        }
        // The answer is the last reply as it came.
        if (reply)
            QCOMPARE(reply->status, replies.at(qMin(int(sent.size()), int(replies.size())) - 1).status);
    }

    // The client's status rule stands: a server error is raised, and no write is repeated for it,
    // whatever refusal shape it names.
    void serverErrorIsRaisedNotRepeated_data()
    {
        QTest::addColumn<int>("repeat");
        using R = ServiceWrite::Repeat;
        for (const R repeat : {R::Never, R::CsrfRefresh, R::ForbiddenNamingToken, R::Forbidden, R::ErrorNamingToken,
                               R::ErrorNamingTokenOrSecurity})
            QTest::addRow("shape %d", int(repeat)) << int(repeat);
    }

    void serverErrorIsRaisedNotRepeated()
    {
        QFETCH(int, repeat);
        // The error names the token and the refresh flag is set, which under a 200 or 403 would be
        // enough for some of the shapes. Only the 503 keeps the write from being repeated.
        answerWith({ScriptedReply::json({{"success", false}, {"error", "token store down"}, {"csrf_refresh", true}}, 503)});
        QVERIFY_THROWS_EXCEPTION(NetworkError, runSync(write(ServiceWrite::Token::Fresh, WriteBody::json(), ServiceWrite::Repeat(repeat))));
        QCOMPARE(m_fx->site().requestsTo(writePath).size(), 1);
    }

    // Each encoding with the token's two fields in it. "B" stands for a multipart body's boundary.
    void bodies_data()
    {
        QTest::addColumn<int>("kind"); // 0 JSON, 1 form, 2 multipart
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("contentType");

        // "z" comes before "a" because fields keep the order in which they were added; a
        // QJsonObject would have sorted them. A default QJsonValue is written as null.
        QTest::newRow("JSON in order, the token where it was put")
            << 0 << QByteArray("{\"z\":7,\"csrf_token\":\"tok\",\"zelvane_csrf\":\"tok\",\"a\":\"say \\\"hi\\\"\",\"n\":null}")
            << QByteArray("application/json");
        // "+" becomes %2B, a space %20 and "&" %26, so a value cannot be taken for a separator.
        // The body never calls addToken(), so the token fields go to the end.
        QTest::newRow("form, fully encoded, the token last")
            << 1 << QByteArray("q=a%2Bb%20c%26d&n=3&csrf_token=tok&zelvane_csrf=tok")
            << QByteArray("application/x-www-form-urlencoded");
        // Text parts carry their UTF-8 bytes unchanged and have no Content-Type of their own.
        // Quotes in the file name are escaped with a backslash, and the closing delimiter ends in
        // two more dashes.
        QTest::newRow("multipart, the token before the file")
            << 2
            << QByteArray("--B\r\nContent-Disposition: form-data; name=\"title\"\r\n\r\nمن\r\n"
                          "--B\r\nContent-Disposition: form-data; name=\"csrf_token\"\r\n\r\ntok\r\n"
                          "--B\r\nContent-Disposition: form-data; name=\"zelvane_csrf\"\r\n\r\ntok\r\n"
                          "--B\r\nContent-Disposition: form-data; name=\"media\"; filename=\"my \\\"photo\\\".png\"\r\n"
                          "Content-Type: image/png\r\n\r\nPNG\r\n--B--\r\n")
            << QByteArray("multipart/form-data; boundary=B");
    }

    // Calls encode() directly with a fixed token, so neither the network nor the token source
    // takes part and the bytes can be compared whole.
    void bodies()
    {
        QFETCH(int, kind);
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, contentType);
        WriteBody body = kind == 0 ? WriteBody::json() : kind == 1 ? WriteBody::form()
                                                                   : WriteBody::multipart();
        if (kind == 0) {
            body.add(QStringLiteral("z"), 7).addToken();
            body.add(QStringLiteral("a"), QStringLiteral("say \"hi\"")).add(QStringLiteral("n"), QJsonValue());
        } else if (kind == 1) {
            body.add(QStringLiteral("q"), QStringLiteral("a+b c&d")).add(QStringLiteral("n"), 3);
        } else {
            // A line break in a file name would end the part's header: it is left out.
            body.add(QStringLiteral("title"), QStringLiteral("من")).addToken();
            body.addFile(QStringLiteral("media"), QStringLiteral("my \"photo\".png\r\n"), "image/png", "PNG");
        }
        WriteBody::Encoded encoded = body.encode(QStringLiteral("tok"));
        if (kind == 2) {
            // Takes everything after the "=", which relies on the boundary being the last
            // parameter and unquoted. Replacing it with "B" in both places lets the expected bytes
            // be fixed, and also proves that header and body use the same boundary.
            const QByteArray boundary = encoded.contentType.mid(encoded.contentType.indexOf('=') + 1);
            QVERIFY(boundary.startsWith("----zelvane"));
            encoded.bytes.replace(boundary, "B");
            encoded.contentType.replace(boundary, "B");
        }
        QCOMPARE(encoded.contentType, contentType);
        QCOMPARE(encoded.bytes, bytes);
    }

    // A token of the caller's own never goes out beside the real one.
    void callersTokenFieldsGiveWay()
    {
        const QJsonObject fields{{"bio", "hi"}, {"csrf_token", "mine"}, {"zelvane_csrf", "mine"}};
        // Each token field must appear once, with the real value, while the other field stays as
        // given.
        QCOMPARE(WriteBody::json(fields).encode(QStringLiteral("tok")).bytes,
                 QByteArray(R"({"bio":"hi","csrf_token":"tok","zelvane_csrf":"tok"})"));
    }

    void mobileWrite()
    {
        m_fx->mobile(QStringLiteral("publish"), taken());
        // No token, repeat or header is set here, so the checks below cover what mobile() supplies
        // by itself: a fresh token and the site's address as both Origin and Referer.
        ServiceWrite w = ServiceWrite::mobile(QStringLiteral("publish"), WriteBody::json().add(QStringLiteral("v"), true));
        const ApiReply reply = runSync(ServiceWrite::send(&m_fx->client(), m_tokens, std::move(w)));
        QCOMPARE(reply.status, 200);
        const RecordedRequest sent = m_fx->mobileCalls(QStringLiteral("publish")).first();
        QCOMPARE(sent.header("Origin"), m_fx->siteUrl().toUtf8());
        QCOMPARE(sent.header("Referer"), m_fx->siteUrl().toUtf8());
        QCOMPARE(sent.header("X-CSRF-Token"), QByteArray("fresh-1"));
        QCOMPARE(sent.header("Content-Type"), QByteArray("application/json"));
        // Compared as parsed JSON, so field order does not count here; bodies() covers that.
        QCOMPARE(sent.json(), testJson("{'v': true, 'csrf_token': 'fresh-1', 'zelvane_csrf': 'fresh-1'}"));
    }

    // Each kind of road reads up to its own bound: a write's answer is one small object, a list has
    // room for many pages.
    void boundsByRoadKind_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<qint64>("bound");
        const qint64 small = ApiRequest::maxReplyBytesFor(ReplyKind::Small);
        QTest::newRow("a write") << "write" << small;
        QTest::newRow("a mobile post") << "post" << small;
        QTest::newRow("a mobile read") << "read" << ApiRequest::maxReplyBytesFor(ReplyKind::List);
        // The chat bound has no row of its own; these two checks only fix its place, strictly
        // between the small and the list bound.
        QVERIFY(small < ApiRequest::maxReplyBytesFor(ReplyKind::Chat));
        QVERIFY(ApiRequest::maxReplyBytesFor(ReplyKind::Chat) < ApiRequest::maxReplyBytesFor(ReplyKind::List));
    }
    void boundsByRoadKind()
    {
        QFETCH(QString, road);
        QFETCH(qint64, bound);
        // Picks the road by name and waits for its reply. The exception for an oversized reply
        // passes through to the caller, which the loop below depends on.
        const auto send = [&]() -> ApiReply {
            if (road == QLatin1String("write")) {
                ServiceWrite w = ServiceWrite::mobile(QStringLiteral("act"), WriteBody::json());
                return runSync(ServiceWrite::send(&m_fx->client(), m_tokens, std::move(w)));
            }
            if (road == QLatin1String("post"))
                return runSync(m_fx->client().mobilePost(QStringLiteral("act"), {}));
            return runSync(m_fx->client().mobileGet(QStringLiteral("act")));
        };
        const QByteArray head = "{\"success\": true, \"pad\": \"";
        const QByteArray tail = "\"}";
        // Tests both sides of the edge: a reply of exactly `bound` bytes must be read whole, and
        // one byte more must be refused.
        for (const qint64 size : {bound, bound + 1}) {
            // Head and tail take 26 and 2 bytes, so a reply of N bytes has N - 28 letters of
            // padding. It stays valid JSON at either size, leaving the length as the only
            // difference.
            const QByteArray body = head + QByteArray(size - head.size() - tail.size(), 'x') + tail;
            m_fx->mobile(QStringLiteral("act"), ScriptedReply::text(body, 200, "application/json"));
            if (size <= bound) {
                QCOMPARE(send().bytes.size(), size);
                continue;
            }
            try {
                send();
                // Reached only if the oversized reply was returned as if it were fine.
                QFAIL("a reply past its road's bound was read");
            } catch (const NetworkError &error) {
                QCOMPARE(error.kind(), NetworkError::Kind::BadResponse);
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestServiceWrite)
#include "tst_servicewrite.moc"
