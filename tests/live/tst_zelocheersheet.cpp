#include "core/errors/zverror.h"
#include "core/text/s.h"
#include "design/views/zvfriendlynetworkerror.h"
#include "live/ui/zelocheersheetmodel.h"
#include "session/authservice.h"
#include "support/servicefixture.h"
#include "support/testenv.h"

#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <utility>

namespace {

const QString zeloPath = QStringLiteral("/api/zelo.php");

ScriptedReply jsonText(const QByteArray &json, int status = 200)
{
    return ScriptedReply::text(json, status, "application/json");
}

ScriptedReply balanceOf(qint64 balance)
{
    return ScriptedReply::recorded("zelo", "balance", {{"balance", balance}});
}

} // namespace

Q_DECLARE_METATYPE(ScriptedReply)

class TestZeloCheerSheet : public QObject
{
    Q_OBJECT

    std::unique_ptr<ServiceFixture> m_fx;
    std::unique_ptr<AuthService> m_auth;
    QStringList m_notices;
    // The wallet as the service keeps it: it knows no request id, so every cheer it takes is
    // charged from the balance; its replies are the recorded ones.
    qint64 m_wallet = 1500;
    int m_charged = 0;
    // How the next cheer's reply goes: answered, lost after the charge, or lost before it.
    enum class Reply {
        Answered,
        LostAfterCharge,
        LostBeforeCharge
    } m_nextReply = Reply::Answered;
    // Scripted answers in place of the wallet's, each until scripted again: the balance's in turn
    // (the last one standing), and the cheer's.
    QList<ScriptedReply> m_balances;
    std::optional<ScriptedReply> m_cheerReply;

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
        m_wallet = 1500;
        m_charged = 0;
        m_nextReply = Reply::Answered;
        m_balances.clear();
        m_cheerReply.reset();
        m_fx->site().on("POST", zeloPath, [this](const RecordedRequest &r) {
            const QString action = r.queryValue(QStringLiteral("action"));
            if (action == QLatin1String("balance")) {
                if (m_balances.isEmpty())
                    return balanceOf(m_wallet);
                return m_balances.size() > 1 ? m_balances.takeFirst() : m_balances.first();
            }
            if (action != QLatin1String("cheer"))
                return ScriptedReply::recorded("zelo", "unknown-action");
            if (m_cheerReply)
                return *m_cheerReply;
            const Reply how = std::exchange(m_nextReply, Reply::Answered);
            if (how == Reply::LostBeforeCharge)
                return ScriptedReply::cutShort("{\"balance\":");
            const QJsonObject body = r.json();
            const qint64 amount = body.value("use_max").toBool() ? m_wallet : body.value("amount").toInteger();
            if (amount < 1 || amount > m_wallet)
                return ScriptedReply::recorded("zelo", "cheer-not-enough");
            m_wallet -= amount;
            ++m_charged;
            if (how == Reply::LostAfterCharge)
                return ScriptedReply::cutShort("{\"balance\":");
            return ScriptedReply::recorded("zelo", "cheer", {{"balance", m_wallet}});
        });
    }

    static QString friendly(const QString &message, std::optional<int> status = std::nullopt)
    {
        return zvFriendlyNetworkError(ZvError::api(message, status), *S::instance());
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

    // Max asks first, naming the balance shown, and sends nothing before the answer; yes sends the
    // balance as the service reads it now, whatever else is chosen, and only when that is the amount
    // named (else it asks again for the new one). A balance that can't be read or is spent sends nothing.
    void maxAsksThenReadsTheBalanceAgain_data()
    {
        QTest::addColumn<ScriptedReply>("fresh");
        QTest::addColumn<qint64>("amount"); // 0: nothing sent
        QTest::addColumn<qint64>("askedAgain"); // 0: not asked again
        QTest::addColumn<QString>("error");
        QTest::newRow("the balance as named") << balanceOf(1500) << qint64(1500) << qint64(0) << "";
        QTest::newRow("the balance moved: asked again") << balanceOf(1200) << qint64(0) << qint64(1200) << "";
        QTest::newRow("spent meanwhile") << balanceOf(0) << qint64(0) << qint64(0) << S::zeloPickAmount();
        QTest::newRow("signed out meanwhile") << ScriptedReply::recorded("zelo", "balance-signed-out") << qint64(0) << qint64(0)
                                              << friendly("Sign in to use Zelo", 401);
    }

    void maxAsksThenReadsTheBalanceAgain()
    {
        QFETCH(ScriptedReply, fresh);
        QFETCH(qint64, amount);
        QFETCH(qint64, askedAgain);
        QFETCH(QString, error);
        auto sheet = opened();
        QVERIFY(sheet);
        QCOMPARE(sheet->balance(), qint64(1500));
        QVERIFY(sheet->maxEnabled());
        run(*sheet, {"pick 250", "custom", "type 300", "message hi"});
        QSignalSpy closed(sheet.get(), &ZeloCheerSheetModel::closeRequested);

        sheet->cheerMax();
        QVERIFY(sheet->confirmingMax());
        QCOMPARE(sheet->maxQuestion(), S::zeloMaxQuestion(1500));
        QCOMPARE(S::zeloMaxQuestion(16450), QStringLiteral("Cheer all 16,450 Zelo?"));
        // Asked is not answered: nothing goes; no, and a yes after it, send nothing either.
        QVERIFY(cheers().isEmpty());
        sheet->cancelMax();
        QVERIFY(!sheet->confirmingMax());
        runSync(sheet->send(true));
        QCOMPARE(calls(QStringLiteral("balance")).size(), 1);
        QVERIFY(cheers().isEmpty());

        m_balances = {fresh};
        sheet->cheerMax();
        runSync(sheet->send(true));
        QCOMPARE(calls(QStringLiteral("balance")).size(), 2);
        QCOMPARE(sheet->error(), error);
        QCOMPARE(sheet->confirmingMax(), askedAgain != 0);
        if (askedAgain)
            QCOMPARE(sheet->maxQuestion(), S::zeloMaxQuestion(askedAgain));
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
        m_balances = {ScriptedReply::recorded("zelo", "balance-signed-out"), balanceOf(1500)};
        auto sheet = opened();
        QVERIFY(sheet);
        QCOMPARE(sheet->error(), friendly("Sign in to use Zelo", 401));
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
        m_cheerReply = ScriptedReply::held(ScriptedReply::recorded("zelo", "cheer"));
        auto sheet = opened();
        QVERIFY(sheet);
        sheet->pickPreset(500);
        QSignalSpy closed(sheet.get(), &ZeloCheerSheetModel::closeRequested);
        sheet->cheer();
        sheet->cheer();
        QVERIFY(sheet->sending());
        // The sheet stays while its cheer is on its way.
        QVERIFY(!sheet->dismissible());
        QVERIFY(!sheet->maxEnabled());
        sheet->cheerMax();
        QVERIFY(!sheet->confirmingMax());
        QTRY_COMPARE(m_fx->site().heldRequests().size(), 1);
        QVERIFY(m_fx->site().release());
        QTRY_COMPARE(closed.size(), 1);
        QCOMPARE(calls(QStringLiteral("cheer")).size(), 1);
        QCOMPARE(calls(QStringLiteral("balance")).size(), 1);
    }

    // A cheer the service refused keeps the sheet open with the reason, in the app's words, and the
    // choices; it charged nothing, so the same cheer may simply go again.
    void aRefusedCheerKeepsTheSheet_data()
    {
        QTest::addColumn<ScriptedReply>("refusal");
        QTest::addColumn<QString>("error");
        QTest::newRow("success false without error") << jsonText(R"({"success":false})") << friendly("Cheer failed");
        QTest::newRow("refused with an error") << ScriptedReply::recorded("zelo", "cheer-refused") << friendly("Streamer not found");
        QTest::newRow("402 with a message") << ScriptedReply::recorded("zelo", "cheer-not-enough") << friendly("Not enough Zelo", 402);
        QTest::newRow("a security hold") << ScriptedReply::recorded("zelo", "cheer-security-hold") << friendly("Security hold", 403);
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
        QVERIFY(!sheet->outcomeUnknown());
        QCOMPARE(sheet->error(), error);
        QCOMPARE(cheers().size(), 1);
        QCOMPARE(sheet->selectedAmount(), qint64(250));
        QCOMPARE(sheet->message(), QStringLiteral("gg"));

        m_cheerReply.reset();
        runSync(sheet->send(false));
        QCOMPARE(cheers().size(), 2);
        QCOMPARE(m_charged, 1);
        QCOMPARE(closed.size(), 1);
        QCOMPARE(m_notices, QStringList{S::zeloCheerSent()});
    }

    // Failures outside the service's word (a server error, a connection never made) are said in the
    // app's words, never as the client's English.
    void transportFailuresInTheAppsWords()
    {
        auto sheet = opened();
        QVERIFY(sheet);
        // The balance on opening: a server error.
        m_balances = {ScriptedReply::recorded("zelo", "cheer-server-error")};
        sheet->open(7, 7, QStringLiteral("Sara"));
        QTRY_VERIFY(!sheet->loadingBalance());
        QCOMPARE(sheet->error(), S::serverUnavailable());
        QVERIFY(!sheet->error().contains(QLatin1String("server error")));
    }

    // A cheer whose reply was lost may have been charged by a service that knows no request id: it
    // is never sent again unseen. The balance is read again at once; a fall by the amount says it went
    // through, an unchanged one that it did not; otherwise the first press (also after closing and
    // opening the sheet) only says it may have gone through, with the balance, and the next sends.
    void aLostReplyIsNeverRepeatedUnseen_data()
    {
        QTest::addColumn<int>("lost"); // Reply
        QTest::addColumn<QList<ScriptedReply>>("afterwards"); // the balance's answers after the loss
        QTest::addColumn<QString>("said"); // the sheet's line after the loss
        QTest::addColumn<bool>("closed"); // the sheet closed on the evidence
        QTest::addColumn<bool>("unknown");
        const int after = int(Reply::LostAfterCharge), before = int(Reply::LostBeforeCharge);
        QTest::newRow("charged: the balance fell by the amount")
            << after << QList<ScriptedReply>() << S::zeloCheerSent() << true << false;
        QTest::newRow("not charged: the balance stands") << before << QList<ScriptedReply>() << S::zeloCheerDidNotGo() << false << false;
        QTest::newRow("charged, the balance unreadable")
            << after << QList{ScriptedReply::recorded("zelo", "cheer-server-error")} << S::zeloCheerUnknownNoBalance() << false << true;
        QTest::newRow("charged, other Zelo came in meanwhile")
            << after << QList{balanceOf(2250)} << S::zeloCheerUnknown(2250) << false << true;
    }

    void aLostReplyIsNeverRepeatedUnseen()
    {
        QFETCH(int, lost);
        QFETCH(QList<ScriptedReply>, afterwards);
        QFETCH(QString, said);
        QFETCH(bool, closed);
        QFETCH(bool, unknown);
        auto sheet = opened();
        QVERIFY(sheet);
        run(*sheet, {"pick 250", "message gg"});
        QSignalSpy closes(sheet.get(), &ZeloCheerSheetModel::closeRequested);
        m_nextReply = Reply(lost);
        m_balances = afterwards;
        runSync(sheet->send(false));
        QCOMPARE(cheers().size(), 1);
        QCOMPARE(calls(QStringLiteral("balance")).size(), 2);
        QVERIFY(!sheet->sending());
        QCOMPARE(sheet->outcomeUnknown(), unknown);
        QCOMPARE(closes.size(), closed ? 1 : 0);
        QCOMPARE(closed ? m_notices.value(0) : sheet->error(), said);
        QVERIFY(!sheet->error().contains(QLatin1String("connection")));
        if (!unknown) {
            // Settled: a press is a cheer of its own.
            if (!closed) {
                runSync(sheet->send(false));
                QCOMPARE(cheers().size(), 2);
            }
            QCOMPARE(m_charged, 1);
            return;
        }
        // Closed and opened again: the outcome is still unknown and the request id stays.
        sheet->close();
        sheet->open(7, 7, QStringLiteral("Sara"));
        QTRY_VERIFY(!sheet->loadingBalance());
        QVERIFY(sheet->outcomeUnknown());
        QCOMPARE(sheet->message(), QStringLiteral("gg"));
        sheet->pickPreset(250);
        runSync(sheet->send(false));
        // The first press only tells, with the balance read once more (when it could be).
        QCOMPARE(cheers().size(), 1);
        QCOMPARE(m_charged, 1);
        QCOMPARE(sheet->error(), said == S::zeloCheerUnknownNoBalance() ? said : S::zeloLastCheerMayHaveGone(2250));
        // The next press, seen, sends: the same cheer's id goes along, the service charges it anyway.
        runSync(sheet->send(false));
        const QList<QJsonObject> sent = cheers();
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent[1].value("request_id").toString(), sent[0].value("request_id").toString());
        QCOMPARE(m_charged, 2);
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
            {}, // the same cheer again
            {"message gg"}, // another message
            {},
            {"custom", "type 250"}, // the same amount, typed
            {"pick 500"}, // another amount
            {"max"},
            {"max"}, // Max again, the balance read anew
        };
        const QList<int> expectedIds{0, 0, 1, 1, 2, 3, 4, 4};
        for (const QStringList &steps : presses) {
            const bool max = steps == QStringList{"max"};
            if (max)
                sheet->cheerMax();
            else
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
        QCOMPARE(cheers().last().value("amount").toInteger(), qint64(1500));
    }

    // Opened again for the same streamer the typed message stays (the choices start afresh); for
    // another streamer it starts empty. A message that went with a cheer is gone.
    void theMessageStaysForTheSameStreamer()
    {
        auto sheet = opened();
        QVERIFY(sheet);
        run(*sheet, {"pick 500", "message see you tomorrow"});
        sheet->close();
        sheet->open(7, 7, QStringLiteral("Sara"));
        QTRY_VERIFY(!sheet->loadingBalance());
        QCOMPARE(sheet->message(), QStringLiteral("see you tomorrow"));
        QCOMPARE(sheet->selectedAmount(), qint64(0));
        sheet->pickPreset(100);
        runSync(sheet->send(false));
        QCOMPARE(cheers().last().value("message").toString(), QStringLiteral("see you tomorrow"));
        sheet->open(7, 7, QStringLiteral("Sara"));
        QTRY_VERIFY(!sheet->loadingBalance());
        QVERIFY(sheet->message().isEmpty());
        sheet->setMessage(QStringLiteral("hi"));
        sheet->open(9, 9, QStringLiteral("Omid"));
        QTRY_VERIFY(!sheet->loadingBalance());
        QVERIFY(sheet->message().isEmpty());
        QCOMPARE(sheet->streamerName(), QStringLiteral("Omid"));
    }
};

QTEST_GUILESS_MAIN(TestZeloCheerSheet)
#include "tst_zelocheersheet.moc"
