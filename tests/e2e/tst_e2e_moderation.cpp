// The real app against the dev service, signed in as a channel's owner: a line deleted and another
// pinned from the row buttons (a second chat on the channel, as another viewer, sees both), the
// author's card and the mod tools, with screenshots of both in each language and theme.
#include "chat/chatmessage.h"
#include "chat/chatservice.h"
#include "chat/chattokens.h"
#include "chat/ui/chatusersheetmodel.h"
#include "chat/ui/livechatlist.h"
#include "chat/ui/modtoolsmodel.h"
#include "core/config/appconfig.h"
#include "core/navigation/navigator.h"
#include "core/net/apiclient.h"
#include "core/settings/localestate.h"
#include "core/settings/themestate.h"
#include "live/ui/livechannelheadermodel.h"
#include "session/authservice.h"
#include "session/authstate.h"
#include "support/e2eapp.h"

#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>
#include <QVariantList>

using QuickItems::findItem;
using QuickItems::findItems;

namespace {

// Tells only whether the id is in the service's list at this moment. The pin and delete checks
// poll it, because lines come and go as the service's events arrive.
bool holds(const ChatService &chat, qint64 id)
{
    return std::any_of(chat.messages().cbegin(), chat.messages().cend(), [id](const ChatMessage &m) { return m.id() == id; });
}

// The row a control belongs to: the first item above it that carries a message.
ChatMessage messageOf(QQuickItem *item)
{
    // The item itself is looked at before its parents, and a null item falls straight through to
    // the empty message.
    for (; item; item = item->parentItem()) {
        const QVariant m = item->property("message");
        // An item without a message property yields an invalid QVariant, so the climb goes on. The
        // conversion check also passes over a property of that name that holds some other type.
        if (m.isValid() && m.canConvert<ChatMessage>())
            return m.value<ChatMessage>();
    }
    // No item in the chain carried a message. shownButton accepts only an id above 0 that the chat
    // holds, so this default one needs no special case there.
    return {};
}

// A shown button of a row that is still in the chat (rows taken out wait in the list's pool), looked
// for under `within` (the live screen when none).
QQuickItem *shownButton(QQuickItem *live, const QString &name, QQuickItem *within = nullptr)
{
    // The chat comes from the live screen even when `within` is given, so buttons in the
    // fullscreen view are checked against the same message list. `live` must not be null.
    auto *chat = live->property("model").value<QObject *>()->property("chatList").value<LiveChatList *>();
    const QList<QQuickItem *> all = findItems(within ? within : live, name);
    // Walks from the end, so of several matching buttons the last one findItems returned wins.
    for (auto it = all.crbegin(); it != all.crend(); ++it) {
        const qint64 id = messageOf(*it).id();
        // Visibility alone is not enough, since a pooled row may still look shown. The id must
        // also be one the service holds now, and the null checks come before it is asked.
        if ((*it)->isVisible() && id > 0 && chat && chat->chatService() && holds(*chat->chatService(), id))
            return *it;
    }
    // Null may just mean "not yet": the callers poll this function until a row with the button has
    // arrived.
    return nullptr;
}

} // namespace

