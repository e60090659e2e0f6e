#include "design/s.h"
#include "live/ui/zelocheersheetmodel.h"
#include "session/authservice.h"
#include "support/servicefixture.h"
#include "support/testenv.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

const QString zeloPath = QStringLiteral("/api/zelo.php");

ScriptedReply jsonText(const QByteArray &json, int status = 200)
{
    return ScriptedReply::text(json, status, "application/json");
}

ScriptedReply balanceOf(qint64 balance)
{
    return ScriptedReply::json({{"success", true}, {"balance", balance}, {"lifetime_spent", 0}});
}

} // namespace

Q_DECLARE_METATYPE(ScriptedReply)

class TestZeloCheerSheet : public QObject
{
    Q_OBJECT

    std::unique_ptr<ServiceFixture> m_fx;
    std::unique_ptr<AuthService> m_auth;
    QStringList m_notices;
    // What the balance and the cheer answer next, each until scripted again.
    QList<ScriptedReply> m_balances;
    ScriptedReply m_cheerReply;

    QList<RecordedRequest> calls(const QString &action) const { return m_fx->callsTo(zeloPath, action); }
    QList<QJsonObject> cheers() const
    {
        QList<QJsonObject> bodies;
        for (const RecordedRequest &r : calls(QStringLiteral("cheer")))
            bodies << r.json();
        return bodies;
    }

    // A sheet opened for stream 7 of streamer 7, its balance loaded.
    std::unique_ptr<ZeloCheerSheetModel> opened()
    {
        auto sheet = std::make_unique<ZeloCheerSheetModel>(ZeloCheerSheetModel::Dependencies{
            .auth = [this] { return m_auth.get(); },
            .client = [this] { return &m_fx->client(); },
            .notice = [this](const QString &text) { m_notices << text; }});
        sheet->open(7, 7, QStringLiteral("Sara"));
        if (!QTest::qWaitFor([&] { return !sheet->loadingBalance(); }))
            return nullptr;
        return sheet;
    }

    // Runs steps on the sheet: "pick N", "custom", "type TEXT", "message TEXT".
    static void run(ZeloCheerSheetModel &sheet, const QStringList &steps)
    {
        for (const QString &step : steps) {
            const QString arg = step.section(QLatin1Char(' '), 1);
            if (step.startsWith(QLatin1String("pick ")))
                sheet.pickPreset(arg.toLongLong());
            else if (step == QLatin1String("custom"))
                sheet.enterCustom();
            else if (step.startsWith(QLatin1String("type")))
                sheet.setCustomText(arg);
            else if (step.startsWith(QLatin1String("message")))
                sheet.setMessage(arg);
            else
                QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
        }
    }

private Q_SLOTS:
    void init()
    {
        m_fx = std::make_unique<ServiceFixture>();
        m_auth = std::make_unique<AuthService>(m_fx->client());
        m_fx->freshTokenPerBootstrap();
        m_notices.clear();
        m_balances = {balanceOf(1500)};
        m_cheerReply = ScriptedReply::json({{"success", true}, {"balance", 1250}});
        m_fx->site().on("POST", zeloPath, [this](const RecordedRequest &r) {
            const QString action = r.queryValue(QStringLiteral("action"));
            if (action == QLatin1String("balance"))
                return m_balances.size() > 1 ? m_balances.takeFirst() : m_balances.first();
            if (action == QLatin1String("cheer"))
                return m_cheerReply;
            return ScriptedReply::json({{"success", false}}, 404);
        });
    }

    void cleanup()
    {
        m_auth.reset();
        m_fx.reset();
    }

