#include "core/settings/localestate.h"
#include "core/text/s.h"
#include "livechatworld.h"
#include "shell/ui/zelvaneapp.h"

#include <QJsonObject>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

class TestLiveChatComposer : public QObject
{
    Q_OBJECT

    std::unique_ptr<LiveChatWorld> m_world;
    LiveChatWorld &w() { return *m_world; }

private Q_SLOTS:
    void init() { m_world = std::make_unique<LiveChatWorld>(); }
    void cleanup() { m_world.reset(); }

    // ---- sending ------------------------------------------------------------------------------------

    void aSendShowsItsRowAndRunsOneAtATime()
    {
        LiveChatWorld::Column column = w().column();
        LiveChatComposer *composer = column.composer.get();
        LiveChatList &list = *column.list;
        w().start({LiveChatWorld::row(1, "one")});
        column.bind(w().chat.get());

        // Signed out: the sign-in screen is asked for and the text stays.
        QSignalSpy login(composer, &LiveChatComposer::loginRequired);
        QVERIFY(!composer->sendChat("salam"));
        QCOMPARE(login.count(), 1);
        QVERIFY(!composer->sendChat("   ")); // blank: nothing at all
        QCOMPARE(login.count(), 1);

        w().viewer = ZvUser::fromJson(QJsonObject{{"id", 7}, {"username", "mina"}});
        composer->setReplyTarget(ChatMessage::fromJson(QJsonObject{{"id", 0}, {"message", "hi"}, {"username", "reza"}}));
        QVERIFY(composer->hasReplyTarget());
        QSignalSpy unsent(composer, &LiveChatComposer::unsent);
        QVERIFY(composer->sendChat("  salam  "));
        QVERIFY(composer->sendingChat());
        QVERIFY(!composer->hasReplyTarget());
        QVERIFY(!composer->sendChat("again")); // one send at a time
        // The optimistic row shows at once, quoting the target.
        QCOMPARE(LiveChatWorld::ids(list), (QList<qint64>{1, -5000}));
        const ChatMessage shown = list.data(list.index(1), LiveChatList::MessageRole).value<ChatMessage>();
        QCOMPARE(shown.replyMessage().value_or(QString()), QStringLiteral("hi"));
        QTRY_VERIFY(!composer->sendingChat());
        QCOMPARE(w().sends().size(), 1);
        QVERIFY(!w().sends().first().body.contains("reply_to_id")); // a target without an id sends no reply id
        QCOMPARE(w().sends().first().json().value("message").toString(), QStringLiteral("salam"));
        QCOMPARE(login.count(), 1);
        QCOMPARE(unsent.count(), 0); // it went out: nothing comes back to the input
        QVERIFY(!composer->hasReplyTarget());
    }

    // What a failed send tells the viewer: the service's own refusal, a text of the table in the app's
    // language, or the friendly sentence for a failure of the connection; never a raw error.
    void aFailedSendSaysWhyInTheAppsLanguage_data()
    {
        QTest::addColumn<int>("status"); // 0: nothing listens any more
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<bool>("persian");
        QTest::addColumn<QString>("shown");
        const QJsonObject slow{{"success", false}, {"error", "Slow mode is on"}};
        const QJsonObject refused{{"success", false}};
        QTest::newRow("service down") << 0 << QJsonObject() << false << S::text(S::Text::noInternet, false);
        QTest::newRow("service down, fa") << 0 << QJsonObject() << true << S::text(S::Text::noInternet, true);
        QTest::newRow("service failing, fa") << 503 << QJsonObject() << true << S::text(S::Text::serverUnavailable, true);
        QTest::newRow("signed out") << 401 << QJsonObject() << false << QStringLiteral("Sign in to chat");
        QTest::newRow("signed out, fa") << 401 << QJsonObject() << true << S::text(S::Text::signInToChat, true);
        QTest::newRow("refused with a reason") << 429 << slow << true << QStringLiteral("Slow mode is on");
        QTest::newRow("refused without one") << 200 << refused << false << QStringLiteral("Could not send message");
    }

    void aFailedSendSaysWhyInTheAppsLanguage()
    {
        QFETCH(int, status);
        QFETCH(QJsonObject, reply);
        QFETCH(bool, persian);
        QFETCH(QString, shown);
        ZelvaneApp root(nullptr);
        auto *locale = new LocaleState(nullptr);
        root.provide(locale);
        locale->setPersianNow(persian);
        const auto english = qScopeGuard([locale] { locale->setPersianNow(false); });

        LiveChatWorld::Column column = w().column();
        LiveChatComposer *composer = column.composer.get();
        LiveChatList &list = *column.list;
        w().viewer = ZvUser::fromJson(QJsonObject{{"id", 7}, {"username", "mina"}});
        w().start({});
        column.bind(w().chat.get());
        if (status == 0)
            w().site.reset();
        else
            w().sendReply = ScriptedReply::json(reply, status);
        QSignalSpy snack(composer, &LiveChatComposer::snackBar);
        QSignalSpy unsent(composer, &LiveChatComposer::unsent);
        composer->setReplyTarget(ChatMessage::fromJson(QJsonObject{{"id", 3}, {"message", "hi"}, {"username", "reza"}}));
        QVERIFY(composer->sendChat(" salam "));
        QVERIFY(!composer->hasReplyTarget());
        QTRY_VERIFY(!composer->sendingChat());
        QCOMPARE(snack.count(), 1);
        QCOMPARE(snack.first().at(0).toString(), shown);
        QCOMPARE(list.rowCount(), 0); // the optimistic row went again
        // Nothing typed is lost: the text and the line it answered come back to send again.
        QCOMPARE(unsent.count(), 1);
        QCOMPARE(unsent.first().at(0).toString(), QStringLiteral("salam"));
        QVERIFY(composer->hasReplyTarget());
        QCOMPARE(composer->replyTargetOrEmpty().id(), qint64(3));
        if (w().site) {
            QCOMPARE(w().sends().size(), 1);
            QCOMPARE(w().sends().first().json().value("message").toString(), QStringLiteral("salam"));
        }
    }

