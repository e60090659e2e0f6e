// The real app against the dev service and its payment gateway (on the sign-in provider's second
// loopback origin): a signed-in viewer buys Zelo from the home's app bar and pays, cancels and fails
// on the gateway's page, cheers a channel from its live chat and sees the cheer line come in, opens
// the channel's donate link on the payment page, and reads the purchase and the cheer in Activity,
// opened from the own profile and from the settings. Screenshots of Buy Zelo, the payment page, the
// cheer sheet and Activity in both languages and themes at 1280 and 480 px go to tests/screenshots/.
#include "account/accountsession.h"
#include "account/wallet/zeloservice.h"
#include "chat/chatmessage.h"
#include "chat/ui/livechatlist.h"
#include "core/navigation/navigator.h"
#include "core/net/apiclient.h"
#include "core/settings/localestate.h"
#include "core/text/outsidetext.h"
#include "core/settings/themestate.h"
#include "core/text/s.h"
#include "core/values/streampreview.h"
#include "host/webenginestart.h"
#include "live/ui/livechannelheadermodel.h"
#include "session/authstate.h"
#include "support/e2eapp.h"
#include "support/e2elooks.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickView>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QVariantList>
#include <QVariantMap>
#include <algorithm>

using QuickItems::findItem;
using QuickItems::findItems;

namespace {

using E2eLooks::Look;
constexpr const auto &looks = E2eLooks::all;

// What the dev service starts the first sample account with.
constexpr qint64 startingBalance = 4200;
constexpr qint64 startingLifetimeSpent = 800;

// A channel of the service's own, with a donate link on its profile (written without a scheme).
const StreamPreview &channel()
{
    static const StreamPreview preview({.username = QStringLiteral("sarasoltani"), .title = QStringLiteral("Live"), .category = QStringLiteral("Valorant"), .displayName = QString::fromUtf8("سارا سلطانی"), .isLive = true, .isZelvane = true, .userId = 101});
    return preview;
}

QObject *model(QObject *item)
{
    return item ? item->property("model").value<QObject *>() : nullptr;
}

// A popup (the cheer sheet) of that name while it is shown; popups are no items.
QObject *findPopup(QQuickItem *under, const QString &name)
{
    if (!under)
        return nullptr;
    for (QObject *child : under->findChildren<QObject *>(name, Qt::FindDirectChildrenOnly))
        if (!qobject_cast<QQuickItem *>(child) && child->property("visible").toBool())
            return child;
    for (QQuickItem *item : under->childItems())
        if (QObject *found = findPopup(item, name))
            return found;
    return nullptr;
}

// The balance as the service holds it now.
qint64 serviceBalance()
{
    return runSync(ZeloService(ApiClient::instance(), *AccountSession::auth()).balance());
}

} // namespace

