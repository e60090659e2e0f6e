/*
 * Checks which sentence a user sees for a failure, and how failures of different origin become a
 * ZvError first. The table-driven test feeds ready-made errors to zvFriendlyNetworkError in both
 * languages and compares the result with a text of the S table or with the error's own words. The
 * later tests cover the ways in: caught exceptions, an exception pointer read against the current
 * language, and values coming from QML. Together the rows fix an order of rules: the kind decides
 * where it can, then offline markers in the text, then the length of the text, with a general
 * sentence as the last resort.
 */
#include "shell/ui/zelvaneapp.h"
#include "core/net/apiexception.h"
#include "core/json/jsonreader.h"
#include "core/net/networkerror.h"
#include "core/text/s.h"
#include "core/settings/localestate.h"
#include "support/testenv.h"
#include "core/errors/zverror.h"
#include "design/views/zverrors.h"
#include "design/views/zvfriendlynetworkerror.h"

#include <QJSEngine>
#include <QTest>

using Kind = ZvError::Kind;

namespace {

// A row expects either one of the table's texts or a text shown as it is.
struct Expected
{
    // When set, this wins and asIs is ignored; when empty, asIs is the expected text in both
    // languages.
    std::optional<S::Text> table;
    QString asIs;
};

Expected tableText(S::Text id) { return {id, {}}; }
Expected shownAsIs(const QString &text) { return {std::nullopt, text}; }

// The language matters only for table texts. A text shown as it is must come out the same for both
// values of persian.
QString expectedIn(const Expected &expected, bool persian)
{
    return expected.table ? S::text(*expected.table, persian) : expected.asIs;
}

// A text without any of the offline markers, of exactly `length` characters.
QString plainText(int length)
{
    // Whole sentences of 33 characters are added until the length is reached, then the surplus is
    // cut: for 127, four copies give 132 and left() drops the last 5.
    QString text;
    while (text.size() < length)
        text += QStringLiteral("Quota exceeded for this channel. ");
    return text.left(length);
}

} // namespace

// Lets the type travel through addColumn and QFETCH as a QVariant. It specialises a Qt template,
// so it has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Expected)

