// The real app against the dev service and its payment gateway: a signed-in viewer without a plan
// opens the membership page from the home's app bar, buys Ultra on the gateway's page and sees it
// active, and the chat's emoji picker then offers the GIF tab. Screenshots of the page in both
// languages and themes at 1280 and 480 px go to tests/screenshots/.
#include "chat/ui/emojicatalogue.h"
#include "core/navigation/navigator.h"
#include "core/text/s.h"
#include "core/values/streampreview.h"
#include "host/webenginestart.h"
#include "support/e2eapp.h"
#include "support/e2elooks.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickView>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>

using QuickItems::findItem;
using QuickItems::findItems;

namespace {

using E2eLooks::Look;
constexpr const auto &looks = E2eLooks::all;

QObject *model(QObject *item)
{
    return item ? item->property("model").value<QObject *>() : nullptr;
}

QStringList slugsOf(QObject *vm)
{
    QStringList slugs;
    for (const QVariant &card : vm->property("cards").toList())
        slugs << card.toMap().value(QStringLiteral("slug")).toString();
    return slugs;
}

} // namespace

class TestE2eMembership : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // A sample account without a plan and no administrator: no GIFs in the chat until it buys one.
        QVERIFY(m_app.start({}, QStringLiteral("sarasoltani"), QStringLiteral("zelvane-owner")));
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
        // A warning of the page's own QML (a TypeError, a binding loop) is a fault.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("Zelvane/Account/membership/")));
        m_notices.clear();
        Providers::get<Navigator>()->dismissNotice();
        m_app.showLook(false, true, 1280);
    }
    void cleanup()
    {
        if (QTest::currentTestFailed())
            m_app.backToShell();
    }

    // Before: no GIF tab in the picker for a viewer without a plan.
    void noGifsWithoutAPlan()
    {
        QVERIFY(!gifTabShown());
    }

    // From the home's app bar to the gateway's page and back: Ultra, preselected as the highest
    // level, is the viewer's once paid, with its 30 days.
    void buyUltraThroughTheGateway()
    {
        QQuickItem *page = openMembership();
        QVERIFY(page);
        QObject *vm = model(page);
        QCOMPARE(slugsOf(vm), (QStringList{"plus", "ultra"}));
        QCOMPARE(vm->property("selectedSlug").toString(), QStringLiteral("ultra"));
        QCOMPARE(vm->property("activeText").toString(), QString());
        QVERIFY(!findItem(page, QStringLiteral("membershipActivePill"))->isVisible());

        // Below the cards: scrolled into the window first.
        QQuickItem *body = findItem(page, QStringLiteral("membershipBody"));
        body->setProperty("contentY", std::max(0.0, body->property("contentHeight").toDouble() - body->height()));
        QVERIFY(m_app.settle());
        QVERIFY(m_app.click(findItem(page, QStringLiteral("membershipBuy"))));
        QQuickItem *payment = m_app.waitForItem(QStringLiteral("paymentPage"));
        QVERIFY(payment);
        QQuickItem *web = m_app.waitForItem(QStringLiteral("paymentWeb"));
        QVERIFY(web);
        QTRY_VERIFY_WITH_TIMEOUT(web->property("url").toUrl().host() == QLatin1String("127.0.0.2")
                                     && web->property("url").toUrl().path() == QLatin1String("/gateway") && !web->property("loading").toBool()
                                     && !model(payment)->property("loading").toBool(),
                                 E2eApp::patience);
        // The gateway's order is for the plan selected.
        QMetaObject::invokeMethod(web, "runJavaScript", Q_ARG(QString, QStringLiteral("document.title = Array.from(document.querySelectorAll('p')).map(p => p.textContent).find(t => /^Zelo /.test(t))")));
        QTRY_COMPARE_WITH_TIMEOUT(web->property("title").toString(), QString::fromUtf8("Zelo Ultra · 1 month"), E2eApp::patience);
        QCOMPARE(findItem(payment, QStringLiteral("paymentTitle"))->property("text").toString(), S::zeloMembership());
        QVERIFY(QMetaObject::invokeMethod(web, "runJavaScript", Q_ARG(QString, QStringLiteral("document.querySelector('#pay').click()"))));
        // The page closes by itself once the site's (slow) verify page has loaded; the page reads the
        // status again and finds the plan bought.
        QTRY_VERIFY_WITH_TIMEOUT(findItems(m_view->rootObject(), QStringLiteral("paymentPage")).isEmpty(), E2eApp::patience);
        QTRY_VERIFY_WITH_TIMEOUT(m_notices.contains(S::paymentSuccessMsg()), E2eApp::patience);
        QTRY_VERIFY_WITH_TIMEOUT(!vm->property("buying").toBool() && !vm->property("loading").toBool(), E2eApp::patience);
        QCOMPARE(vm->property("activeText").toString(), S::membershipActive(QStringLiteral("ultra"), 30));
        QVERIFY(findItem(page, QStringLiteral("membershipActivePill"))->isVisible());
        QCOMPARE(m_notices, QStringList{S::paymentSuccessMsg()});
        QVERIFY(!m_notices.contains(S::membershipActivated()));
        // The plan bought is not offered a second time.
        QVERIFY(!vm->property("canBuy").toBool());

        Providers::get<Navigator>()->dismissNotice();
        shoot(QStringLiteral("page-foot_dark-en"));
        body->setProperty("contentY", 0.0);
        for (const Look &look : looks) {
            QVERIFY(m_app.showLook(look.persian, look.dark, look.width));
            shoot(QStringLiteral("page_") + QLatin1String(look.tag));
        }
        QVERIFY(m_app.showLook(false, true, 1280));
        Providers::get<Navigator>()->popToShell();
        QVERIFY(m_app.waitForStacksAtRest());
    }

    // After: the chat, opened again, reads the new plan and offers the GIFs.
    void gifsOnceBought()
    {
        QVERIFY(gifTabShown());
    }