class TestE2eWallet : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_app.start({}, QStringLiteral("sara_dev"), QStringLiteral("zelvane-sara")));
        // Every notice the navigator shows, however briefly.
        connect(Providers::get<Navigator>(), &Navigator::noticeChanged, this, [this] {
            if (const QString text = Providers::get<Navigator>()->notice(); !text.isEmpty())
                m_notices << text;
        });
        QCOMPARE(serviceBalance(), startingBalance);
    }
    void cleanupTestCase()
    {
        // The live screens go first, while the app still runs.
        Providers::get<Navigator>()->popToShell();
        QTRY_VERIFY_WITH_TIMEOUT(findItems(m_view->rootObject(), QStringLiteral("liveScreen")).isEmpty(), E2eApp::patience);
        m_app.stop();
    }
    void init()
    {
        // A warning of the wallet's own QML (a TypeError, a binding loop) is a fault.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("Zelvane/Account/wallet/|Zelvane/Live/ZeloCheerSheet")));
        m_notices.clear();
        // No notice of a step before over the pages.
        Providers::get<Navigator>()->dismissNotice();
        m_app.showLook(false, true, 1280);
    }
    void cleanup()
    {
        if (QTest::currentTestFailed())
            m_app.backToShell();
    }

    // From the home's app bar to the gateway's page and back. The paid card is the one after the
    // place the service's list leaves empty (a null): the service counts only the packages, and the
    // order on its gateway is for the package the card shows.
    void buyThroughTheGateway_data()
    {
        QTest::addColumn<int>("card");
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<qint64>("credited");
        QTest::newRow("pay") << 2 << "#pay" << S::paymentSuccessMsg() << qint64(2500);
        QTest::newRow("cancel") << 0 << "#cancel" << S::paymentCanceledMsg() << qint64(0);
        QTest::newRow("fail") << 1 << "#fail" << S::paymentFailedMsg() << qint64(0);
    }
    void buyThroughTheGateway()
    {
        QFETCH(int, card);
        QFETCH(QString, link);
        QFETCH(QString, notice);
        QFETCH(qint64, credited);
        const qint64 before = m_balance;

        QQuickItem *page = openBuyZelo();
        QVERIFY(page);
        QObject *vm = model(page);
        QCOMPARE(findItem(page, QStringLiteral("zeloBalanceText"))->property("text").toString(), S::zeloCount(before));
        const QVariantList cards = vm->property("cards").toList();
        QCOMPARE(cards.size(), 5);
        const QStringList amounts{QStringLiteral("500"), QStringLiteral("1000"), QStringLiteral("2500")};
        QCOMPARE(cards.value(card).toMap().value("amountText").toString(), amounts.value(card));

        QQuickItem *web = openGateway(page, card);
        QVERIFY(web);
        QVERIFY(QMetaObject::invokeMethod(web, "runJavaScript",
                                          Q_ARG(QString, QStringLiteral("document.querySelector('%1').click()").arg(link))));
        // The page closes by itself once the browser is back on the site.
        QTRY_VERIFY_WITH_TIMEOUT(findItems(m_view->rootObject(), QStringLiteral("paymentPage")).isEmpty(), E2eApp::patience);
        QTRY_VERIFY_WITH_TIMEOUT(m_notices.contains(notice), E2eApp::patience);
        // The balance the page loads again afterwards is the service's.
        QTRY_VERIFY_WITH_TIMEOUT(!vm->property("buying").toBool() && !vm->property("loading").toBool(), E2eApp::patience);
        m_balance = before + credited;
        QCOMPARE(serviceBalance(), m_balance);
        QCOMPARE(vm->property("balanceText").toString(), S::zeloCount(m_balance));
        // Told once.
        QCOMPARE(m_notices, QStringList{notice});
        shoot(QStringLiteral("bought-") + QLatin1String(QTest::currentDataTag()) + QStringLiteral("_dark-en"));
        Providers::get<Navigator>()->popToShell();
        QVERIFY(m_app.waitForStacksAtRest());
    }

    // The chat input's bolt, a preset and a message: the cheer line of the viewer comes into the chat.
    void cheerFromTheLiveChat()
    {
        QQuickItem *live = openLive();
        QVERIFY(live);
        QObject *sheet = openCheerSheet(live);
        QVERIFY(sheet);
        QObject *vm = model(sheet);
        QCOMPARE(vm->property("balance").toLongLong(), m_balance);
        QCOMPARE(vm->property("streamerName").toString(), channel().name());
        // Max asks first, naming the whole balance; no sends nothing.
        QVERIFY(m_app.click(findItem(m_view->contentItem(), QStringLiteral("zeloMax"))));
        QTRY_VERIFY_WITH_TIMEOUT(E2eApp::clickable(findItem(m_view->contentItem(), QStringLiteral("zeloMaxNo"))), E2eApp::patience);
        QCOMPARE(findItem(m_view->contentItem(), QStringLiteral("zeloMaxQuestionText"))->property("text").toString(),
                 S::zeloMaxQuestion(m_balance));
        shoot(QStringLiteral("cheer-max-asks_dark-en"));
        QVERIFY(m_app.click(findItem(m_view->contentItem(), QStringLiteral("zeloMaxNo"))));
        QTRY_VERIFY_WITH_TIMEOUT(!vm->property("confirmingMax").toBool(), E2eApp::patience);
        QCOMPARE(serviceBalance(), m_balance);
        QVERIFY(m_app.click(findItem(m_view->contentItem(), QStringLiteral("zeloPreset_250"))));
        QTRY_COMPARE_WITH_TIMEOUT(vm->property("selectedAmount").toLongLong(), qint64(250), E2eApp::patience);
        QVERIFY(m_app.click(findItem(m_view->contentItem(), QStringLiteral("zeloMessageField"))));
        for (const char c : QByteArrayLiteral("gg"))
            QTest::keyClick(m_view.get(), c);
        QCOMPARE(vm->property("message").toString(), QStringLiteral("gg"));
        QCOMPARE(vm->property("messageCounter").toString(), QStringLiteral("2/200"));
        shoot(QStringLiteral("cheer-picked_dark-en"));

        QVERIFY(m_app.click(findItem(m_view->contentItem(), QStringLiteral("zeloCheerSend"))));
        QTRY_VERIFY_WITH_TIMEOUT(m_notices.contains(S::zeloCheerSent()), E2eApp::patience);
        QTRY_VERIFY_WITH_TIMEOUT(!findPopup(m_view->contentItem(), QStringLiteral("zeloCheerSheet")), E2eApp::patience);
        QCOMPARE(vm->property("error").toString(), QString());
        m_balance -= 250;
        QCOMPARE(serviceBalance(), m_balance);

        // The service's cheer line, the viewer's, in the channel's chat.
        auto *chat = model(live)->property("chatList").value<LiveChatList *>();
        QVERIFY(chat);
        const auto cheered = [chat] {
            for (int i = 0; i < chat->rowCount(); ++i) {
                const ChatMessage m = chat->data(chat->index(i), LiveChatList::MessageRole).value<ChatMessage>();
                if (m.isZeloEvent() && m.username() == QLatin1String("sara_dev") && m.message() == QString::fromUtf8("cheered 250 Zelo ⚡ gg"))
                    return true;
            }
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(cheered(), E2eApp::patience);
        shoot(QStringLiteral("cheered_dark-en"));

        // Opened again, the sheet reads the balance that is left.
        sheet = openCheerSheet(live);
        QVERIFY(sheet);
        QCOMPARE(model(sheet)->property("balanceText").toString(), S::zeloBolt(m_balance));
        QMetaObject::invokeMethod(sheet, "close");
        QTRY_VERIFY_WITH_TIMEOUT(!findPopup(m_view->contentItem(), QStringLiteral("zeloCheerSheet")), E2eApp::patience);
        closeLive(live);
    }

    // The channel header's donate button: the channel's own link on the payment page under the
    // donate title; leaving by the bar's Cancel says so on the live screen.
    void donateThroughTheChannelsLink()
    {
        QQuickItem *live = openLive();
        QVERIFY(live);
        auto *header = model(live)->property("channel").value<LiveChannelHeaderModel *>();
        QVERIFY(header);
        QTRY_COMPARE_WITH_TIMEOUT(header->property("donateLink").toString(), QStringLiteral("pay.zelvane.test/donate/sarasoltani"), E2eApp::patience);
        QSignalSpy snacks(model(live), SIGNAL(snackBar(QString, int)));
        QQuickItem *donate = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((donate = m_app.shownItem(QStringLiteral("collapsedDonate")))
                                     || (donate = m_app.shownItem(QStringLiteral("donateChip"))),
                                 E2eApp::patience);
        QVERIFY(m_app.click(donate));
        QQuickItem *page = m_app.waitForItem(QStringLiteral("paymentPage"));
        QVERIFY(page);
        QCOMPARE(page->property("url").toString(), QStringLiteral("https://pay.zelvane.test/donate/sarasoltani"));
        QCOMPARE(findItem(page, QStringLiteral("paymentTitle"))->property("text").toString(), S::donateTitle(channel().name()));
        QTRY_VERIFY_WITH_TIMEOUT(model(page)->property("webShown").toBool(), E2eApp::patience);
        QCOMPARE(model(page)->property("startUrl").toUrl(), QUrl(QStringLiteral("https://pay.zelvane.test/donate/sarasoltani")));
        QVERIFY(m_app.clickShown(QStringLiteral("paymentCancel")));
        QTRY_VERIFY_WITH_TIMEOUT(findItems(m_view->rootObject(), QStringLiteral("paymentPage")).isEmpty(), E2eApp::patience);
        QTRY_VERIFY_WITH_TIMEOUT(std::any_of(snacks.cbegin(), snacks.cend(), [](const QList<QVariant> &s) {
                                     return s.value(0).toString() == S::paymentCanceledMsg();
                                 }),
                                 E2eApp::patience);
        // Nothing was paid in the app.
        QCOMPARE(serviceBalance(), m_balance);
        closeLive(live);
    }

    // The purchase and the cheer, newest first, with the balance and the Zelo spent so far: from the
    // own profile, and the same from the settings page.
    void activityShowsThePurchaseAndTheCheer()
    {
        Providers::get<Navigator>()->open(Routes::OwnProfile);
        QQuickItem *profile = m_app.waitForItem(QStringLiteral("profileScreen"));
        QVERIFY(profile);
        QVERIFY(clickInView(findItem(profile, QStringLiteral("ownActivity"))));
        checkActivity();
        Providers::get<Navigator>()->popToShell();
        QVERIFY(m_app.waitForStacksAtRest());

        Providers::get<Navigator>()->open(Routes::Settings);
        QQuickItem *settings = m_app.waitForItem(QStringLiteral("settingsScreen"));
        QVERIFY(settings);
        QVERIFY(clickInView(findItem(settings, QStringLiteral("settingsActivity"))));
        checkActivity();
        Providers::get<Navigator>()->popToShell();
        QVERIFY(m_app.waitForStacksAtRest());
    }

    // The four pages in every look. The payment page is left by its bar's Cancel: nothing is credited.
    void theWalletInEveryLook()
    {
        QQuickItem *page = openBuyZelo();
        QVERIFY(page);
        for (const Look &look : looks) {
            QVERIFY(m_app.showLook(look.persian, look.dark, look.width));
            shoot(QStringLiteral("buyzelo_") + QLatin1String(look.tag));
        }
        // Opened in each language, so that its bar's title is that language's.
        for (const bool persian : {false, true}) {
            QVERIFY(m_app.showLook(persian, true, 1280));
            QQuickItem *web = openGateway(page, 0);
            QVERIFY(web);
            for (const Look &look : looks) {
                if (look.persian != persian)
                    continue;
                QVERIFY(m_app.showLook(look.persian, look.dark, look.width));
                QVERIFY(webLaidOut(web));
                shoot(QStringLiteral("payment_") + QLatin1String(look.tag));
            }
            QVERIFY(m_app.showLook(persian, true, 1280));
            QVERIFY(m_app.settle());
            m_notices.clear();
            QVERIFY(m_app.clickShown(QStringLiteral("paymentCancel")));
            QTRY_VERIFY_WITH_TIMEOUT(m_notices.contains(S::paymentCanceledMsg()), E2eApp::patience);
            QTRY_VERIFY_WITH_TIMEOUT(!model(page)->property("buying").toBool() && !model(page)->property("loading").toBool(), E2eApp::patience);
            QCOMPARE(serviceBalance(), m_balance);
        }
        QVERIFY(m_app.showLook(false, true, 1280));
        Providers::get<Navigator>()->popToShell();
        QVERIFY(m_app.waitForStacksAtRest());

        QQuickItem *live = openLive();
        QVERIFY(live);
        QObject *sheet = openCheerSheet(live);
        QVERIFY(sheet);
        Providers::get<Navigator>()->dismissNotice();
        // With Max's question up, in each language's words.
        QVERIFY(QMetaObject::invokeMethod(model(sheet), "cheerMax"));
        for (const Look &look : looks) {
            QVERIFY(m_app.showLook(look.persian, look.dark, look.width));
            QCOMPARE(findItem(m_view->contentItem(), QStringLiteral("zeloMaxQuestionText"))->property("text").toString(),
                     S::zeloMaxQuestion(m_balance));
            shoot(QStringLiteral("cheer_") + QLatin1String(look.tag));
        }
        QVERIFY(m_app.showLook(false, true, 1280));
        QVERIFY(QMetaObject::invokeMethod(model(sheet), "cancelMax"));
        QMetaObject::invokeMethod(sheet, "close");
        QTRY_VERIFY_WITH_TIMEOUT(!findPopup(m_view->contentItem(), QStringLiteral("zeloCheerSheet")), E2eApp::patience);
        closeLive(live);

        Providers::get<Navigator>()->open(Routes::Activity);
        QQuickItem *activity = m_app.waitForItem(QStringLiteral("activityScreen"));
        QVERIFY(activity);
        QTRY_VERIFY_WITH_TIMEOUT(model(activity)->property("hasPayload").toBool(), E2eApp::patience);
        for (const Look &look : looks) {
            QVERIFY(m_app.showLook(look.persian, look.dark, look.width));
            shoot(QStringLiteral("activity_") + QLatin1String(look.tag));
        }
        QVERIFY(m_app.showLook(false, true, 1280));
        Providers::get<Navigator>()->popToShell();
        QVERIFY(m_app.waitForStacksAtRest());
    }

private:
    // Buy Zelo from the home's app bar, loaded.
    QQuickItem *openBuyZelo()
    {
        if (!m_app.clickShown(QStringLiteral("actionBuyZelo")))
            return nullptr;
        QQuickItem *page = m_app.waitForItem(QStringLiteral("buyZeloScreen"));
        if (!page || !QTest::qWaitFor([page] { return !model(page)->property("loading").toBool(); }, E2eApp::patience))
            return nullptr;
        return page;
    }

    // The Buy button of card `card`: the payment page on the gateway's page of the new order, loaded.
    QQuickItem *openGateway(QQuickItem *buyZelo, int card)
    {
        QQuickItem *cardItem = findItem(buyZelo, QStringLiteral("zeloPackage%1").arg(card));
        if (!clickInView(cardItem ? findItem(cardItem, QStringLiteral("zeloBuy")) : nullptr))
            return nullptr;
        QQuickItem *page = m_app.waitForItem(QStringLiteral("paymentPage"));
        QQuickItem *web = page ? m_app.waitForItem(QStringLiteral("paymentWeb")) : nullptr;
        if (!web)
            return nullptr;
        const bool onGateway = QTest::qWaitFor([&] {
            const QUrl at = web->property("url").toUrl();
            return at.host() == QLatin1String("127.0.0.2") && at.path() == QLatin1String("/gateway")
                && !web->property("loading").toBool() && !model(page)->property("loading").toBool();
        },
                                               E2eApp::patience);
        if (!onGateway) {
            qWarning("the gateway's page did not load (%s)", qPrintable(web->property("url").toUrl().toString()));
            return nullptr;
        }
        // The gateway's order is for the package of the card pressed.
        const QString amount = model(buyZelo)->property("cards").toList().value(card).toMap().value("amountText").toString();
        QMetaObject::invokeMethod(web, "runJavaScript", Q_ARG(QString, QStringLiteral("document.title = Array.from(document.querySelectorAll('p')).map(p => p.textContent).find(t => / Zelo$/.test(t))")));
        if (!QTest::qWaitFor([&] { return web->property("title").toString() == amount + QStringLiteral(" Zelo"); }, E2eApp::patience)) {
            qWarning("the gateway's order is for %s, not the card's %s Zelo", qPrintable(web->property("title").toString()), qPrintable(amount));
            return nullptr;
        }
        if (findItem(page, QStringLiteral("paymentTitle"))->property("text").toString() != S::buyZelo()
            || !findItem(page, QStringLiteral("paymentPlace"))->property("text").toString().startsWith(QLatin1String("http://127.0.0.2:"))) {
            qWarning("the payment page's bar does not say the gateway's page");
            return nullptr;
        }
        return web;
    }

    QQuickItem *openLive()
    {
        Providers::get<Navigator>()->open(Routes::Live, {{QStringLiteral("preview"), QVariant::fromValue(channel())}});
        return m_app.waitForItem(QStringLiteral("liveScreen"));
    }
    void closeLive(QQuickItem *live)
    {
        QMetaObject::invokeMethod(model(live), "closeLive");
        Providers::get<Navigator>()->popToShell();
        QTRY_VERIFY_WITH_TIMEOUT(findItems(m_view->rootObject(), QStringLiteral("liveScreen")).isEmpty(), E2eApp::patience);
    }

    // The chat input's bolt: the cheer sheet, its balance loaded.
    QObject *openCheerSheet(QQuickItem *live)
    {
        QQuickItem *bolt = findItem(live, QStringLiteral("liveChatCheer"));
        if (!m_app.click(bolt))
            return nullptr;
        QObject *sheet = nullptr;
        const bool shown = QTest::qWaitFor([&] {
            sheet = findPopup(m_view->contentItem(), QStringLiteral("zeloCheerSheet"));
            QQuickItem *card = findItem(m_view->contentItem(), QStringLiteral("zeloCheerCard"));
            return sheet && card && E2eApp::clickable(card) && sheet->property("opacity").toDouble() == 1.0
                && !model(sheet)->property("loadingBalance").toBool();
        },
                                           E2eApp::patience);
        return shown ? sheet : nullptr;
    }

    void checkActivity()
    {
        QQuickItem *page = m_app.waitForItem(QStringLiteral("activityScreen"));
        QVERIFY(page);
        QObject *vm = model(page);
        QTRY_VERIFY_WITH_TIMEOUT(vm->property("hasPayload").toBool(), E2eApp::patience);
        QCOMPARE(vm->property("balanceText").toString(), S::zeloBolt(m_balance));
        QCOMPARE(vm->property("lifetimeText").toString(), QString::number(startingLifetimeSpent + 250));
        QCOMPARE(vm->property("subscriptions").toList().size(), 2);
        // Newest first: the cheer, the purchase paid here, then the account's history.
        const QVariantList rows = vm->property("transactions").toList();
        QVERIFY(rows.size() >= 3);
        const QVariantMap cheer = rows.at(0).toMap();
        QCOMPARE(cheer.value("title").toString(), QStringLiteral("cheer"));
        QCOMPARE(cheer.value("amountText").toString(), QStringLiteral("-250"));
        // The channel and the message, read without the marks that keep each part's direction.
        const QString subtitle = OutsideText::neutralised(cheer.value("subtitle").toString());
        QVERIFY2(subtitle.startsWith(channel().name() + QString::fromUtf8(" · gg · ")), qPrintable(subtitle));
        const QVariantMap purchase = rows.at(1).toMap();
        QCOMPARE(purchase.value("title").toString(), QStringLiteral("purchase"));
        QCOMPARE(purchase.value("amountText").toString(), QStringLiteral("+2500"));
        QVERIFY(findItem(page, QStringLiteral("activityTransaction0")));
    }

    // A click on an item of a scrolling page, scrolled into the window below the app bar first.
    bool clickInView(QQuickItem *item)
    {
        // A list that was just made again (a switch of the language remakes the cards) has its
        // places only once the next frame is laid out.
        if (!item || !m_app.settle())
            return false;
        QQuickItem *flick = nullptr;
        for (QQuickItem *above = item->parentItem(); above && !flick; above = above->parentItem())
            if (above->inherits("QQuickFlickable"))
                flick = above;
        const bool inside = QTest::qWaitFor([&] {
            const QPointF top = item->mapToScene(QPointF(0, 0));
            const QPointF bottom = item->mapToScene(QPointF(item->width(), item->height()));
            if (item->isVisible() && top.y() >= 70 && bottom.y() <= m_view->height())
                return true;
            if (!flick)
                return false;
            const double contentY = flick->property("contentY").toDouble() + (top.y() + bottom.y()) / 2 - m_view->height() / 2.0;
            const double most = flick->property("contentHeight").toDouble() - flick->height();
            flick->setProperty("contentY", std::clamp(contentY, 0.0, std::max(0.0, most)));
            return false;
        },
                                            E2eApp::patience);
        return inside && m_app.click(item);
    }

    // The web engine lays its page out in a process of its own: the page has drawn two frames at
    // the web view's width since it was asked.
    bool webLaidOut(QQuickItem *web)
    {
        const QString width = QString::number(qRound(web->width()));
        int asked = 0;
        return QTest::qWaitFor([&] {
            const QString title = web->property("title").toString();
            const QString answer = QStringLiteral("laid-out-%1-").arg(m_webAsks);
            if (asked > 0 && title == answer + width)
                return true;
            if (asked == 0 || title.startsWith(answer)) {
                ++asked;
                ++m_webAsks;
                QMetaObject::invokeMethod(web, "runJavaScript", Q_ARG(QString, QStringLiteral("requestAnimationFrame(() => requestAnimationFrame(() => { document.title = 'laid-out-%1-' + innerWidth }))").arg(m_webAsks)));
            }
            return false;
        },
                               E2eApp::patience);
    }

    void shoot(const QString &name) { QVERIFY(m_app.shoot(QStringLiteral("wallet_") + name)); }

    E2eApp m_app;
    std::unique_ptr<QQuickView> &m_view = m_app.view;
    // The viewer's balance as this run has moved it.
    qint64 m_balance = startingBalance;
    QStringList m_notices;
    int m_webAsks = 0;
};

int main(int argc, char *argv[])
{
    // Prepared for the web engine as the program is: its QML module loads with the payment page.
    WebEngineStart::prepareBeforeApplication();
    QGuiApplication app(argc, argv);
    TestE2eWallet test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_e2e_wallet.moc"
