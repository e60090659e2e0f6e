// The real app against the dev service and its payment gateway: a signed-in viewer opens a channel's
// live screen, subscribes from the channel header at tier 2 for three months, pays on the gateway's
// page, sees the header say so and sends a line with one of the channel's subscriber emoji in the same
// chat at once. Screenshots of the subscribe page in both languages and themes at 1280 and 480 px,
// and of the header afterwards, go to tests/screenshots/.
#include "chat/chatmessage.h"
#include "chat/chatrichtext.h"
#include "chat/ui/emojicatalogue.h"
#include "chat/ui/livechatlist.h"
#include "core/navigation/navigator.h"
#include "core/text/s.h"
#include "core/values/streampreview.h"
#include "host/webenginestart.h"
#include "live/ui/livechannelheadermodel.h"
#include "support/e2eapp.h"
#include "support/e2elooks.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickView>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using QuickItems::findItem;
using QuickItems::findItems;

namespace {

using E2eLooks::Look;
constexpr const auto &looks = E2eLooks::all;

// A live channel with three tiers, outside the packs every viewer of the dev service has.
const StreamPreview &channel()
{
    static const StreamPreview preview({.username = QStringLiteral("mehdi_tar"), .title = QStringLiteral("Live"), .category = QStringLiteral("Music"), .displayName = QString::fromUtf8("مهدی تار"), .isLive = true, .isZelvane = true, .userId = 104});
    return preview;
}

// One of that channel's subscriber emoji, as the service names them.
const QString emojiName = QStringLiteral("sub_hype_mehdi_");

QObject *model(QObject *item)
{
    return item ? item->property("model").value<QObject *>() : nullptr;
}

} // namespace