    // A send takes the list to its end, wherever the viewer was reading: their own line shows.
    void aSendFollowsTheEnd()
    {
        LiveChatWorld::Column column = w().column();
        LiveChatComposer *composer = column.composer.get();
        LiveChatList &list = *column.list;
        w().viewer = ZvUser::fromJson(QJsonObject{{"id", 7}, {"username", "mina"}});
        w().start({LiveChatWorld::row(1, "one")});
        column.bind(w().chat.get());
        list.scrolled(400);
        w().push(LiveChatWorld::row(2, "two"));
        QCOMPARE(list.unread(), 1);
        QSignalSpy follow(&list, &LiveChatList::followEnd);
        QVERIFY(composer->sendChat("salam"));
        QCOMPARE(follow.count(), 1); // the optimistic row, at once
        QVERIFY(list.atBottom());
        QCOMPARE(list.unread(), 0);
        QCOMPARE(LiveChatWorld::ids(list).last(), qint64(-5000));
        QTRY_VERIFY(!composer->sendingChat());
    }

    void aChatNotStartedKeepsTheText_data()
    {
        QTest::addColumn<bool>("withService");
        QTest::newRow("no chat yet") << false;
        QTest::newRow("a chat not started") << true;
    }

    void aChatNotStartedKeepsTheText()
    {
        QFETCH(bool, withService);
        w().viewer = ZvUser::fromJson(QJsonObject{{"id", 7}, {"username", "mina"}});
        LiveChatWorld::Column column = w().column();
        LiveChatComposer *composer = column.composer.get();
        LiveChatList &list = *column.list;
        ChatService idle(*w().client, w().tokens);
        if (withService)
            column.bind(&idle);
        composer->setReplyTarget(ChatMessage::fromJson(QJsonObject{{"id", 3}, {"message", "hi"}, {"username", "reza"}}));
        QSignalSpy snack(composer, &LiveChatComposer::snackBar);
        QVERIFY(!composer->sendChat("salam")); // the input keeps its text
        QCOMPARE(snack.count(), 1);
        QCOMPARE(snack.first().at(0).toString(), S::chatNotStarted());
        QVERIFY(composer->hasReplyTarget());
        QVERIFY(!composer->sendingChat());
        QCOMPARE(list.rowCount(), 0);
        QVERIFY(w().sends().isEmpty());
    }

    // ---- the slash palette ------------------------------------------------------------------------

    // For a viewer who may use the commands (ChatModerator::canShowSlashPalette), the commands that
    // match the typed line; a pick closes the palette until the next edit.
    void slashPalette_data()
    {
        QTest::addColumn<bool>("allowed");
        QTest::newRow("may use the commands") << true;
        QTest::newRow("may not") << false;
    }

    void slashPalette()
    {
        QFETCH(bool, allowed);
        LiveChatWorld::Column column = w().column();
        LiveChatComposer &composer = *column.composer;
        QSignalSpy changed(&composer, &LiveChatComposer::slashChanged);
        composer.inputChanged(QStringLiteral("/b"), allowed);
        QCOMPARE(composer.slashSuggestions().size(), allowed ? 1 : 0);
        composer.inputChanged(QStringLiteral("/ban u"), allowed);
        QCOMPARE(changed.size(), allowed ? 1 : 0); // the same rows again: nothing to redraw
        // The rows are of this line: an input holding another one does not show them.
        QCOMPARE(composer.paletteLine(), QStringLiteral("/ban u"));
        if (!allowed)
            return;
        QCOMPARE(composer.slashSuggestions().first().toMap().value("command").toString(), QStringLiteral("/ban"));
        QCOMPARE(composer.slashSuggestions().first().toMap().value("description").toString(), QStringLiteral("Ban from chat"));
        composer.inputChanged(QStringLiteral("/"), allowed);
        QCOMPARE(composer.slashSuggestions().size(), 15);
        // A pick: the input holds "/time " and the palette closes until the next edit.
        composer.inputChanged(QStringLiteral("/time "), allowed);
        composer.closePalette();
        QCOMPARE(composer.slashSuggestions().size(), 0);
        composer.inputChanged(QStringLiteral("/time 5"), allowed);
        QCOMPARE(composer.slashSuggestions().size(), 1);
    }

