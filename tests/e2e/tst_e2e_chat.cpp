// The real app against the dev service with a busy chat: rows with replies, emoji (one moving) and
// links in both languages and themes at both widths; a reply sent to a line comes back quoting it;
// the emoji picker and the chat settings open over the screen. Screenshots go to tests/screenshots/.
#include "chat/chatprefsstate.h"
#include "chat/ui/livechatmodel.h"
#include "core/config/appconfig.h"
#include "core/settings/localestate.h"
#include "core/settings/themestate.h"
#include "session/authstate.h"
#include "shell/ui/appmain.h"
#include "shell/ui/zelvaneapp.h"
#include "support/quickitems.h"
#include "core/storage/preferences.h"
#include "support/testenv.h"

#include <QDir>
#include <QProcess>
#include <QQuickItem>
#include <QQuickView>
#include <QRegularExpression>
#include <QtTest>

using QuickItems::findItem;

class TestE2eChat : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        m_service.setProgram(QStringLiteral(ZV_DEVSERVICE));
        m_service.setArguments({QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--chat-port"),
                                QStringLiteral("0"), QStringLiteral("--seed"), QStringLiteral("7"),
                                QStringLiteral("--chat-rate"), QStringLiteral("4")});
        m_service.setProcessChannelMode(QProcess::SeparateChannels);
        m_service.start();
        QVERIFY2(m_service.waitForStarted(), qPrintable(m_service.errorString()));
        QByteArray said;
        const QRegularExpression site(QStringLiteral("^listening on (\\d+)$"), QRegularExpression::MultilineOption);
        const QRegularExpression chat(QStringLiteral("^chat listening on (\\d+)$"), QRegularExpression::MultilineOption);
        QTRY_VERIFY_WITH_TIMEOUT((said += m_service.readAllStandardOutput(), chat.match(QString::fromUtf8(said)).hasMatch()), 10000);
        const QString siteUrl = QStringLiteral("http://127.0.0.1:") + site.match(QString::fromUtf8(said)).captured(1);
        m_env = std::make_unique<TestEnv>(siteUrl);
        // This build's release notes count as read: no changelog over the pages.
        Preferences::instance().setInt(QStringLiteral("zv_changelog_seen_code"), 38);
        AppConfig::setChatUrl(QStringLiteral("http://127.0.0.1:") + chat.match(QString::fromUtf8(said)).captured(1));
        QDir().mkpath(QStringLiteral(ZV_SCREENSHOT_DIR));
    }

    void cleanupTestCase()
    {
        m_view.reset();
        delete ZelvaneApp::instance();
        m_env.reset();
        m_service.terminate();
        m_service.waitForFinished(5000);
    }

    void aBusyChatWithRepliesEmojiAndLinks()
    {
        m_view = std::make_unique<QQuickView>();
        m_view->setResizeMode(QQuickView::SizeRootObjectToView);
        m_view->resize(1280, 800);
        runSync(zelvane::appMain(m_view.get()));
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
        QTRY_VERIFY_WITH_TIMEOUT(ZelvaneApp::instance()->splashDone(), 5000);
        QVERIFY(runSync(Providers::get<AuthState>()->login(QStringLiteral("sara_dev"), QStringLiteral("zelvane-sara"))));

        QQuickItem *root = m_view->rootObject();
        QQuickItem *card = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((card = findItem(root, QStringLiteral("streamCard"))) && card->width() > 0, 10000);
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, card->mapToScene(QPointF(card->width() / 2, card->height() / 3)).toPoint());
        QTRY_VERIFY_WITH_TIMEOUT((m_live = findItem(root, QStringLiteral("liveScreen"))) != nullptr, 5000);
        m_chat = m_live->property("model").value<QObject *>()->property("chat").value<LiveChatModel *>();
        QVERIFY(m_chat);
        QTRY_VERIFY_WITH_TIMEOUT(m_chat->rowCount() >= 12, 10000);

        // The busy chat brings replies, custom emoji (the moving one too) and links.
        QTRY_VERIFY_WITH_TIMEOUT(anyRow([](const ChatMessage &m, const ChatRichLine &) { return m.hasReply(); }), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(anyRow([](const ChatMessage &, const ChatRichLine &r) { return std::any_of(r.pictures.begin(), r.pictures.end(), [](const QVariant &p) {
                return p.toMap().value(QStringLiteral("animated")).toBool();
            });
        }), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(anyRow([](const ChatMessage &, const ChatRichLine &r) {
            return std::any_of(r.pieces.begin(), r.pieces.end(), [](const ChatRichPiece &p) { return p.kind == ChatRichPiece::Kind::Link; });
        }), 15000);

        const struct { const char *tag; bool persian; ThemeState::Mode mode; int width; } looks[] = {
            {"dark-en", false, ThemeState::Mode::Dark, 1280}, {"light-fa", true, ThemeState::Mode::Light, 1280},
            {"light-en", false, ThemeState::Mode::Light, 1280}, {"dark-fa", true, ThemeState::Mode::Dark, 1280},
            {"dark-fa-480", true, ThemeState::Mode::Dark, 480}, {"light-en-480", false, ThemeState::Mode::Light, 480}};
        for (const auto &look : looks) {
            m_view->resize(look.width, 800);
            Providers::get<LocaleState>()->setPersianNow(look.persian);
            Providers::get<ThemeState>()->setModeNow(look.mode);
            QTest::qWait(600); // a few new lines and emoji pictures
            QVERIFY(m_view->grabWindow().save(QStringLiteral(ZV_SCREENSHOT_DIR "/e2e_chat_%1.png").arg(QLatin1String(look.tag))));
        }
        m_view->resize(1280, 800);
        Providers::get<LocaleState>()->setPersianNow(false);
        Providers::get<ThemeState>()->setModeNow(ThemeState::Mode::Dark);
    }

    // The viewer answers a line; the stored message comes back quoting it.
    void aReplyGoesOutAndComesBackQuoted()
    {
        QVERIFY(m_chat && m_live);
        const int last = m_chat->rowCount() - 1;
        const ChatMessage target = m_chat->data(m_chat->index(last), LiveChatModel::MessageRole).value<ChatMessage>();
        QVERIFY(target.id() > 0);
        m_chat->setReplyTarget(target);
        QQuickItem *banner = findItem(m_live, QStringLiteral("liveReplyBanner"));
        QTRY_VERIFY(banner && banner->isVisible());
        QQuickItem *field = findItem(m_live, QStringLiteral("liveChatField"));
        QVERIFY(field);
        field->setProperty("text", QStringLiteral("thanks @reza_plays, see www.zelvane.example :zv_gg:"));
        QTest::qWait(100);
        QVERIFY(m_view->grabWindow().save(QStringLiteral(ZV_SCREENSHOT_DIR "/e2e_chat_reply-banner_dark-en.png")));
        QQuickItem *send = findItem(m_live, QStringLiteral("liveChatSend"));
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, send->mapToScene(QPointF(send->width() / 2, send->height() / 2)).toPoint());
        QTRY_VERIFY_WITH_TIMEOUT(anyRow([&](const ChatMessage &m, const ChatRichLine &) {
            return m.id() > 0 && m.replyToId() == target.id() && m.message().startsWith(QLatin1String("thanks"));
        }), 10000);
        QVERIFY(!m_chat->hasReplyTarget());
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
            QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint());
            QQuickItem *tabs = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT((tabs = findItem(m_view->contentItem(), QStringLiteral("emojiTabs"))) && tabs->isVisible(), 10000);
            QVERIFY(m_chat->showGifTab());
            QCOMPARE(tabs->property("count").toInt(), 4);
            QTest::qWait(400);
            QVERIFY(m_view->grabWindow().save(QStringLiteral(ZV_SCREENSHOT_DIR "/e2e_chat_picker_dark-%1.png").arg(persian ? "fa" : "en")));
            // The site tab with its pictures.
            tabs->setProperty("currentIndex", 1);
            QTest::qWait(500);
            QVERIFY(m_view->grabWindow().save(QStringLiteral(ZV_SCREENSHOT_DIR "/e2e_chat_picker-site_dark-%1.png").arg(persian ? "fa" : "en")));
            QQuickItem *wave = findItem(m_view->contentItem(), QStringLiteral("emoji_zv_wave"));
            QVERIFY(wave);
            QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, wave->mapToScene(QPointF(wave->width() / 2, wave->height() / 2)).toPoint());
            QTRY_VERIFY(!tabs->isVisible());
            QTRY_VERIFY(!m_chat->emojiLoading());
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
        const struct { const char *tag; bool persian; ThemeState::Mode mode; } looks[] = {
            {"dark-en", false, ThemeState::Mode::Dark}, {"light-fa", true, ThemeState::Mode::Light}};
        for (const auto &look : looks) {
            Providers::get<LocaleState>()->setPersianNow(look.persian);
            Providers::get<ThemeState>()->setModeNow(look.mode);
            QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint());
            QQuickItem *preview = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT((preview = findItem(m_view->contentItem(), QStringLiteral("chatPrefsPreview"))) && preview->isVisible(), 5000);
            prefs->setShowTimestamps(true);
            prefs->setFontSize(16);
            prefs->setFontColor(QColor::fromRgba(0xFF34D399));
            QTest::qWait(400);
            QVERIFY(findItem(m_view->contentItem(), QStringLiteral("chatPrefsPreviewTime"))->isVisible());
            QVERIFY(m_view->grabWindow().save(QStringLiteral(ZV_SCREENSHOT_DIR "/e2e_chat_prefs_%1.png").arg(QLatin1String(look.tag))));
            QTest::keyClick(m_view.get(), Qt::Key_Escape);
            QTRY_VERIFY(!preview->isVisible());
            // The rows follow: the time shows beside the names.
            QTest::qWait(300);
            QVERIFY(m_view->grabWindow().save(QStringLiteral(ZV_SCREENSHOT_DIR "/e2e_chat_with-prefs_%1.png").arg(QLatin1String(look.tag))));
            prefs->setShowTimestamps(false);
            prefs->setFontSize(13.5);
            prefs->setFontColor(QColor());
        }
    }

private:
    bool anyRow(const std::function<bool(const ChatMessage &, const ChatRichLine &)> &test) const
    {
        for (int i = 0; i < m_chat->rowCount(); ++i) {
            const QModelIndex at = m_chat->index(i);
            if (test(m_chat->data(at, LiveChatModel::MessageRole).value<ChatMessage>(),
                     m_chat->data(at, LiveChatModel::RichRole).value<ChatRichLine>()))
                return true;
        }
        return false;
    }

    QProcess m_service;
    std::unique_ptr<TestEnv> m_env;
    std::unique_ptr<QQuickView> m_view;
    QQuickItem *m_live = nullptr;
    LiveChatModel *m_chat = nullptr;
};

QTEST_MAIN(TestE2eChat)
#include "tst_e2e_chat.moc"
