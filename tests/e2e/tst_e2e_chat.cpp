// The real app against the dev service with a busy chat: rows with replies, emoji (one moving) and
// links in both languages and themes at both widths; a reply sent to a line comes back quoting it;
// the emoji picker and the chat settings open over the screen. Screenshots go to tests/screenshots/.
#include "chat/chatprefsstate.h"
#include "chat/ui/emojicatalogue.h"
#include "chat/ui/livechatcomposer.h"
#include "chat/ui/livechatlist.h"
#include "core/settings/localestate.h"
#include "core/settings/themestate.h"
#include "session/authstate.h"
#include "support/e2eapp.h"

#include <QQuickItem>
#include <QQuickView>
#include <QTest>

using QuickItems::findItem;

class TestE2eChat : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_app.startService({QStringLiteral("--chat-rate"), QStringLiteral("4")})); }
    void cleanupTestCase()
    {
        m_app.stop();
        // The rows the chat's lists let go of went with the window, not later with the application
        // object (a moving emoji still loading then reached into the engine, gone by then).
        QVERIFY(qApp->findChildren<QQuickItem *>().isEmpty());
    }

    void aBusyChatWithRepliesEmojiAndLinks()
    {
        QVERIFY(m_app.startApp());
        QVERIFY(m_app.signIn(QStringLiteral("sara_dev"), QStringLiteral("zelvane-sara")));

        QQuickItem *root = m_view->rootObject();
        QQuickItem *card = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((card = findItem(root, QStringLiteral("streamCard"))) && card->width() > 0, E2eApp::patience);
        QVERIFY(m_app.click(card, QPointF(card->width() / 2, card->height() / 3)));
        QTRY_VERIFY_WITH_TIMEOUT((m_live = findItem(root, QStringLiteral("liveScreen"))) != nullptr, E2eApp::patience);
        QObject *model = m_live->property("model").value<QObject *>();
        m_chat = model->property("chatList").value<LiveChatList *>();
        m_composer = model->property("chatComposer").value<LiveChatComposer *>();
        m_emojis = model->property("chatEmojis").value<EmojiCatalogue *>();
        QVERIFY(m_chat && m_composer && m_emojis);
        QTRY_VERIFY_WITH_TIMEOUT(m_chat->rowCount() >= 12, E2eApp::patience);

        // The busy chat brings replies, custom emoji (the moving one too) and links.
        QTRY_VERIFY_WITH_TIMEOUT(anyRow([](const ChatMessage &m, const ChatRichLine &) { return m.hasReply(); }), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(anyRow([](const ChatMessage &, const ChatRichLine &r) {
                                     return std::any_of(r.pictures.begin(), r.pictures.end(), [](const QVariant &p) {
                                         return p.toMap().value(QStringLiteral("animated")).toBool();
                                     });
                                 }),
                                 15000);
        QTRY_VERIFY_WITH_TIMEOUT(anyRow([](const ChatMessage &, const ChatRichLine &r) {
                                     return std::any_of(r.pieces.begin(), r.pieces.end(), [](const ChatRichPiece &p) { return p.kind == ChatRichPiece::Kind::Link; });
                                 }),
                                 15000);
        // The site's still emoji show in the lines from the start, the picker never opened.
        QTRY_VERIFY_WITH_TIMEOUT(aStillPictureShows(), 15000);

        const struct
        {
            const char *tag;
            bool persian;
            ThemeState::Mode mode;
            int width;
        } looks[] = {
            {"dark-en", false, ThemeState::Mode::Dark, 1280}, {"light-fa", true, ThemeState::Mode::Light, 1280}, {"light-en", false, ThemeState::Mode::Light, 1280}, {"dark-fa", true, ThemeState::Mode::Dark, 1280}, {"dark-fa-480", true, ThemeState::Mode::Dark, 480}, {"light-en-480", false, ThemeState::Mode::Light, 480}};
        for (const auto &look : looks) {
            QVERIFY2(m_app.showLook(look.persian, look.mode == ThemeState::Mode::Dark, look.width), "the window never took the width");
            QTest::qWait(600); // a few new lines and emoji pictures
            QVERIFY(m_view->grabWindow().save(QStringLiteral(ZV_SCREENSHOT_DIR "/e2e_chat_%1.png").arg(QLatin1String(look.tag))));
        }
        QVERIFY2(m_app.showLook(false, true, 1280), "the window never took the width");
    }

    // The viewer answers a line; the stored message comes back quoting it.
    void aReplyGoesOutAndComesBackQuoted()
    {
        QVERIFY(m_chat && m_live);
        const int last = m_chat->rowCount() - 1;
        const ChatMessage target = m_chat->data(m_chat->index(last), LiveChatList::MessageRole).value<ChatMessage>();
        QVERIFY(target.id() > 0);
        m_composer->setReplyTarget(target);
        QQuickItem *banner = findItem(m_live, QStringLiteral("liveReplyBanner"));
        QTRY_VERIFY_WITH_TIMEOUT(banner && banner->isVisible(), E2eApp::patience);
        QQuickItem *field = findItem(m_live, QStringLiteral("liveChatField"));
        QVERIFY(field);
        field->setProperty("text", QStringLiteral("thanks @reza_plays, see www.zelvane.example :zv_gg:"));
        QTest::qWait(100);
        QVERIFY(m_view->grabWindow().save(QStringLiteral(ZV_SCREENSHOT_DIR "/e2e_chat_reply-banner_dark-en.png")));
        QQuickItem *send = findItem(m_live, QStringLiteral("liveChatSend"));
        QVERIFY(m_app.click(send));
        QTRY_VERIFY_WITH_TIMEOUT(anyRow([&](const ChatMessage &m, const ChatRichLine &) {
                                     return m.id() > 0 && m.replyToId() == target.id() && m.message().startsWith(QLatin1String("thanks"));
                                 }),
                                 E2eApp::patience);
        QVERIFY(!m_composer->hasReplyTarget());
        QTest::qWait(300);
        QVERIFY(m_view->grabWindow().save(QStringLiteral(ZV_SCREENSHOT_DIR "/e2e_chat_replied_dark-en.png")));
    }

    // The picker: four tabs for a member on the plus plan; a pick goes into the input.
    void theEmojiPicker()
    {
        QVERIFY(m_chat && m_live);
        QQuickItem *button = findItem(m_live, QStringLiteral("liveChatEmoji"));
        QVERIFY(button);
        for (const bool persian : {false, true}) {
            Providers::get<LocaleState>()->setPersianNow(persian);
            QVERIFY(m_app.click(button));
            QQuickItem *tabs = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT((tabs = findItem(m_view->contentItem(), QStringLiteral("emojiTabs"))) && tabs->isVisible(), E2eApp::patience);
            QVERIFY(m_emojis->showGifTab());
            QCOMPARE(tabs->property("count").toInt(), 4);
            QTest::qWait(400);
            QVERIFY(m_view->grabWindow().save(QStringLiteral(ZV_SCREENSHOT_DIR "/e2e_chat_picker_dark-%1.png").arg(persian ? "fa" : "en")));
            // The site tab with its pictures.
            tabs->setProperty("currentIndex", 1);
            QTest::qWait(500);
            QVERIFY(m_view->grabWindow().save(QStringLiteral(ZV_SCREENSHOT_DIR "/e2e_chat_picker-site_dark-%1.png").arg(persian ? "fa" : "en")));
            QQuickItem *wave = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT((wave = findItem(m_view->contentItem(), QStringLiteral("emoji_zv_wave"))) != nullptr, E2eApp::patience);
            QVERIFY(m_app.click(wave));
            QTRY_VERIFY_WITH_TIMEOUT(!tabs->isVisible(), E2eApp::patience);
            QTRY_VERIFY_WITH_TIMEOUT(!m_emojis->loading(), E2eApp::patience);
        }
        QQuickItem *field = findItem(m_live, QStringLiteral("liveChatField"));
        QCOMPARE(field->property("text").toString(), QStringLiteral(":zv_wave::zv_wave:"));
        field->setProperty("text", QString());
        Providers::get<LocaleState>()->setPersianNow(false);
    }

    // The chat settings: the dialog over the screen, its preview following the choices.
    void theChatSettings()
    {
        QVERIFY(m_live);
        QQuickItem *button = findItem(m_live, QStringLiteral("liveChatPrefs"));
        QVERIFY(button);
        auto *prefs = Providers::get<ChatPrefsState>();
        const struct
        {
            const char *tag;
            bool persian;
            ThemeState::Mode mode;
        } looks[] = {
            {"dark-en", false, ThemeState::Mode::Dark}, {"light-fa", true, ThemeState::Mode::Light}};
        for (const auto &look : looks) {
            Providers::get<LocaleState>()->setPersianNow(look.persian);
            Providers::get<ThemeState>()->setModeNow(look.mode);
            QVERIFY(m_app.click(button));
            QQuickItem *preview = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT((preview = findItem(m_view->contentItem(), QStringLiteral("chatPrefsPreview"))) && preview->isVisible(), E2eApp::patience);
            prefs->setShowTimestamps(true);
            prefs->setFontSize(16);
            prefs->setFontColor(QColor::fromRgba(0xFF34D399));
            QTRY_VERIFY_WITH_TIMEOUT(findItem(m_view->contentItem(), QStringLiteral("chatPrefsPreviewTime"))
                                         && findItem(m_view->contentItem(), QStringLiteral("chatPrefsPreviewTime"))->isVisible(),
                                     E2eApp::patience);
            QTest::qWait(400); // the preview's restyling settles into a frame
            QVERIFY(m_view->grabWindow().save(QStringLiteral(ZV_SCREENSHOT_DIR "/e2e_chat_prefs_%1.png").arg(QLatin1String(look.tag))));
            QTest::keyClick(m_view.get(), Qt::Key_Escape);
            QTRY_VERIFY_WITH_TIMEOUT(!preview->isVisible(), E2eApp::patience);
            // The rows follow: the time shows beside the names.
            QTest::qWait(300);
            QVERIFY(m_view->grabWindow().save(QStringLiteral(ZV_SCREENSHOT_DIR "/e2e_chat_with-prefs_%1.png").arg(QLatin1String(look.tag))));
            prefs->setShowTimestamps(false);
            prefs->setFontSize(13.5);
            prefs->setFontColor(QColor());
        }
    }

private:
    // Whether a line on screen shows a still custom emoji's picture, loaded.
    bool aStillPictureShows() const
    {
        for (QQuickItem *slot : QuickItems::findItems(m_live, QStringLiteral("chatTextPicture"))) {
            auto *picture = slot->property("item").value<QQuickItem *>();
            if (picture && slot->isVisible() && !picture->inherits("QQuickAnimatedImage")
                && picture->property("status").toInt() == 1 /* Image.Ready */)
                return true;
        }
        return false;
    }

    bool anyRow(const std::function<bool(const ChatMessage &, const ChatRichLine &)> &test) const
    {
        for (int i = 0; i < m_chat->rowCount(); ++i) {
            const QModelIndex at = m_chat->index(i);
            if (test(m_chat->data(at, LiveChatList::MessageRole).value<ChatMessage>(),
                     m_chat->data(at, LiveChatList::RichRole).value<ChatRichLine>()))
                return true;
        }
        return false;
    }

    E2eApp m_app;
    std::unique_ptr<QQuickView> &m_view = m_app.view;
    QQuickItem *m_live = nullptr;
    LiveChatList *m_chat = nullptr;
    LiveChatComposer *m_composer = nullptr;
    EmojiCatalogue *m_emojis = nullptr;
};

QTEST_MAIN(TestE2eChat)
#include "tst_e2e_chat.moc"