    // The keyboard in the palette: the arrows move round the rows, Enter completes the input to the
    // row's command while its name is being typed; once a blank follows it, or for another line, or
    // without the palette, Enter sends.
    void slashPaletteFromTheKeyboard()
    {
        LiveChatWorld::Column column = w().column();
        LiveChatComposer &composer = *column.composer;
        composer.inputChanged(QStringLiteral("/un"), true);
        QCOMPARE(composer.paletteIndex(), 0);
        QCOMPARE(composer.completionFor(QStringLiteral("/un")), QStringLiteral("/unmod"));
        composer.movePalette(1);
        composer.movePalette(1);
        QCOMPARE(composer.completionFor(QStringLiteral("/un")), QStringLiteral("/untime"));
        composer.movePalette(-3); // round the top, to the last row
        QCOMPARE(composer.completionFor(QStringLiteral("/un")), QStringLiteral("/unvip"));
        QCOMPARE(composer.completionFor(QStringLiteral("/u")), QString()); // the rows are of another line
        // New rows start at the top again.
        composer.inputChanged(QStringLiteral("/t"), true);
        QCOMPARE(composer.paletteIndex(), 0);
        QCOMPARE(composer.completionFor(QStringLiteral("/t")), QStringLiteral("/time"));
        // A blank after the name: Enter sends the line.
        composer.inputChanged(QStringLiteral("/time "), true);
        QCOMPARE(composer.completionFor(QStringLiteral("/time ")), QString());
        composer.inputChanged(QStringLiteral("/ban sara"), true);
        QCOMPARE(composer.completionFor(QStringLiteral("/ban sara")), QString());
        // No palette for this viewer: nothing to complete.
        composer.inputChanged(QStringLiteral("/b"), false);
        QCOMPARE(composer.completionFor(QStringLiteral("/b")), QString());
        composer.movePalette(1);
        QCOMPARE(composer.paletteIndex(), 0);
    }

    // Enter or the send button never posts a command still being typed as a line of the chat.
    void halfTypedCommandsAreNotSent_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("sent");
        QTest::newRow("a slash alone") << "/" << false;
        QTest::newRow("the start of a name") << " /ba" << false;
        QTest::newRow("in capitals") << "/UNB" << false;
        QTest::newRow("a whole command") << "/chatoff" << true;
        QTest::newRow("a command and its user") << "/ban sara" << true;
        QTest::newRow("no command's name") << "/shrug" << true;
        QTest::newRow("a slash inside a line") << "and/or" << true;
    }

    void halfTypedCommandsAreNotSent()
    {
        QFETCH(QString, text);
        QFETCH(bool, sent);
        LiveChatWorld::Column column = w().column();
        LiveChatComposer *composer = column.composer.get();
        w().viewer = ZvUser::fromJson(QJsonObject{{"id", 7}, {"username", "mina"}});
        w().start({LiveChatWorld::row(1, "one")});
        column.bind(w().chat.get());
        QCOMPARE(LiveChatComposer::isHalfTypedCommand(text), !sent);
        QCOMPARE(composer->sendChat(text), sent);
        QTRY_VERIFY(!composer->sendingChat());
        QCOMPARE(w().sends().size(), sent ? 1 : 0);
    }

    // A slash command is said to the screen once the service took it (so a typed title can show at
    // once), never for a refused line or one that only looks like a command.
    void aCommandTakenIsSaid_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("argument");
        QTest::newRow("a title") << " /title  New night " << 200 << "/title"
                                 << "New night";
        QTest::newRow("in capitals") << "/TITLE Late show" << 200 << "/title"
                                     << "Late show";
        QTest::newRow("a command alone") << "/chatoff" << 200 << "/chatoff"
                                         << "";
        QTest::newRow("refused") << "/title New night" << 403 << ""
                                 << "";
        QTest::newRow("no command's name") << "/shrug ok" << 200 << ""
                                           << "";
    }

    void aCommandTakenIsSaid()
    {
        QFETCH(QString, text);
        QFETCH(int, status);
        QFETCH(QString, command);
        QFETCH(QString, argument);
        LiveChatWorld::Column column = w().column();
        LiveChatComposer *composer = column.composer.get();
        w().viewer = ZvUser::fromJson(QJsonObject{{"id", 7}, {"username", "mina"}});
        w().start({LiveChatWorld::row(1, "one")});
        column.bind(w().chat.get());
        if (status != 200)
            w().sendReply = ScriptedReply::json({{"success", false}, {"error", "You can't moderate this chat"}}, status);
        QSignalSpy said(composer, &LiveChatComposer::commandSent);
        QVERIFY(composer->sendChat(text));
        QTRY_VERIFY(!composer->sendingChat());
        QCOMPARE(said.count(), command.isEmpty() ? 0 : 1);
        if (!command.isEmpty()) {
            QCOMPARE(said.first().at(0).toString(), command);
            QCOMPARE(said.first().at(1).toString(), argument);
        }
    }
};

QTEST_MAIN(TestLiveChatComposer)
#include "tst_livechatcomposer.moc"