private:
    QQuickItem *openMembership()
    {
        if (!m_app.clickShown(QStringLiteral("actionMembership")))
            return nullptr;
        QQuickItem *page = m_app.waitForItem(QStringLiteral("zeloMembershipScreen"));
        if (!page || !QTest::qWaitFor([page] { return !model(page)->property("loading").toBool(); }, E2eApp::patience))
            return nullptr;
        return page;
    }

    // Opens a channel's live screen and its emoji picker: whether the picker offers the GIF tab.
    bool gifTabShown()
    {
        const StreamPreview preview({.username = QStringLiteral("arman_cs"), .title = QStringLiteral("Live"), .category = QStringLiteral("Counter-Strike"), .displayName = QStringLiteral("Arman"), .isLive = true, .isZelvane = true, .userId = 102});
        Providers::get<Navigator>()->open(Routes::Live, {{QStringLiteral("preview"), QVariant::fromValue(preview)}});
        QQuickItem *live = m_app.waitForItem(QStringLiteral("liveScreen"));
        auto *emojis = live ? model(live)->property("chatEmojis").value<EmojiCatalogue *>() : nullptr;
        if (!emojis || !m_app.clickShown(QStringLiteral("liveChatEmoji")))
            return false;
        QQuickItem *tabs = nullptr;
        const bool open = QTest::qWaitFor([&] {
            // Shown once its catalogue, the GIFs included, has loaded.
            if (!(tabs = findItem(m_view->contentItem(), QStringLiteral("emojiTabs"))) || !tabs->isVisible())
                return false;
            // Faded in all the way, for the screenshot.
            for (QQuickItem *item = tabs; item; item = item->parentItem())
                if (item->opacity() < 1)
                    return false;
            return true;
        },
                                          E2eApp::patience);
        const bool gifs = open && emojis->showGifTab() && tabs->property("count").toInt() == 4;
        if (open)
            shoot(QStringLiteral("picker-") + (gifs ? QStringLiteral("gifs") : QStringLiteral("no-gifs")) + QStringLiteral("_dark-en"));
        QMetaObject::invokeMethod(model(live), "closeLive");
        Providers::get<Navigator>()->popToShell();
        if (!QTest::qWaitFor([&] { return findItems(m_view->rootObject(), QStringLiteral("liveScreen")).isEmpty(); }, E2eApp::patience))
            return false;
        return gifs;
    }

    void shoot(const QString &name) { QVERIFY(m_app.shoot(QStringLiteral("membership_") + name)); }

    E2eApp m_app;
    std::unique_ptr<QQuickView> &m_view = m_app.view;
    QStringList m_notices;
};

int main(int argc, char *argv[])
{
    // Prepared for the web engine as the program is: its QML module loads with the payment page.
    WebEngineStart::prepareBeforeApplication();
    QGuiApplication app(argc, argv);
    TestE2eMembership test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_e2e_membership.moc"