class TestE2eSubscribe : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_app.start({}, QStringLiteral("sara_dev"), QStringLiteral("zelvane-sara")));
        connect(Providers::get<Navigator>(), &Navigator::noticeChanged, this, [this] {
            if (const QString text = Providers::get<Navigator>()->notice(); !text.isEmpty())
                m_notices << text;
        });
    }
    void cleanupTestCase()
    {
        Providers::get<Navigator>()->popToShell();
        QTRY_VERIFY_WITH_TIMEOUT(findItems(m_view->rootObject(), QStringLiteral("liveScreen")).isEmpty(), E2eApp::patience);
        m_app.stop();
    }
    void init()
    {
        // A warning of our own QML on these pages is a fault.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("Zelvane/Account/subscriptions/|Zelvane/Live/LiveChannelHeader")));
        m_app.showLook(false, true, 1280);
    }

    void subscribeFromTheLiveScreenThenUseTheChannelsEmoji()
    {
        Providers::get<Navigator>()->open(Routes::Live, {{QStringLiteral("preview"), QVariant::fromValue(channel())}});
        QQuickItem *live = m_app.waitForItem(QStringLiteral("liveScreen"));
        QVERIFY(live);
        auto *header = model(live)->property("channel").value<LiveChannelHeaderModel *>();
        auto *emojis = model(live)->property("chatEmojis").value<EmojiCatalogue *>();
        auto *chat = model(live)->property("chatList").value<LiveChatList *>();
        QVERIFY(header && emojis && chat);
        // The chat runs and its first packs are in: this channel's is not among them.
        QTRY_VERIFY_WITH_TIMEOUT(chat->rowCount() >= 12 && !emojis->streamerPacks().isEmpty(), E2eApp::patience);
        QVERIFY(!emojis->emojiMap().contains(emojiName));
        QVERIFY(!header->isSubscribed());

        QVERIFY(m_app.clickShown(QStringLiteral("collapsedSub")));
        QQuickItem *page = m_app.waitForItem(QStringLiteral("subscribeScreen"));
        QVERIFY(page);
        QObject *vm = model(page);
        QTRY_VERIFY_WITH_TIMEOUT(!vm->property("loading").toBool(), E2eApp::patience);
        QVERIFY(!vm->property("hasError").toBool());
        QCOMPARE(vm->property("tierTabs").toList().size(), 3);
        QCOMPARE(vm->property("displayName").toString(), channel().name());

        QVERIFY(m_app.clickShown(QStringLiteral("subTier2")));
        QVERIFY(m_app.clickShown(QStringLiteral("subMonths3")));
        QTRY_COMPARE_WITH_TIMEOUT(vm->property("badgeUrl").toString().endsWith(QLatin1String("/uploads/sub_badges/month3.png")), true,
                                  E2eApp::patience);
        // 3 × 119,000 less 5% (to the thousand), and a tenth of VAT on top.
        QCOMPARE(vm->property("dueText").toString(), S::tomanAmount(372900));
        QTRY_VERIFY_WITH_TIMEOUT(findItem(page, QStringLiteral("subBadgeImage"))->property("ready").toBool(), E2eApp::patience);
        for (const Look &look : looks) {
            QVERIFY(m_app.showLook(look.persian, look.dark, look.width));
            shoot(QStringLiteral("subscribe_") + QLatin1String(look.tag));
        }
        QVERIFY(m_app.showLook(false, true, 1280));

        QVERIFY(m_app.clickShown(QStringLiteral("subBuy")));
        QQuickItem *payment = m_app.waitForItem(QStringLiteral("paymentPage"));
        QQuickItem *web = payment ? m_app.waitForItem(QStringLiteral("paymentWeb")) : nullptr;
        QVERIFY(web);
        QTRY_VERIFY_WITH_TIMEOUT(web->property("url").toUrl().path() == QLatin1String("/gateway") && !web->property("loading").toBool()
                                     && !model(payment)->property("loading").toBool(),
                                 E2eApp::patience);
        QCOMPARE(findItem(payment, QStringLiteral("paymentTitle"))->property("text").toString(), S::paySubscription());
        QVERIFY(QMetaObject::invokeMethod(web, "runJavaScript", Q_ARG(QString, QStringLiteral("document.querySelector('#pay').click()"))));

        // Paid: the gateway goes back to the site's slow verify page, which says nothing of the
        // payment. The page answers "unknown" once it has loaded; the subscribe page reads the status
        // again, finds this payment (tier 2, an end three months on), says so, shows the pill and
        // offers nothing more.
        QTRY_VERIFY_WITH_TIMEOUT(findItems(m_view->rootObject(), QStringLiteral("paymentPage")).isEmpty(), E2eApp::patience);
        QTRY_VERIFY_WITH_TIMEOUT(!vm->property("buying").toBool(), E2eApp::patience);
        QVERIFY(!findItems(m_view->rootObject(), QStringLiteral("subscribeScreen")).isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(m_notices.contains(PaymentOutcomes::noticeText(PaymentOutcome::Success)), E2eApp::patience);
        QCOMPARE(vm->property("subscribedText").toString(), S::currentlySubbed(2));
        QVERIFY(!vm->property("canBuy").toBool());
        QVERIFY(!findItem(page, QStringLiteral("subBuy"))->property("enabled").toBool());
        QVERIFY(findItem(page, QStringLiteral("subCurrentPill"))->isVisible());
        for (const Look &look : {looks[0], looks[3]}) {
            QVERIFY(m_app.showLook(look.persian, look.dark, look.width));
            shoot(QStringLiteral("subscribe_paid-unknown_") + QLatin1String(look.tag));
        }
        QVERIFY(m_app.showLook(false, true, 1280));
        // Leaving it: the live screen hears the subscription is on and reads the status again.
        QVERIFY(Providers::get<Navigator>()->back());
        QTRY_VERIFY_WITH_TIMEOUT(findItems(m_view->rootObject(), QStringLiteral("subscribeScreen")).isEmpty(), E2eApp::patience);
        QTRY_VERIFY_WITH_TIMEOUT(header->isSubscribed(), E2eApp::patience);
        QCOMPARE(header->subTier(), qint64(2));
        QCOMPARE(header->subLabel(), S::subTier(2));
        // The channel's pack, at once.
        QTRY_VERIFY_WITH_TIMEOUT(emojis->emojiMap().contains(emojiName), E2eApp::patience);
        QCOMPARE(emojis->streamerPacks().first().streamerId, qint64(104));

        // The collapsed header: the gold star and its "Subscribed" tip under the pointer.
        QQuickItem *star = m_app.shownItem(QStringLiteral("collapsedSubButton"));
        QVERIFY(star);
        QTest::mouseMove(m_view.get(), star->mapToScene(QPointF(star->width() / 2, star->height() / 2)).toPoint());
        QTRY_VERIFY_WITH_TIMEOUT(star->property("hovered").toBool(), E2eApp::patience);
        QTest::qWait(900); // the tooltip's delay
        shoot(QStringLiteral("header-subscribed_dark-en"));
        header->expand();
        QTest::mouseMove(m_view.get(), QPoint(5, 5));
        QTRY_VERIFY_WITH_TIMEOUT(m_app.shownItem(QStringLiteral("subChip")), E2eApp::patience);
        QTest::qWait(400); // the header's growth
        shoot(QStringLiteral("header-subscribed-expanded_dark-en"));
        QVERIFY(m_app.showLook(true, false, 1280));
        shoot(QStringLiteral("header-subscribed-expanded_light-fa"));
        QVERIFY(m_app.showLook(false, true, 1280));

        // A line with the new emoji, sent in the same chat: it comes back drawn with its picture.
        QQuickItem *field = findItem(live, QStringLiteral("liveChatField"));
        QVERIFY(field);
        const QString line = QStringLiteral("thanks! :%1:").arg(emojiName);
        field->setProperty("text", line);
        QVERIFY(m_app.click(findItem(live, QStringLiteral("liveChatSend"))));
        const auto sentWithPicture = [&] {
            for (int i = 0; i < chat->rowCount(); ++i) {
                const QModelIndex at = chat->index(i);
                const ChatMessage m = chat->data(at, LiveChatList::MessageRole).value<ChatMessage>();
                const ChatRichLine rich = chat->data(at, LiveChatList::RichRole).value<ChatRichLine>();
                if (m.id() > 0 && m.message() == line
                    && std::any_of(rich.pictures.cbegin(), rich.pictures.cend(), [](const QVariant &p) {
                           return p.toMap().value(QStringLiteral("source")).toString().contains(emojiName);
                       }))
                    return true;
            }
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(sentWithPicture(), E2eApp::patience);
        QTest::qWait(400);
        shoot(QStringLiteral("emoji-sent_dark-en"));

        QMetaObject::invokeMethod(model(live), "closeLive");
        Providers::get<Navigator>()->popToShell();
        QTRY_VERIFY_WITH_TIMEOUT(findItems(m_view->rootObject(), QStringLiteral("liveScreen")).isEmpty(), E2eApp::patience);
    }

private:
    void shoot(const QString &name) { QVERIFY(m_app.shoot(QStringLiteral("subscribe_") + name)); }

    E2eApp m_app;
    std::unique_ptr<QQuickView> &m_view = m_app.view;
    QStringList m_notices;
};

int main(int argc, char *argv[])
{
    WebEngineStart::prepareBeforeApplication();
    QGuiApplication app(argc, argv);
    TestE2eSubscribe test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_e2e_subscribe.moc"
