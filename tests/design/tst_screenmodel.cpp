/*
 * Plays loads, refreshes and late or refused replies against a ScreenModel and checks what it
 * shows after each. NumberScreen supplies the model's hooks, and each of its reads adds a
 * HeldReply to a vector the test owns, then waits on it. The test answers these in whatever order
 * it likes, and the waiting read runs on inside answer(), so the state can be compared on the next
 * line without an event loop. Because reads hold on to their replies, the vector is declared
 * before the screen and outlives it.
 */
#include "core/net/apiexception.h"
#include "design/screen/screenmodel.h"

#include <QLoggingCategory>
#include <QTest>
#include <coroutine>
#include <memory>
#include <vector>

namespace {

Q_LOGGING_CATEGORY(lcScreenTest, "zelvane.test.screen")

// A reply the test answers when it chooses: a value, or the service's refusal (none). The read
// waiting for it goes on at once, within answer().
class HeldReply
{
public:
    void answer(std::optional<int> value)
    {
        // Both members are set before the waiter is resumed, since await_resume reads the value
        // straight away.
        m_value = value;
        m_answered = true;
        // The handle is taken out before resuming, so a second answer cannot resume a read that
        // has gone on. It is null if nothing waits yet.
        if (std::coroutine_handle<> waiter = std::exchange(m_waiter, {}))
            waiter.resume();
    }

    // The awaiter refers to this reply, which must stay at its address while a read waits. There
    // is room for one waiter: a second would replace the first.
    auto operator co_await()
    {
        struct Awaiter
        {
            HeldReply &reply;
            // A reply answered beforehand is read without suspending.
            bool await_ready() const { return reply.m_answered; }
            void await_suspend(std::coroutine_handle<> waiter) { reply.m_waiter = waiter; }
            std::optional<int> await_resume() const { return reply.m_value; }
        };
        return Awaiter{*this};
    }

private:
    // Empty both before an answer and after a refusal; m_answered tells the two apart.
    std::optional<int> m_value;
    bool m_answered = false;
    std::coroutine_handle<> m_waiter;
};

// A screen that reads one number through a held reply; a failure clears it.
class NumberScreen : public ScreenModel
{
    Q_OBJECT

public:
    explicit NumberScreen(std::vector<std::unique_ptr<HeldReply>> &replies)
        : ScreenModel(lcScreenTest(), {"loading the number", "refreshing the number"}, nullptr)
        , m_replies(replies)
    {
    }

    bool signedIn = true;
    // 0 stands for nothing shown, so the tables answer with other numbers.
    int number = 0;

protected:
    // False while signed out: a load then ends at once, with neither loading nor an error left
    // showing.
    bool prepare() override { return signedIn; }
    QCoro::Task<> read(const LateGuard &guard) override
    {
        // The plain pointer stays good when a second load makes the vector grow and move its
        // unique_ptrs, as the reply itself does not move.
        HeldReply *reply = m_replies.emplace_back(std::make_unique<HeldReply>()).get();
        const std::optional<int> value = co_await *reply;
        // Checked before any member is touched, as a newer load may have begun or the screen may
        // be gone. It also comes before the throw, so an older refusal ends quietly instead of
        // setting an error over the newer load.
        if (!guard)
            co_return;
        if (!value)
            throw ApiException(QStringLiteral("Refused"), 403);
        number = *value;
    }
    void readFailed() override { number = 0; }
    // This decides what a refresh is: with a number shown it is told as refreshing, with 0 as
    // loading. A failed read sets 0, so the refresh after it is a load.
    bool showsContent() const override { return number != 0; }

private:
    std::vector<std::unique_ptr<HeldReply>> &m_replies;
};

} // namespace

class TestScreenModel : public QObject
{
    Q_OBJECT