// All tests share one app and one service, so a deletion, a pin or a new title made by one is
// still there for the next. Each test therefore opens the owner's channel afresh, waits for
// canModerate before it uses any moderation control, and ends with closeLive.
class TestE2eModeration : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The account signed in here is the one whose channel openOwnChannel opens. That match is
        // what lets canModerate become true in the tests.
        QVERIFY(m_app.start({QStringLiteral("--seed"), QStringLiteral("11")}, QStringLiteral("sarasoltani"), QStringLiteral("zelvane-owner")));
    }

    void cleanupTestCase()
    {
        // The live screens go first, while the app still runs (their moving emoji post on the way out).
        Providers::get<Navigator>()->popToShell();
        // popToShell does not promise that the screens are gone when it returns, so the item tree
        // is polled until no live screen is left, and only then is the app stopped.
        QTRY_VERIFY_WITH_TIMEOUT(findItems(m_view->rootObject(), QStringLiteral("liveScreen")).isEmpty(), E2eApp::patience);
        m_app.stop();
    }

    // Each action is checked twice: first in the chat behind the owner's screen, then in a second
    // ChatService that learns of it only through the service.
    void ownerDeletesAndPinsAViewerSeesIt()
    {
        QQuickItem *live = openOwnChannel();
        QVERIFY(live);
        auto *header = live->property("model").value<QObject *>()->property("channel").value<LiveChannelHeaderModel *>();
        QTRY_VERIFY_WITH_TIMEOUT(header->canModerate(), E2eApp::patience);

        // Another viewer's chat of the same channel.
        ChatService other(ApiClient::instance(), std::make_shared<ChatTokensOf<AuthService>>(Providers::get<AuthState>()->authService()));
        // 101 is the userId openOwnChannel puts in its preview, so both chats are on the same
        // channel.
        runSync(other.start(101));

        QQuickItem *remove = nullptr;
        // The assignment sits inside the polled expression, so every attempt searches again and
        // `remove` ends up as the button found by the last one.
        QTRY_VERIFY_WITH_TIMEOUT((remove = shownButton(live, QStringLiteral("chatRowDelete"))) != nullptr, E2eApp::patience);
        // Copied before the click, because the row may be taken out or reused once its line is
        // deleted, and the id is still needed below.
        const ChatMessage doomed = messageOf(remove);
        // The second chat must hold the line first. Without this wait, the later check that it is
        // gone could pass before the line had ever reached that chat.
        QTRY_VERIFY_WITH_TIMEOUT(holds(other, doomed.id()), E2eApp::patience);
        // Emits the button's signal by name, so neither its position nor hover matters here.
        QMetaObject::invokeMethod(remove, "clicked");
        auto *chat = live->property("model").value<QObject *>()->property("chatList").value<LiveChatList *>();
        QTRY_VERIFY_WITH_TIMEOUT(!holds(*chat->chatService(), doomed.id()), E2eApp::patience);
        QTRY_VERIFY_WITH_TIMEOUT(!holds(other, doomed.id()), E2eApp::patience);

        QQuickItem *pin = nullptr;
        // Searched anew after the deletion. shownButton wants a line the chat still holds, so the
        // deleted one cannot be picked.
        QTRY_VERIFY_WITH_TIMEOUT((pin = shownButton(live, QStringLiteral("chatRowPin"))) != nullptr, E2eApp::patience);
        const ChatMessage pinned = messageOf(pin);
        // The spy has to exist before the click, or a notice sent at once would be missed. The
        // string form of the signal needs no C++ class for the item.
        QSignalSpy told(findItem(live, QStringLiteral("liveChatColumn")), SIGNAL(notice(QString)));
        QMetaObject::invokeMethod(pin, "clicked");
        QTRY_VERIFY_WITH_TIMEOUT(!told.isEmpty() && told.last().first().toString() == QStringLiteral("Message pinned"), E2eApp::patience);
        QTRY_VERIFY_WITH_TIMEOUT(chat->hasPinned() && chat->pinnedOrEmpty().id() == pinned.id(), E2eApp::patience);
        QTRY_VERIFY_WITH_TIMEOUT(other.pinned() && other.pinned()->id() == pinned.id(), E2eApp::patience);
        shoot(QStringLiteral("moderation_pinned_dark-en"));
        // The second chat is stopped while the test still runs, before its local object goes out
        // of scope.
        runSync(other.stop());
        closeLive(live);
    }

    // The owner's "/" opens the command palette over the input; a pick completes the field and closes it.
    void ownerPicksASlashCommand()
    {
        QQuickItem *live = openOwnChannel();
        QVERIFY(live);
        auto *header = live->property("model").value<QObject *>()->property("channel").value<LiveChannelHeaderModel *>();
        QTRY_VERIFY_WITH_TIMEOUT(header->canModerate(), E2eApp::patience);
        QQuickItem *field = findItem(live, QStringLiteral("liveChatField"));
        QVERIFY(field);
        field->setProperty("text", QStringLiteral("/"));
        QQuickItem *palette = nullptr;
        // Height is checked as well as visibility, since a palette without any laid-out rows could
        // count as visible.
        QTRY_VERIFY_WITH_TIMEOUT((palette = findItem(live, QStringLiteral("liveSlashPalette"))) != nullptr
                                     && palette->isVisible() && palette->height() > 0,
                                 E2eApp::patience);
        const QVariantList rows = palette->property("rows").toList();
        QVERIFY(!rows.isEmpty());
        // The command is read from the palette's own rows and then used to build the row's object
        // name, so the test depends on no particular command being first.
        const QString command = rows.first().toMap().value(QStringLiteral("command")).toString();
        QQuickItem *row = findItem(palette, QStringLiteral("slashRow_") + command);
        QVERIFY(row);
        QMetaObject::invokeMethod(row, "clicked");
        // Compared without polling: the pick must complete the field before the signal call
        // returns. Only the closing of the palette is given time.
        QCOMPARE(field->property("text").toString(), command + QLatin1Char(' '));
        QTRY_VERIFY_WITH_TIMEOUT(!palette->isVisible(), E2eApp::patience);
        field->setProperty("text", QString());
        closeLive(live);
    }

    // The owner's new title and category show in the header at once, and as the sheet's current
    // category (a wrong `model` in the screen's handlers once threw and changed nothing).
    void ownerChangesTitleAndCategory_data()
    {
        QTest::addColumn<bool>("persian");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("category");
        QTest::newRow("en") << false << QStringLiteral("Ranked night with friends") << QStringLiteral("Minecraft");
        QTest::newRow("fa") << true << QStringLiteral("شب رنک با دوستان") << QStringLiteral("Valorant");
    }

    // The two data rows use different titles and categories. The service keeps the first row's
    // values, so equal ones would let the second row pass without changing anything.
    void ownerChangesTitleAndCategory()
    {
        QFETCH(bool, persian);
        QFETCH(QString, title);
        QFETCH(QString, category);
        QVERIFY2(m_app.showLook(persian, true, 1280), "the window never took the width");
        QQuickItem *live = openOwnChannel();
        QVERIFY(live);
        auto *header = live->property("model").value<QObject *>()->property("channel").value<LiveChannelHeaderModel *>();
        QTRY_VERIFY_WITH_TIMEOUT(header->canModerate(), E2eApp::patience);
        header->openModGear();
        // Looked up right after openModGear without waiting, so that call must have created the
        // model under the live screen by the time it returns.
        auto *tools = live->findChild<ModToolsModel *>();
        QVERIFY(tools);
        QTRY_COMPARE_WITH_TIMEOUT(tools->tabCount(), 4, E2eApp::patience);

        QQuickItem *titleField = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((titleField = m_app.shownItem(QStringLiteral("modToolsTitleField"))) != nullptr, E2eApp::patience);
        titleField->setProperty("text", title);
        QVERIFY(m_app.clickShown(QStringLiteral("modToolsChangeTitle")));
        QQuickItem *shownTitle = findItem(live, QStringLiteral("liveTitle"));
        QVERIFY(shownTitle);
        QTRY_COMPARE_WITH_TIMEOUT(shownTitle->property("text").toString(), title, E2eApp::patience);

        // Both changes go through the same tools model, so the title change has to finish before
        // the category is sent.
        QTRY_VERIFY_WITH_TIMEOUT(!tools->busy(), E2eApp::patience);
        QQuickItem *categoryField = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((categoryField = m_app.shownItem(QStringLiteral("modToolsCategoryField"))) != nullptr, E2eApp::patience);
        categoryField->setProperty("text", category);
        QVERIFY(m_app.clickShown(QStringLiteral("modToolsChangeCategory")));
        QTRY_COMPARE_WITH_TIMEOUT(header->categoryChip(), category, E2eApp::patience);
        // The sheet's current category is checked apart from the header's chip, as one could be
        // updated without the other.
        QTRY_COMPARE_WITH_TIMEOUT(m_app.shownItem(QStringLiteral("modToolsCurrentCategory"))->property("text").toString(),
                                  category, E2eApp::patience);
        QTest::keyClick(m_view.get(), Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!titleField->isVisible(), E2eApp::patience);
        // The header opened, with its title and category.
        QVERIFY(m_app.clickShown(QStringLiteral("expandHeader")));
        // The title item was found and compared earlier, whether or not it was showing. Only now
        // must it be visible, and the pause below lets the header settle for the screenshot.
        QTRY_VERIFY_WITH_TIMEOUT(shownTitle->isVisible(), E2eApp::patience);
        QTest::qWait(400);
        shoot(QStringLiteral("moderation_changed_header_") + QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY(m_app.clickShown(QStringLiteral("collapseHeader")));
        closeLive(live);
    }

    // The fullscreen view's chat moderates as the column does: its rows carry the buttons, and a
    // click on a name opens the author's card over the view.
    void fullscreenChatModerates()
    {
        QQuickItem *live = openOwnChannel();
        QVERIFY(live);
        auto *header = live->property("model").value<QObject *>()->property("channel").value<LiveChannelHeaderModel *>();
        QTRY_VERIFY_WITH_TIMEOUT(header->canModerate(), E2eApp::patience);
        QObject *fullscreen = live->findChild<QObject *>(QStringLiteral("liveFullscreen"));
        QVERIFY(fullscreen);
        QTRY_VERIFY_WITH_TIMEOUT(shownButton(live, QStringLiteral("chatRowBan")) != nullptr, E2eApp::patience);
        QMetaObject::invokeMethod(fullscreen, "openView");
        QTRY_VERIFY_WITH_TIMEOUT(fullscreen->property("opened").toBool(), E2eApp::patience);
        QQuickItem *column = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((column = findItem(m_view->contentItem(), QStringLiteral("fullscreenChatColumn"))) != nullptr,
                                 E2eApp::patience);
        QTRY_VERIFY_WITH_TIMEOUT(column->property("canModerate").toBool(), E2eApp::patience);
        QQuickItem *ban = nullptr;
        // Searching under the fullscreen column keeps the ordinary column's ban button, already
        // found above, from satisfying this check.
        QTRY_VERIFY_WITH_TIMEOUT((ban = shownButton(live, QStringLiteral("chatRowBan"), column)) != nullptr, E2eApp::patience);

        // The name of that row, clicked.
        QQuickItem *row = ban;
        while (row && !row->property("message").isValid())
            row = row->parentItem();
        QVERIFY(row);
        QQuickItem *name = findItem(row, QStringLiteral("chatRowName"));
        QVERIFY(name && name->isVisible());
        // A real mouse click at the name's centre, in window coordinates: a name 80 wide and 20
        // high is hit at its local point (40, 10). Unlike an emitted signal, it fails if something
        // covers the name.
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {},
                          name->mapToScene(QPointF(name->width() / 2, name->height() / 2)).toPoint());
        ChatUserSheetModel *card = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((card = live->findChild<ChatUserSheetModel *>()) && card->loaded(), E2eApp::patience);
        QVERIFY(card->showModControls());
        QQuickItem *controls = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((controls = findItem(m_view->contentItem(), QStringLiteral("chatUserModControls")))
                                     && controls->isVisible(),
                                 E2eApp::patience);
        QTest::qWait(300);
        shoot(QStringLiteral("moderation_fullscreen_card"));
        QTest::keyClick(m_view.get(), Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!controls->isVisible(), E2eApp::patience);
        QMetaObject::invokeMethod(fullscreen, "closeView");
        QTRY_VERIFY_WITH_TIMEOUT(!fullscreen->property("visible").toBool(), E2eApp::patience);
        closeLive(live);
    }

    // Four rows cover each language with each theme once, and give each language and each theme
    // both widths, without running all eight combinations. The row's tag also ends up in the
    // screenshot names.
    void cardAndToolsInBothLanguagesAndThemes_data()
    {
        QTest::addColumn<bool>("persian");
        QTest::addColumn<ThemeState::Mode>("mode");
        QTest::addColumn<int>("width");
        QTest::newRow("dark-en") << false << ThemeState::Mode::Dark << 1280;
        QTest::newRow("light-fa") << true << ThemeState::Mode::Light << 1280;
        QTest::newRow("dark-fa-480") << true << ThemeState::Mode::Dark << 480;
        QTest::newRow("light-en-480") << false << ThemeState::Mode::Light << 480;
    }

    void cardAndToolsInBothLanguagesAndThemes()
    {
        QFETCH(bool, persian);
        QFETCH(ThemeState::Mode, mode);
        QFETCH(int, width);
        QVERIFY2(m_app.showLook(persian, mode == ThemeState::Mode::Dark, width), "the window never took the width");
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        QQuickItem *live = openOwnChannel();
        QVERIFY(live);
        auto *header = live->property("model").value<QObject *>()->property("channel").value<LiveChannelHeaderModel *>();
        QTRY_VERIFY_WITH_TIMEOUT(header->canModerate(), E2eApp::patience);

        // A bot's card: the owner may act on it.
        QQuickItem *button = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((button = shownButton(live, QStringLiteral("chatRowBan"))) != nullptr, E2eApp::patience);
        QQuickItem *column = findItem(live, QStringLiteral("liveChatColumn"));
        QVERIFY(column);
        // Emits the column's signal with the row's message, wrapped in a QVariant as a QML
        // signal's untyped parameter expects. The card model is looked up on the next line, so the
        // handler must create it during this call.
        QMetaObject::invokeMethod(column, "authorTapped", Q_ARG(QVariant, QVariant::fromValue(messageOf(button))));
        auto *card = live->findChild<ChatUserSheetModel *>();
        QVERIFY(card);
        QTRY_VERIFY_WITH_TIMEOUT(card->loaded(), E2eApp::patience);
        QVERIFY(card->showModControls());
        // Owning the channel gives the moderation controls but not the site-wide ban.
        QVERIFY(!card->showSiteBan());
        QQuickItem *controls = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((controls = findItem(m_view->contentItem(), QStringLiteral("chatUserModControls"))) && controls->isVisible(), E2eApp::patience);
        QTest::qWait(300);
        // In the 800 px high window the whole card shows, down to its last button.
        QQuickItem *scroller = findItem(m_view->contentItem(), QStringLiteral("chatUserScroller"));
        QVERIFY(scroller);
        // Half a pixel is allowed for fractional layout: content of 600.4 in a height of 600
        // passes, 600.6 fails.
        QVERIFY2(scroller->property("contentHeight").toReal() <= scroller->height() + 0.5,
                 qPrintable(QStringLiteral("%1 of %2").arg(scroller->property("contentHeight").toReal()).arg(scroller->height())));
        // A card that needs no scrolling could still hang below the window. With its top at 100
        // and a height of 720 it would end at 820, past 800.
        QVERIFY(scroller->mapToScene(QPointF(0, scroller->height())).y() <= m_view->height());
        shoot(QStringLiteral("moderation_card_") + tag);
        QTest::keyClick(m_view.get(), Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!controls->isVisible(), E2eApp::patience);

        // The mod tools, owner's four tabs.
        header->openModGear();
        auto *tools = live->findChild<ModToolsModel *>();
        QVERIFY(tools);
        QTRY_COMPARE_WITH_TIMEOUT(tools->tabCount(), 4, E2eApp::patience);
        QQuickItem *title = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((title = findItem(m_view->contentItem(), QStringLiteral("modToolsTitle"))) && title->isVisible(), E2eApp::patience);
        // Waits for the categories so that the screenshot shows them loaded.
        QTRY_VERIFY_WITH_TIMEOUT(!tools->categoryRows().isEmpty(), E2eApp::patience);
        QTest::qWait(300);
        shoot(QStringLiteral("moderation_tools_stream_") + tag);
        QQuickItem *settingsTab = findItem(m_view->contentItem(), QStringLiteral("modToolsTab2"));
        QVERIFY(settingsTab);
        QMetaObject::invokeMethod(settingsTab, "clicked");
        QTest::qWait(300);
        shoot(QStringLiteral("moderation_tools_settings_") + tag);
        QTest::keyClick(m_view.get(), Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!title->isVisible(), E2eApp::patience);
        closeLive(live);
        // Undoes the 480 px width. Language and theme stay as they are, since each data row sets
        // its own.
        m_view->resize(1280, 800);
    }