class TestFriendlyError : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void friendlyText_data()
    {
        QTest::addColumn<ZvError>("error");
        QTest::addColumn<Expected>("expected");

        // The client's errors, by kind.
        QTest::newRow("connect time-out") << ZvError::network(Kind::ConnectTimeout, QStringLiteral("request timed out"))
                                          << tableText(S::Text::connectionTimeout);
        // The kind goes before the text: the same words "timed out" in an api message or a
        // NetworkOther error lead to the offline sentence instead.
        QTest::newRow("receive time-out") << ZvError::network(Kind::ReceiveTimeout, QStringLiteral("request timed out"))
                                          << tableText(S::Text::connectionTimeout);
        QTest::newRow("bad response 503") << ZvError::network(Kind::BadResponse, QStringLiteral("server error 503"), 503)
                                          << tableText(S::Text::serverUnavailable);
        QTest::newRow("bad response 500") << ZvError::network(Kind::BadResponse, QString(), 500)
                                          << tableText(S::Text::serverUnavailable);
        // A status alone does not mean the server is down: 500 and 503 do, while 404 and a missing
        // status fall to the general sentence.
        QTest::newRow("bad response 404") << ZvError::network(Kind::BadResponse, QStringLiteral("not found"), 404)
                                          << tableText(S::Text::somethingWentWrong);
        QTest::newRow("bad response, no status")
            << ZvError::network(Kind::BadResponse, QStringLiteral("reply without a status"))
            << tableText(S::Text::somethingWentWrong);
        QTest::newRow("cancelled") << ZvError::network(Kind::Cancelled, QStringLiteral("request cancelled"))
                                   << tableText(S::Text::requestCancelled);
        // Here the kind is enough; followsTheLanguageOfTheTable gets the same sentence from an
        // empty message.
        QTest::newRow("connection error") << ZvError::network(Kind::ConnectionError, QStringLiteral("Host not found"))
                                          << tableText(S::Text::noInternet);
        // This kind says nothing by itself, so the message is searched for offline markers.
        QTest::newRow("other, host lookup")
            << ZvError::network(Kind::NetworkOther, QStringLiteral("Failed host lookup: 'zelvane.example'"))
            << tableText(S::Text::noInternet);
        QTest::newRow("certificate, unreachable")
            << ZvError::network(Kind::BadCertificate, QStringLiteral("Network is unreachable"))
            << tableText(S::Text::noInternet);
        // Past the kinds, the client's own text never shows, even when short.
        QTest::newRow("other, plain message")
            << ZvError::network(Kind::NetworkOther, QStringLiteral("not an http or https address"))
            << tableText(S::Text::somethingWentWrong);
        QTest::newRow("certificate, plain message")
            << ZvError::network(Kind::BadCertificate, QStringLiteral("SSL handshake failed"))
            << tableText(S::Text::somethingWentWrong);
        QTest::newRow("other, marker of the text rules")
            << ZvError::network(Kind::NetworkOther, QStringLiteral("Operation timed out"))
            << tableText(S::Text::noInternet);
        // A socket error counts as offline whatever its message, so this one deliberately holds no
        // marker.
        QTest::newRow("platform socket") << ZvError::socket(QStringLiteral("whatever it says"))
                                         << tableText(S::Text::noInternet);

        // The service's refusals show their message.
        QTest::newRow("api message") << ZvError::api(QStringLiteral("Could not obtain security token"))
                                     << shownAsIs(QStringLiteral("Could not obtain security token"));
        // The status does not change the outcome: a refusal with 422 still shows its own message.
        QTest::newRow("api message with status") << ZvError::api(QStringLiteral("Wrong code"), 422)
                                                 << shownAsIs(QStringLiteral("Wrong code"));
        // 127 characters plus the 14 of the prefix: too long for the user.
        QTest::newRow("api message, text form 141") << ZvError::api(plainText(127))
                                                    << tableText(S::Text::somethingWentWrong);
        // 126 characters plus the 14 of the prefix make exactly 140, which is still allowed. The
        // length is measured with the prefix, but the shown text goes without it.
        QTest::newRow("api message, text form 140") << ZvError::api(plainText(126)) << shownAsIs(plainText(126));
        // The markers are looked for before the message is shown, even when the service itself
        // sent it.
        QTest::newRow("api message naming a time-out") << ZvError::api(QStringLiteral("Upstream timed out"))
                                                       << tableText(S::Text::noInternet);

        // Anything else, by its text form.
        QTest::newRow("141 characters") << ZvError::text(plainText(141)) << tableText(S::Text::somethingWentWrong);
        // Plain text carries no prefix, so here the whole 140 is available to the text itself.
        QTest::newRow("140 characters") << ZvError::text(plainText(140)) << shownAsIs(plainText(140));
        QTest::newRow("connection reset") << ZvError::text(QStringLiteral("Connection reset by peer"))
                                          << tableText(S::Text::noInternet);
        // The marker differs from this text only by case, so a search that ignored case would turn
        // the row into the offline sentence.
        QTest::newRow("markers have exact case") << ZvError::text(QStringLiteral("connection refused"))
                                                 << shownAsIs(QStringLiteral("connection refused"));
        QTest::newRow("CERTIFICATE") << ZvError::text(QStringLiteral("CERTIFICATE_VERIFY_FAILED"))
                                     << tableText(S::Text::noInternet);
        // Only the first prefix is removed; the second is treated as part of the message and
        // stays.
        QTest::newRow("one prefix goes") << ZvError::text(QStringLiteral("ApiException: ApiException: x"))
                                         << shownAsIs(QStringLiteral("ApiException: x"));
        // The prefix is cut out wherever it stands, not only at the start, and the words around it
        // close up.
        QTest::newRow("prefix inside") << ZvError::text(QStringLiteral("Wrapped ApiException: gone"))
                                       << shownAsIs(QStringLiteral("Wrapped gone"));

        // Nothing to say still says something.
        QTest::newRow("no error") << ZvError() << tableText(S::Text::somethingWentWrong);
        QTest::newRow("empty text") << ZvError::text(QString()) << tableText(S::Text::somethingWentWrong);
        // With the prefix taken off nothing is left to show, so the general sentence takes over.
        QTest::newRow("api, empty message") << ZvError::api(QString()) << tableText(S::Text::somethingWentWrong);
    }

    void friendlyText()
    {
        QFETCH(ZvError, error);
        QFETCH(Expected, expected);
        QCOMPARE(zvFriendlyNetworkError(error, false), expectedIn(expected, false));
        QCOMPARE(zvFriendlyNetworkError(error, true), expectedIn(expected, true));
        // Guards the two comparisons above: if a table text were equal in both languages, they
        // could not tell whether the language argument was obeyed.
        if (expected.table)
            QVERIFY(S::text(*expected.table, true) != S::text(*expected.table, false));
    }

    void caughtExceptionsKeepTheirKind()
    {
        // Runs a callable that throws and converts what it threw. The conversion has to happen
        // inside the catch block, since outside it there is no current exception to read.
        const auto caught = [](auto thrower) {
            try {
                thrower();
            } catch (...) {
                return ZvError::fromCurrentException();
            }
            // Reached only when the callable returns without throwing.
            return ZvError();
        };

        const ZvError server = caught([] {
            throw NetworkError(NetworkError::Kind::BadResponse, QStringLiteral("server error 502"), 502);
        });
        QCOMPARE(server.kind(), Kind::BadResponse);
        // The status is optional, so a failure without a status stays distinct from one with
        // status 0.
        QCOMPARE(server.status(), std::optional<int>(502));
        QVERIFY(server.isNetwork());

        const ZvError refused = caught([] { throw ApiException(QStringLiteral("Not allowed"), 403); });
        QCOMPARE(refused.kind(), Kind::Api);
        QCOMPARE(refused.message(), QStringLiteral("Not allowed"));
        // The text form adds the prefix that message() lacks, and the length rule in
        // friendlyText_data counts this longer form.
        QCOMPARE(refused.textForm(), QStringLiteral("ApiException: Not allowed"));
        QCOMPARE(refused.status(), std::optional<int>(403));

        const ZvError wrongShape = caught([] { throw JsonReader::TypeError(QStringLiteral("viewers"), "a number"); });
        QCOMPARE(wrongShape.kind(), Kind::Other);
        // Compared with what() of an equal exception, so the wording of JsonReader can change
        // without touching this test.
        QCOMPARE(wrongShape.textForm(), QString::fromUtf8(JsonReader::TypeError(QStringLiteral("viewers"), "a number").what()));

        // A bare QString is not a std::exception, yet its text must survive the catch, otherwise
        // the offline marker in it would be lost.
        const ZvError thrownText = caught([] { throw QStringLiteral("Failed host lookup"); });
        QCOMPARE(thrownText.kind(), Kind::Other);
        QCOMPARE(zvFriendlyNetworkError(thrownText, false), S::text(S::Text::noInternet, false));

        // A thrown int offers no text to show, so it ends in the general sentence.
        const ZvError thrownNumber = caught([] { throw 42; });
        QCOMPARE(thrownNumber.kind(), Kind::Other);
        QCOMPARE(zvFriendlyNetworkError(thrownNumber, false), S::text(S::Text::somethingWentWrong, false));

        QVERIFY(ZvError::fromException(std::exception_ptr()).isNull());
    }

    void followsTheLanguageOfTheTable()
    {
        TestEnv env;
        ZelvaneApp root(nullptr);
        auto *locale = new LocaleState(nullptr);
        root.provide(locale);
        // Holding the failure as an exception pointer lets the same one be passed twice without
        // throwing again.
        const auto failure = std::make_exception_ptr(NetworkError(NetworkError::Kind::ConnectionError, QString()));

        // Fetched after the app and its locale state are in place, because the pointer is
        // dereferenced at once.
        S &s = *S::instance();
        locale->setPersianNow(false);
        QCOMPARE(zvFriendlyNetworkError(failure, s), S::text(S::Text::noInternet, false));
        locale->setPersianNow(true);
        // Same failure and same table object as before; only the locale has changed, so the
        // language must be read at the time of the call.
        QCOMPARE(zvFriendlyNetworkError(failure, s), S::text(S::Text::noInternet, true));
        // Without a language argument the current one applies, which is still Persian here.
        QCOMPARE(ZvErrors::friendly(QJSValue(QStringLiteral("Connection reset by peer"))),
                 S::text(S::Text::noInternet, true));
    }

    void qmlValuesBecomeErrors()
    {
        QJSEngine engine;
        const ZvError kept = ZvError::network(Kind::BadResponse, QString(), 503);
        // An error that passes through a script value keeps its kind and status instead of being
        // flattened to text.
        QCOMPARE(ZvErrors::from(engine.toScriptValue(kept)), kept);
        // An Error thrown in QML prints as "Error: " and its message.
        const QJSValue thrown = engine.evaluate(QStringLiteral("new Error('Network is unreachable')"));
        // The marker is found behind the "Error: " that QML puts in front, so the prefix does not
        // hide it.
        QCOMPARE(ZvErrors::friendly(thrown, false), S::text(S::Text::noInternet, false));
        QCOMPARE(ZvErrors::friendly(QJSValue(QStringLiteral("Quota exceeded")), false), QStringLiteral("Quota exceeded"));
        QVERIFY(ZvErrors::from(QJSValue(QJSValue::UndefinedValue)).isNull());
        QCOMPARE(ZvErrors::network(QStringLiteral("badResponse"), QString(), 404).kind(), Kind::BadResponse);
        // An unknown kind name is not refused; it becomes NetworkOther, whose message is then
        // judged by its markers.
        QCOMPARE(ZvErrors::network(QStringLiteral("nonsense")).kind(), Kind::NetworkOther);
    }
};

QTEST_GUILESS_MAIN(TestFriendlyError)
#include "tst_friendlyerror.moc"