    // What the screen shows, in the words of the table: "loading", "refreshing", "error" when set,
    // and the number read.
    static QString shown(const NumberScreen &screen)
    {
        // Flags are listed in a fixed order and not as alternatives, so a state with two of them
        // set gives both words and fails the table.
        QStringList out;
        if (screen.loading())
            out << QStringLiteral("loading");
        if (screen.refreshing())
            out << QStringLiteral("refreshing");
        if (screen.hasError())
            out << QStringLiteral("error");
        out << QString::number(screen.number);
        return out.join(QLatin1Char(' '));
    }

private Q_SLOTS:
    // Each step is "<action> | <what shows after it>". Actions: complete (QML made the model),
    // load, refresh, signOut (nothing to read), answer <n> <value> (reply n, in order sent, says
    // value), refuse <n>.
    void loads_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::newRow("made by QML, read, shown") << QStringList{"complete | loading 0", "answer 0 5 | 5"};
        QTest::newRow("a failure sets the error and ends the loading")
            << QStringList{"complete | loading 0", "answer 0 5 | 5", "load | loading 5", "refuse 1 | error 0"};
        QTest::newRow("retry after a failure reads again, the error goes")
            << QStringList{"load | loading 0", "refuse 0 | error 0", "load | loading 0", "answer 1 8 | 8"};
        // Two reads wait here. Answering the first with 5 must neither set the number nor end the
        // loading, which belongs to the second.
        QTest::newRow("an older reply after a newer load is dropped")
            << QStringList{"load | loading 0", "load | loading 0", "answer 0 5 | loading 0", "answer 1 7 | 7"};
        QTest::newRow("an older failure after a newer load is dropped")
            << QStringList{"load | loading 0", "load | loading 0", "refuse 0 | loading 0", "answer 1 7 | 7"};
        QTest::newRow("an older reply after the newer one answered is dropped")
            << QStringList{"load | loading 0", "load | loading 0", "answer 1 7 | 7", "answer 0 5 | 7"};
        QTest::newRow("a refresh keeps what shows")
            << QStringList{"load | loading 0", "answer 0 5 | 5", "refresh | refreshing 5", "answer 1 6 | 6"};
        QTest::newRow("a refresh with nothing shown is a load")
            << QStringList{"refresh | loading 0", "answer 0 6 | 6"};
        QTest::newRow("a refresh over a failure is a load")
            << QStringList{"load | loading 0", "refuse 0 | error 0", "refresh | loading 0", "answer 1 6 | 6"};
        QTest::newRow("a refresh that fails shows the failure")
            << QStringList{"load | loading 0", "answer 0 5 | 5", "refresh | refreshing 5", "refuse 1 | error 0"};
        // Signing out starts a load with nothing to read, which still makes read 0 outdated: its 5
        // must not appear.
        QTest::newRow("nothing to read ends the load, the older read is dropped")
            << QStringList{"load | loading 0", "signOut | 0", "answer 0 5 | 0"};
        QTest::newRow("nothing to read clears a failure")
            << QStringList{"load | loading 0", "refuse 0 | error 0", "signOut | 0"};
    }

    void loads()
    {
        QFETCH(QStringList, steps);
        std::vector<std::unique_ptr<HeldReply>> replies;
        NumberScreen screen(replies);
        int notified = 0;
        connect(&screen, &ScreenModel::changed, this, [&] { ++notified; });
        for (const QString &step : steps) {
            const QStringList halves = step.split(QStringLiteral(" | "));
            const QStringList action = halves.at(0).split(QLatin1Char(' '));
            const QString &verb = action.at(0);
            // Taken before the action, to see whether the step itself sent changed.
            const int before = notified;
            if (verb == QLatin1String("complete")) {
                // The two calls the QML engine makes around setting properties; the table expects
                // the load to have started by the end of the second.
                screen.classBegin();
                screen.componentComplete();
            } else if (verb == QLatin1String("load")) {
                screen.signedIn = true;
                screen.startLoad();
            } else if (verb == QLatin1String("refresh")) {
                screen.startRefresh();
            } else if (verb == QLatin1String("signOut")) {
                screen.signedIn = false;
                screen.startLoad();
            } else if (verb == QLatin1String("answer") || verb == QLatin1String("refuse")) {
                const size_t n = action.at(1).toUInt();
                // Stops the row if the step names a reply that no read has asked for yet.
                QVERIFY2(n < replies.size(), qPrintable(step));
                // A refusal has no third word, so at(2) is read only for an answer.
                replies[n]->answer(verb == QLatin1String("answer") ? std::optional<int>(action.at(2).toInt()) : std::nullopt);
            } else {
                QFAIL(qPrintable(QStringLiteral("unknown step: ") + step));
            }
            QCOMPARE(shown(screen), halves.at(1));
            // What QML shows follows the state: a step that changed it told so.
            if (verb != QLatin1String("answer") && verb != QLatin1String("refuse"))
                QVERIFY2(notified > before, qPrintable(step));
        }
    }

    void failureKeepsTheServiceWords()
    {
        std::vector<std::unique_ptr<HeldReply>> replies;
        NumberScreen screen(replies);
        screen.startLoad();
        // The reply is there already, as startLoad runs the read up to its first wait before
        // returning.
        replies.at(0)->answer(std::nullopt);
        QVERIFY(screen.hasError());
        QCOMPARE(screen.error().kind(), ZvError::Kind::Api);
        QCOMPARE(screen.error().message(), QStringLiteral("Refused"));
    }

    // The model goes while its read waits: the reply that comes later touches nothing.
    void replyAfterTheModelWent()
    {
        std::vector<std::unique_ptr<HeldReply>> replies;
        auto screen = std::make_unique<NumberScreen>(replies);
        screen->startLoad();
        screen.reset();
        // The reply still holds the read's handle, so the suspended read has to outlive the model.
        // It resumes here, finds its guard false and returns before writing number. Nothing is
        // compared: the test passes by getting through this call.
        replies.at(0)->answer(5);
    }
};

QTEST_GUILESS_MAIN(TestScreenModel)
#include "tst_screenmodel.moc"
