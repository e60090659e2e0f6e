/*
 * Checks the words a ZvError shows to a user and how a caught exception turns into one. A table
 * hands shownText an error, a choice of how network failures are named and the expected words,
 * with one fixed fallback text that shows up only when an error has none of its own. A second test
 * goes through fromException, setting the result against the exception's own message, so both
 * routes must agree on the wording.
 */
#include "core/errors/zverror.h"
#include "core/net/apiexception.h"
#include "core/net/networkerror.h"

#include <QTest>

// QTest keeps table columns as QVariant, and QFETCH reads them back by type, so the enum has to be
// a known metatype before addColumn uses it.
Q_DECLARE_METATYPE(ZvError::NetworkName)

class TestZvError : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void shownText_data()
    {
        QTest::addColumn<ZvError>("error");
        QTest::addColumn<ZvError::NetworkName>("name");
        QTest::addColumn<QString>("shown");

        using Kind = ZvError::Kind;
        using Name = ZvError::NetworkName;
        const ZvError timedOut = ZvError::network(Kind::ConnectTimeout, QStringLiteral("request timed out"));

        QTest::newRow("refusal") << ZvError::api(QStringLiteral("Wrong code"), 422) << Name::Typed << "Wrong code";
        // The message itself starts with the type name and has to survive whole; taking the name
        // away twice would leave just "nested".
        QTest::newRow("refusal, one prefix goes")
            << ZvError::api(QStringLiteral("ApiException: nested")) << Name::Typed << "ApiException: nested";
        // A refusal that says nothing is still a text: the screen's own words are for failures without one.
        QTest::newRow("refusal, empty") << ZvError::api(QString()) << Name::KindOnly << "";
        QTest::newRow("network, typed") << timedOut << Name::Typed
                                        << "NetworkError: connect time-out: request timed out";
        // Same error as the row above: KindOnly drops "NetworkError: " and keeps the kind, so the
        // two rows differ by that word alone.
        QTest::newRow("network, by kind") << timedOut << Name::KindOnly << "connect time-out: request timed out";
        QTest::newRow("network other, by kind")
            << ZvError::network(Kind::NetworkOther, QStringLiteral("not an http address")) << Name::KindOnly
            << "other: not an http address";
        // KindOnly leaves "SocketError: " in place, unlike the network type name.
        QTest::newRow("socket, by kind") << ZvError::socket(QStringLiteral("closed")) << Name::KindOnly
                                         << "SocketError: closed";
        QTest::newRow("other") << ZvError::text(QStringLiteral("disk full")) << Name::KindOnly << "disk full";
        // The type name is cut from the middle of a plain text too, and the words around it stay.
        QTest::newRow("wrapped refusal") << ZvError::text(QStringLiteral("Wrapped ApiException: gone")) << Name::Typed
                                         << "Wrapped gone";
        QTest::newRow("no text") << ZvError::text(QString()) << Name::Typed << "(the screen's words)";
        QTest::newRow("no error") << ZvError() << Name::KindOnly << "(the screen's words)";
    }

    void shownText()
    {
        QFETCH(ZvError, error);
        QFETCH(ZvError::NetworkName, name);
        QFETCH(QString, shown);
        QCOMPARE(error.shownText(QStringLiteral("(the screen's words)"), name), shown);
    }

    // By kind alone, a caught network failure reads as the exception itself says it; a refusal shows its
    // message, and a thrown thing without a text the screen's words.
    void caughtFailures()
    {
        using NK = NetworkError::Kind;
        for (const NK kind : {NK::ConnectTimeout, NK::ReceiveTimeout, NK::BadResponse, NK::Cancelled,
                              NK::ConnectionError, NK::BadCertificate, NK::ReplyLost, NK::Other}) {
            // Message and status are the same on each turn, so only the kind can change the
            // wording. Comparing with what() keeps the two in step if a kind is renamed.
            const NetworkError error(kind, QStringLiteral("closed"), 502);
            QCOMPARE(ZvError::fromException(error).shownText({}, ZvError::NetworkName::KindOnly),
                     QString::fromUtf8(error.what()));
        }
        QCOMPARE(ZvError::fromException(ApiException(QStringLiteral("Not allowed"), 403)).shownText(),
                 QStringLiteral("Not allowed"));
        // An int carries no message, so the fallback passed to shownText has to appear.
        QCOMPARE(ZvError::fromException(std::make_exception_ptr(42)).shownText(QStringLiteral("(none)")),
                 QStringLiteral("(none)"));
    }
};

QTEST_GUILESS_MAIN(TestZvError)
#include "tst_zverror.moc"
