/*
 * Checks the logging rules of the program: which categories speak by default, how a failure of
 * some thrown type becomes a line of text, which secrets are masked, and when swallowed failures
 * and trace steps are written. The tables call failureText and scrubbed directly. The later tests
 * put a LogCapture in place, with or without a filter rule, and read back the lines that got
 * through, so they cover level, category and masking together.
 */
#include "core/diag/steptrace.h"
#include "core/diag/zvlog.h"
#include "core/net/apiexception.h"
#include "core/net/networkerror.h"
#include "support/logcapture.h"

#include <QLoggingCategory>
#include <QRegularExpression>
#include <QTest>
#include <stdexcept>

Q_DECLARE_METATYPE(std::exception_ptr)

namespace {

// Builds the exception_ptr without a throw and catch in the table. The stored type is E as deduced
// at the call, so a QString or an int can be stored as well as an exception class.
template<typename E>
std::exception_ptr thrown(E error)
{
    return std::make_exception_ptr(std::move(error));
}

} // namespace

class TestZvLog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyCategoryIsOursAndQuietByDefault()
    {
        using Category = const QLoggingCategory &(*)();
        // Kept by hand: a new category is checked only once its accessor is added here.
        const Category all[] = {lcApi, lcSocket, lcChat, lcPlayer, lcStorage, lcNotifications, lcLinks,
                                lcNavigation, lcSession, lcDiscovery, lcLive, lcAccount, lcCare, lcApp,
                                lcDesign, lcTrace};
        // Two accessors sharing a name would be switched together by one filter rule, so a
        // repeated name fails.
        QSet<QByteArray> names;
        for (const Category category : all) {
            const QByteArray name = category().categoryName();
            QVERIFY2(name.startsWith("zelvane."), name.constData());
            QVERIFY2(!names.contains(name), name.constData());
            names.insert(name);
            // These four checks fix the default levels: warnings and errors on, info and debug
            // off. A QT_LOGGING_RULES set in the environment can change the result.
            QVERIFY2(category().isWarningEnabled(), name.constData());
            QVERIFY2(category().isCriticalEnabled(), name.constData());
            QVERIFY2(!category().isInfoEnabled(), name.constData());
            QVERIFY2(!category().isDebugEnabled(), name.constData());
        }
        // Tracing hangs on the info level of its category, which the loop has just found to be
        // off.
        QVERIFY(!StepTrace::enabled());
    }

    void failureText_data()
    {
        QTest::addColumn<std::exception_ptr>("failure");
        QTest::addColumn<QString>("text");

        QTest::newRow("service refusal") << thrown(ApiException(QStringLiteral("Slow mode"), 429))
                                         << "ApiException: Slow mode";
        QTest::newRow("transport")
            << thrown(NetworkError(NetworkError::Kind::ConnectTimeout, QStringLiteral("request timed out")))
            << "NetworkError: connect time-out: request timed out";
        QTest::newRow("other exception") << thrown(std::runtime_error("disk full")) << "disk full";
        // A thrown QString is no std::exception, so its text has to be picked up by type rather
        // than through what().
        QTest::newRow("thrown text") << thrown(QStringLiteral("no camera")) << "no camera";
        QTest::newRow("no text") << thrown(42) << "unknown failure";
        // A null pointer is told apart from a failure without words. It may not be passed to
        // std::rethrow_exception, so it has to be recognised before any rethrow.
        QTest::newRow("none") << std::exception_ptr() << "no failure";
        // The failure text is masked as well, so a message quoting a token does not carry it into
        // the log.
        QTest::newRow("a secret in it")
            << thrown(ApiException(QStringLiteral("Stale csrf_token=tok-8f3a2, sign in again")))
            << "ApiException: Stale csrf_token=***, sign in again";
    }

    void failureText()
    {
        QFETCH(std::exception_ptr, failure);
        QFETCH(QString, text);
        QCOMPARE(ZvLog::failureText(failure), text);
    }

    void scrubbed_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("scrubbed");

        // The masked value ends at the next "&", which keeps x=1 readable.
        QTest::newRow("query") << "GET /api/w.php?action=send&csrf_token=abc123&x=1"
                               << "GET /api/w.php?action=send&csrf_token=***&x=1";
        QTest::newRow("form") << "zelvane_csrf=abc123&password=hunter2&name=sara"
                              << "zelvane_csrf=***&password=***&name=sara";
        // The value runs to its closing quote, so "ey.J h" and "a b" go whole, spaces included.
        // The space after the colon stays, and the text is still valid JSON.
        QTest::newRow("json") << R"({"access_token":"ey.J h","user":"sara","new_password": "a b"})"
                              << R"({"access_token":"***","user":"sara","new_password": "***"})";
        // For Authorization the scheme goes along with the credential, up to the line end; the
        // Accept line after it must stay.
        QTest::newRow("headers") << "X-CSRF-Token: abc123\nAuthorization: Bearer ey.Jh\nAccept: */*"
                                 << "X-CSRF-Token: ***\nAuthorization: ***\nAccept: */*";
        // The whole header is masked, even the harmless theme=dark.
        QTest::newRow("cookie header") << "Cookie: PHPSESSID=s3cr3t; theme=dark"
                                       << "Cookie: ***";
        // With no header name in front, the word "bearer" in any position marks what follows, here
        // in lower case.
        QTest::newRow("bearer alone") << "refused bearer ey.Jh.x"
                                      << "refused bearer ***";
        QTest::newRow("session cookie by name") << "PHPSESSID=s3cr3t lost"
                                                << "PHPSESSID=*** lost";
        // "session:" and "token" stand here as ordinary words, and masking what follows would
        // spoil a useful message.
        QTest::newRow("nothing secret") << "could not restore the session: connection error (token expired)"
                                        << "could not restore the session: connection error (token expired)";
        // The value stops at the space, and the Persian words on both sides come through
        // unchanged.
        QTest::newRow("persian") << "خطا: token=abc فرستاده نشد"
                                 << "خطا: token=*** فرستاده نشد";
        // A service's error that quotes the credentials it was sent, in prose.
        QTest::newRow("quoted in prose") << "refused csrf 50824749aa18b23bd748e6 and Token: 9f8e7d6c5b4a39281706"
                                         << "refused csrf *** and Token: ***";
        // The counterpart of the row above: a name followed by prose hides nothing. "reconnecting"
        // stays after its colon, and so does "refreshed2026", although it mixes letters and
        // digits.
        QTest::newRow("words after a name") << "the session: reconnecting in 5 s, token refreshed2026"
                                            << "the session: reconnecting in 5 s, token refreshed2026";
    }

    void scrubbed()
    {
        QFETCH(QString, text);
        QFETCH(QString, scrubbed);
        QCOMPARE(ZvLog::scrubbed(text), scrubbed);
    }

    // A swallowed failure logs in its category at the level it names, and only when that level is on.
    void swallowedLogsAtItsLevel()
    {
        // The calls stand inside the catch block because this form of swallowed is given no
        // failure and has to take the one being handled. The first names no level and is logged at
        // debug; the second asks for a warning.
        const auto swallowOne = [] {
            try {
                throw ApiException(QStringLiteral("No chat here"), 404);
            } catch (...) {
                ZvLog::swallowed(lcChat(), "history not loaded");
                ZvLog::swallowed(lcChat(), "history lost", QtWarningMsg);
            }
        };
        {
            // With no rule, debug is off, so of the two calls only the warning arrives. The block
            // ends this capture before the next one starts.
            const LogCapture quiet;
            swallowOne();
            QCOMPARE(quiet.lines().size(), 1);
            QCOMPARE(quiet.lines().first().type, QtWarningMsg);
            QCOMPARE(quiet.lines().first().category, QByteArray("zelvane.chat"));
            QCOMPARE(quiet.lines().first().text, QStringLiteral("history lost: ApiException: No chat here"));
        }
        const LogCapture asked(QStringLiteral("zelvane.chat.debug=true"));
        swallowOne();
        // The rule opens debug for this category, so both lines arrive, in call order.
        QCOMPARE(asked.lines().size(), 2);
        QCOMPARE(asked.lines().first().type, QtDebugMsg);
        QCOMPARE(asked.lines().first().text, QStringLiteral("history not loaded: ApiException: No chat here"));
        // A failure kept for later logs the same.
        ZvLog::swallowed(lcChat(), "send failed", thrown(std::runtime_error("gone")));
        // No level was given here either, so this line arrives only while the debug rule of the
        // capture is in force.
        QCOMPARE(asked.lines().last().text, QStringLiteral("send failed: gone"));
    }

    // The open trace is the trace category at info, in the form the benchmarks read.
    void theOpenTraceIsACategory()
    {
        const LogCapture capture(QStringLiteral("zelvane.trace.info=true"));
        QVERIFY(StepTrace::enabled());
        // begin starts the clock that mark reads and writes no line itself, which is why three
        // calls give two lines.
        StepTrace::begin("tap");
        StepTrace::mark("tap");
        StepTrace::note(QStringLiteral("request /api/w.php action=x&csrf_token=abc out"));
        const QList<LogCapture::Line> lines = capture.linesOf("zelvane.trace");
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.at(0).type, QtInfoMsg);
        // The elapsed time differs on each run, so only the shape of the line is matched.
        QVERIFY2(QRegularExpression(QStringLiteral("^tap at \\d+ ms$")).match(lines.at(0).text).hasMatch(),
                 qPrintable(lines.at(0).text));
        // A note is masked before it is written and gets its time appended, so just the part
        // before the number is compared.
        QVERIFY2(lines.at(1).text.startsWith(QLatin1String("request /api/w.php action=x&csrf_token=*** out at ")),
                 qPrintable(lines.at(1).text));
    }
};

QTEST_GUILESS_MAIN(TestZvLog)
#include "tst_zvlog.moc"