private:
    QQuickItem *openOwnChannel()
    {
        const StreamPreview own({.username = QStringLiteral("sarasoltani"), .title = QStringLiteral("Live"), .category = QStringLiteral("Valorant"), .isLive = true, .isZelvane = true, .userId = 101});
        Providers::get<Navigator>()->open(Routes::Live, {{QStringLiteral("preview"), QVariant::fromValue(own)}});
        QQuickItem *live = nullptr;
        // The newest one: the screen of a step before may still be on its way out.
        [&] {
            // On a timeout the macro returns without a value, which a function returning a pointer
            // does not allow. Inside the lambda it leaves only the lambda, `live` stays null, and
            // the caller's QVERIFY(live) ends the test.
            QTRY_VERIFY_WITH_TIMEOUT(findItems(m_view->rootObject(), QStringLiteral("liveScreen")).size() > 0, E2eApp::patience);
            live = findItems(m_view->rootObject(), QStringLiteral("liveScreen")).last();
        }();
        return live;
    }
    // Does not wait for the screen to disappear, which is why openOwnChannel takes the last one
    // found and cleanupTestCase does its own waiting.
    void closeLive(QQuickItem *live)
    {
        QMetaObject::invokeMethod(live->property("model").value<QObject *>(), "closeLive");
        Providers::get<Navigator>()->popToShell();
    }
    void shoot(const QString &name)
    {
        QTest::qWait(50);
        // The directory macro must be a string literal, as it is joined to the rest at compile
        // time. "moderation_fullscreen_card" becomes e2e_moderation_fullscreen_card.png. A failed
        // save marks the test failed but returns only from this helper, so the caller carries on.
        QVERIFY(m_view->grabWindow().save(QStringLiteral(ZV_SCREENSHOT_DIR "/e2e_%1.png").arg(name)));
    }

    E2eApp m_app;
    // A reference to the app's own pointer, not a second owner, so it sees the view whenever the
    // app sets it. It must stay declared after m_app, which it is bound to.
    std::unique_ptr<QQuickView> &m_view = m_app.view;
};

QTEST_MAIN(TestE2eModeration)
#include "tst_e2e_moderation.moc"