    // What one press of Cheer sends for the choices made, or why it sends nothing.
    void choices_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("error");
        QTest::addColumn<qint64>("amount"); // 0: nothing sent
        QTest::addColumn<bool>("custom");
        QTest::addColumn<QString>("message");
        QTest::newRow("no preset") << QStringList() << S::zeloPickAmount() << qint64(0) << false << "";
        QTest::newRow("typed 99") << QStringList{"custom", "type 99"} << S::zeloMinCustom() << qint64(0) << false << "";
        QTest::newRow("typed letters") << QStringList{"custom", "type abc"} << S::zeloMinCustom() << qint64(0) << false << "";
        QTest::newRow("typed nothing") << QStringList{"custom"} << S::zeloMinCustom() << qint64(0) << false << "";
        QTest::newRow("custom after a preset: the typed amount counts")
            << QStringList{"pick 500", "custom", "type 99"} << S::zeloMinCustom() << qint64(0) << false << "";
        QTest::newRow("a preset") << QStringList{"pick 250"} << "" << qint64(250) << false << "";
        QTest::newRow("typed with blanks") << QStringList{"custom", "type  250 "} << "" << qint64(250) << true << "";
        QTest::newRow("a preset after typing") << QStringList{"custom", "type 300", "pick 1000"} << "" << qint64(1000) << false << "";
        QTest::newRow("the message trimmed") << QStringList{"pick 100", "message   gg wp  "} << "" << qint64(100) << false << "gg wp";
    }

    void choices()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, error);
        QFETCH(qint64, amount);
        QFETCH(bool, custom);
        QFETCH(QString, message);
        auto sheet = opened();
        QVERIFY(sheet);
        QSignalSpy closed(sheet.get(), &ZeloCheerSheetModel::closeRequested);
        run(*sheet, steps);
        runSync(sheet->send(false));
        QCOMPARE(sheet->error(), error);
        if (amount == 0) {
            QVERIFY(calls(QStringLiteral("cheer")).isEmpty());
            QVERIFY(!sheet->sending());
            QCOMPARE(closed.size(), 0);
            QVERIFY(m_notices.isEmpty());
            return;
        }
        const QList<QJsonObject> sent = cheers();
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].value("streamer_id").toInteger(), qint64(7));
        QCOMPARE(sent[0].value("stream_id").toInteger(), qint64(7));
        QCOMPARE(sent[0].value("amount").toInteger(), amount);
        QCOMPARE(sent[0].value("custom").toBool(), custom);
        QCOMPARE(sent[0].value("use_max").toBool(), false);
        QCOMPARE(sent[0].value("message").toString(), message);
        QVERIFY(!sent[0].value("request_id").toString().isEmpty());
        // Taken: the sheet closes and the page says so.
        QCOMPARE(closed.size(), 1);
        QCOMPARE(m_notices, QStringList{S::zeloCheerSent()});
        // A preset chosen after typing keeps the typed text for a later return to custom mode.
        if (steps.contains(QStringLiteral("type 300")))
            QCOMPARE(sheet->customText(), QStringLiteral("300"));
    }

    // Max sends the balance as the service reads it now, whatever else is chosen; a balance that
    // can't be read or is spent sends nothing.
    void maxReadsTheBalanceAgain_data()
    {
        QTest::addColumn<ScriptedReply>("fresh");
        QTest::addColumn<qint64>("amount"); // 0: nothing sent
        QTest::addColumn<QString>("error");
        QTest::newRow("the balance moved") << balanceOf(1200) << qint64(1200) << "";
        QTest::newRow("spent meanwhile") << balanceOf(0) << qint64(0) << S::zeloPickAmount();
        QTest::newRow("signed out meanwhile") << jsonText(R"({"error":"Login required"})", 401) << qint64(0) << "Login required";
        QTest::newRow("refused") << jsonText(R"({"success":false})") << qint64(0) << "Balance failed";
    }

    void maxReadsTheBalanceAgain()
    {
        QFETCH(ScriptedReply, fresh);
        QFETCH(qint64, amount);
        QFETCH(QString, error);
        m_balances = {balanceOf(1500), fresh};
        auto sheet = opened();
        QVERIFY(sheet);
        QCOMPARE(sheet->balance(), qint64(1500));
        QVERIFY(sheet->maxEnabled());
        run(*sheet, {"pick 250", "custom", "type 300", "message hi"});
        QSignalSpy closed(sheet.get(), &ZeloCheerSheetModel::closeRequested);
        runSync(sheet->send(true));
        QCOMPARE(calls(QStringLiteral("balance")).size(), 2);
        QCOMPARE(sheet->error(), error);
        const QList<QJsonObject> sent = cheers();
        if (amount == 0) {
            QVERIFY(sent.isEmpty());
            QVERIFY(!sheet->sending());
            QCOMPARE(closed.size(), 0);
            return;
        }
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].value("amount").toInteger(), amount);
        QCOMPARE(sent[0].value("use_max").toBool(), true);
        QCOMPARE(sent[0].value("custom").toBool(), false);
        QCOMPARE(sent[0].value("message").toString(), QStringLiteral("hi"));
        QCOMPARE(closed.size(), 1);
    }

    // The balance failing on open: the reason shows, the balance reads 0 and Max stays off; a preset
    // still cheers.
    void aBalanceThatFailsOnOpen()
    {
        m_balances = {jsonText(R"({"error":"Login required"})", 401)};
        auto sheet = opened();
        QVERIFY(sheet);
        QCOMPARE(sheet->error(), QStringLiteral("Login required"));
        QCOMPARE(sheet->balance(), qint64(0));
        QCOMPARE(sheet->balanceText(), S::zeloBolt(0));
        QVERIFY(!sheet->maxEnabled());
        sheet->pickPreset(100);
        QVERIFY(sheet->error().isEmpty());
        runSync(sheet->send(false));
        QCOMPARE(cheers().size(), 1);
    }

    // Presses while a cheer is on its way send nothing more.
    void twoQuickPressesSendOne()
    {
        m_cheerReply = ScriptedReply::held(ScriptedReply::json({{"success", true}}));
        auto sheet = opened();
        QVERIFY(sheet);
        sheet->pickPreset(500);
        QSignalSpy closed(sheet.get(), &ZeloCheerSheetModel::closeRequested);
        sheet->cheer();
        sheet->cheer();
        QVERIFY(sheet->sending());
        QVERIFY(!sheet->maxEnabled());
        sheet->cheerMax();
        QTRY_COMPARE(m_fx->site().heldRequests().size(), 1);
        QVERIFY(m_fx->site().release());
        QTRY_COMPARE(closed.size(), 1);
        QCOMPARE(calls(QStringLiteral("cheer")).size(), 1);
        QCOMPARE(calls(QStringLiteral("balance")).size(), 1);
    }

    // A cheer the service did not take keeps the sheet open with the reason and the choices; trying
    // the same cheer again carries the same request id, so the service charges it once at most.
    void aRefusedCheerKeepsTheSheet_data()
    {
        QTest::addColumn<ScriptedReply>("refusal");
        QTest::addColumn<QString>("error");
        QTest::newRow("success false without error") << jsonText(R"({"success":false})") << "Cheer failed";
        QTest::newRow("success false with error") << jsonText(R"({"success":false,"error":"Not enough Zelo"})") << "Not enough Zelo";
        QTest::newRow("non-JSON 200") << ScriptedReply::text("OK") << "Cheer failed";
        QTest::newRow("402 with message") << jsonText(R"({"message":"Insufficient balance"})", 402) << "Insufficient balance";
        QTest::newRow("the reply lost") << ScriptedReply::cutShort(R"({"success":tr)") << "";
    }

    void aRefusedCheerKeepsTheSheet()
    {
        QFETCH(ScriptedReply, refusal);
        QFETCH(QString, error);
        m_cheerReply = refusal;
        auto sheet = opened();
        QVERIFY(sheet);
        run(*sheet, {"pick 250", "message gg"});
        QSignalSpy closed(sheet.get(), &ZeloCheerSheetModel::closeRequested);
        runSync(sheet->send(false));
        QCOMPARE(closed.size(), 0);
        QVERIFY(m_notices.isEmpty());
        QVERIFY(!sheet->sending());
        QVERIFY(!sheet->error().isEmpty());
        QVERIFY(!sheet->error().startsWith(QLatin1String("ApiException")));
        if (!error.isEmpty())
            QCOMPARE(sheet->error(), error);
        QCOMPARE(sheet->selectedAmount(), qint64(250));
        QCOMPARE(sheet->message(), QStringLiteral("gg"));

        m_cheerReply = ScriptedReply::json({{"success", true}});
        runSync(sheet->send(false));
        const QList<QJsonObject> sent = cheers();
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent[1].value("request_id").toString(), sent[0].value("request_id").toString());
        QCOMPARE(closed.size(), 1);
        QCOMPARE(m_notices, QStringList{S::zeloCheerSent()});
    }

    // Another amount, mode or message after a failure is another cheer with an id of its own; its
    // retry keeps that one. Max is the same cheer whatever the balance reads by the retry.
    void eachCheerHasItsOwnId()
    {
        m_cheerReply = jsonText(R"({"success":false,"error":"Busy"})", 409);
        auto sheet = opened();
        QVERIFY(sheet);
        const QList<QStringList> presses{
            {"pick 250"},
            {},                       // the same cheer again
            {"message gg"},           // another message
            {},
            {"custom", "type 250"},   // the same amount, typed
            {"pick 500"},             // another amount
            {"max"},
            {"max"},                  // Max again, the balance read anew
        };
        const QList<int> expectedIds{0, 0, 1, 1, 2, 3, 4, 4};
        m_balances = {balanceOf(1500), balanceOf(900)};
        for (const QStringList &steps : presses) {
            const bool max = steps == QStringList{"max"};
            if (!max)
                run(*sheet, steps);
            runSync(sheet->send(max));
        }
        QStringList ids;
        for (const QJsonObject &body : cheers())
            ids << body.value("request_id").toString();
        QCOMPARE(ids.size(), presses.size());
        QStringList distinct;
        QList<int> seen;
        for (const QString &id : ids) {
            if (!distinct.contains(id))
                distinct << id;
            seen << int(distinct.indexOf(id));
        }
        QCOMPARE(seen, expectedIds);
        QCOMPARE(cheers().last().value("amount").toInteger(), qint64(900));
    }

    // A sheet closed while its cheer was on its way drops the answer; opened again it starts afresh.
    void aClosedSheetDropsTheAnswer()
    {
        m_cheerReply = ScriptedReply::held(ScriptedReply::json({{"success", true}}));
        auto sheet = opened();
        QVERIFY(sheet);
        sheet->pickPreset(100);
        QSignalSpy closed(sheet.get(), &ZeloCheerSheetModel::closeRequested);
        // The viewer closes the sheet while the service holds the answer.
        connect(&m_fx->site(), &FakeService::replyHeld, sheet.get(), [this, &sheet] {
            QTimer::singleShot(0, sheet.get(), [this, &sheet] {
                sheet->close();
                m_fx->site().release();
            });
        });
        runSync(sheet->send(false));
        QCOMPARE(calls(QStringLiteral("cheer")).size(), 1);
        QCOMPARE(closed.size(), 0);
        QVERIFY(m_notices.isEmpty());

        sheet->open(9, 9, QStringLiteral("Omid"));
        QTRY_VERIFY(!sheet->loadingBalance());
        QVERIFY(!sheet->sending());
        QCOMPARE(sheet->selectedAmount(), qint64(0));
        QCOMPARE(sheet->streamerName(), QStringLiteral("Omid"));
    }
};

QTEST_GUILESS_MAIN(TestZeloCheerSheet)
#include "tst_zelocheersheet.moc"
