// The real app against the dev service: a live watched fullscreen and back, shared from the cast
// sheet, a sample account's password reset by SMS code, and a sign-in through the external page in
// the embedded browser (the dev service's provider on its second loopback origin). Screenshots go
// to tests/screenshots/ for review; the checks stand on their own.
#include "core/channels/methodchannel.h"
#include "core/navigation/navigator.h"
#include "core/settings/localestate.h"
#include "core/settings/themestate.h"
#include "core/text/s.h"
#include "host/hostchannels.h"
#include "live/ui/castservice.h"
#include "platform/share/sharesheet.h"
#include "session/authstate.h"
#include "shell/ui/zelvaneapp.h"
#include "core/config/appconfig.h"
#include "core/values/streampreview.h"
#include "support/e2eapp.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>
#include "host/webenginestart.h"

namespace {

using QuickItems::findItems;

// The first visible item of that name, popups included (they hang under the window's overlay).
QQuickItem *find(QQuickView *view, const QString &name)
{
    for (QQuickItem *item : findItems(view->contentItem(), name))
        if (item->isVisible())
            return item;
    return nullptr;
}

// A popup (sheets, dialogs, the fullscreen view) of that name while it is shown; popups are no items.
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

QObject *modelOf(QObject *item)
{
    return item ? item->property("model").value<QObject *>() : nullptr;
}

} // namespace

class TestE2eWatch : public QObject
{
    Q_OBJECT

    E2eApp m_app;
    std::unique_ptr<QQuickView> &m_view = m_app.view;
    DevServiceProcess &m_service = m_app.service;

    void look(bool persian, ThemeState::Mode mode)
    {
        Providers::get<LocaleState>()->setPersianNow(persian);
        Providers::get<ThemeState>()->setModeNow(mode);
    }
    void shot(const QString &name)
    {
        QTest::qWait(350); // transitions and a few video frames into the picture
        QVERIFY(m_view->grabWindow().save(QStringLiteral(ZV_SCREENSHOT_DIR "/%1.png").arg(name)));
    }
    void click(const QString &name) { QVERIFY(m_app.clickShown(name)); }
    // Waits until the page pushed under that name has slid in.
    void pageInPlace(const QString &name)
    {
        QTRY_VERIFY_WITH_TIMEOUT(find(m_view.get(), name) && find(m_view.get(), name)->mapToScene(QPointF(0, 0)).x() == 0, E2eApp::patience);
        QTRY_VERIFY_WITH_TIMEOUT(!QuickItems::stackBusy(m_view->contentItem()), E2eApp::patience);
        // The first showing of a page compiles it: its slide-in frames come late.
        QTest::qWait(1200);
    }
    // Opens the first live card and waits until it plays.
    QObject *openLive()
    {
        QQuickItem *card = nullptr;
        [&] { QTRY_VERIFY_WITH_TIMEOUT((card = find(m_view.get(), QStringLiteral("streamCard"))) != nullptr, E2eApp::patience); }();
        if (!card)
            return nullptr;
        if (!m_app.click(card, QPointF(card->width() / 2, card->height() / 3)))
            return nullptr;
        QQuickItem *live = nullptr;
        [&] { QTRY_VERIFY_WITH_TIMEOUT((live = find(m_view.get(), QStringLiteral("liveScreen"))) != nullptr, E2eApp::patience); }();
        pageInPlace(QStringLiteral("liveScreen"));
        QObject *model = modelOf(live);
        [&] { QTRY_VERIFY_WITH_TIMEOUT(model && model->property("playerReady").toBool(), 20000); }();
        return model;
    }
    void closeLive(QObject *model)
    {
        QMetaObject::invokeMethod(model, "closeLive");
        QTRY_VERIFY_WITH_TIMEOUT(find(m_view.get(), QStringLiteral("liveScreen")) == nullptr, E2eApp::patience);
    }

private Q_SLOTS:
    void initTestCase()
    {
        qputenv("ZELVANE_DEV_SMS_CODE", "424242");
        QVERIFY(m_app.startService());
        // The host's channels as the program installs them: on Linux no AirPlay.
        QVERIFY(m_app.startApp({.beforeShow = [this] { HostChannels::install(ChannelMessenger::instance(), m_view.get()); }, .activate = true}));
    }

    void cleanupTestCase() { m_app.stop(); }
    void cleanup()
    {
        if (QTest::currentTestFailed())
            m_app.backToShell();
    }

    // F opens the fullscreen view with the screen's own player and the chat beside it; Escape closes
    // it and the window comes back to its size.
    void fullscreenAndBack()
    {
        look(false, ThemeState::Mode::Dark);
        const QSize before = m_view->size();
        QObject *model = openLive();
        QVERIFY(model);
        QTest::keyClick(m_view.get(), Qt::Key_F);
        QObject *view = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((view = findPopup(m_view->contentItem(), QStringLiteral("liveFullscreen"))) != nullptr, E2eApp::patience);
        QObject *fs = modelOf(view);
        QVERIFY(fs->property("open").toBool());
        QCOMPARE(fs->property("player").value<QObject *>(), model->property("player").value<QObject *>());
        QVERIFY(model->property("fullscreen").toBool());
        QVERIFY(find(m_view.get(), QStringLiteral("fullscreenChatPanel")));
        QTRY_VERIFY_WITH_TIMEOUT(find(m_view.get(), QStringLiteral("fullscreenChatColumn"))
                                     && findItems(find(m_view.get(), QStringLiteral("fullscreenChatColumn")), QStringLiteral("liveChatList")).size() == 1,
                                 E2eApp::patience);

        const struct
        {
            const char *tag;
            bool persian;
            ThemeState::Mode mode;
        } looks[] = {
            {"dark-en", false, ThemeState::Mode::Dark}, {"light-fa", true, ThemeState::Mode::Light}, {"dark-fa", true, ThemeState::Mode::Dark}, {"light-en", false, ThemeState::Mode::Light}};
        for (const auto &l : looks) {
            look(l.persian, l.mode);
            QMetaObject::invokeMethod(fs, "scheduleHide");
            shot(QStringLiteral("e2e_fullscreen_%1").arg(QLatin1String(l.tag)));
        }
        // The chat panel closes; the viewer pill takes its place in the top bar.
        look(false, ThemeState::Mode::Dark);
        // The controls have hidden themselves meanwhile: the pointer brings them back, as for a user.
        QMetaObject::invokeMethod(fs, "pointerMoved");
        click(QStringLiteral("fullscreenChatClose"));
        QTRY_VERIFY_WITH_TIMEOUT(find(m_view.get(), QStringLiteral("fullscreenChatPanel")) == nullptr, E2eApp::patience);
        QVERIFY(find(m_view.get(), QStringLiteral("fullscreenViewerPill")));
        shot(QStringLiteral("e2e_fullscreen_nochat_dark-en"));

        QTest::keyClick(m_view.get(), Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(findPopup(m_view->contentItem(), QStringLiteral("liveFullscreen")) == nullptr, E2eApp::patience);
        QVERIFY(!model->property("fullscreen").toBool());
        QVERIFY(model->property("controlsVisible").toBool());
        QTRY_COMPARE_WITH_TIMEOUT(m_view->size(), before, E2eApp::patience);
        // The picture comes back once the player is on the live screen again.
        QTRY_VERIFY_WITH_TIMEOUT(find(m_view.get(), QStringLiteral("liveVideo")), E2eApp::patience);

        // A narrow window: the same view, the chat panel at its side.
        m_view->resize(480, 800);
        QTRY_COMPARE_WITH_TIMEOUT(m_view->rootObject()->width(), 480.0, E2eApp::patience);
        QTest::keyClick(m_view.get(), Qt::Key_F);
        QTRY_VERIFY_WITH_TIMEOUT(findPopup(m_view->contentItem(), QStringLiteral("liveFullscreen")) != nullptr, E2eApp::patience);
        shot(QStringLiteral("e2e_fullscreen_dark-en-480"));
        QTest::keyClick(m_view.get(), Qt::Key_F);
        QTRY_VERIFY_WITH_TIMEOUT(findPopup(m_view->contentItem(), QStringLiteral("liveFullscreen")) == nullptr, E2eApp::patience);
        m_view->resize(before);
        QTRY_COMPARE_WITH_TIMEOUT(m_view->rootObject()->width(), qreal(before.width()), E2eApp::patience);
        closeLive(model);
    }

    // The cast button's sheet without AirPlay on Linux; sharing shows our dialog with the text, and
    // Copy puts it on the clipboard.
    void castSheetAndShare()
    {
        look(false, ThemeState::Mode::Dark);
        QObject *model = openLive();
        QVERIFY(model);
        const QString username = model->property("shownPreview").value<StreamPreview>().username();
        for (const bool persian : {false, true}) {
            look(persian, persian ? ThemeState::Mode::Light : ThemeState::Mode::Dark);
            QMetaObject::invokeMethod(model, "bumpControls");
            click(QStringLiteral("liveCast"));
            QObject *sheet = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT((sheet = findPopup(m_view->contentItem(), QStringLiteral("castSheet"))) != nullptr, E2eApp::patience);
            QVERIFY(find(m_view.get(), QStringLiteral("castShare")));
            QVERIFY(find(m_view.get(), QStringLiteral("castBrowser")));
            QVERIFY(find(m_view.get(), QStringLiteral("castCopy")));
            QTest::qWait(200); // the host's answer
            QVERIFY(find(m_view.get(), QStringLiteral("castAirPlay")) == nullptr);
            shot(QStringLiteral("e2e_castsheet_%1").arg(persian ? "light-fa" : "dark-en"));

            QSignalSpy shared(ShareSheet::current(), &ShareSheet::shareRequested);
            click(QStringLiteral("castShare"));
            QTRY_COMPARE_WITH_TIMEOUT(shared.count(), 1, E2eApp::patience);
            QObject *dialog = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT((dialog = findPopup(m_view->contentItem(), QStringLiteral("shareDialog"))) != nullptr, E2eApp::patience);
            QTRY_VERIFY_WITH_TIMEOUT(findPopup(m_view->contentItem(), QStringLiteral("castSheet")) == nullptr, E2eApp::patience);
            const QString text = find(m_view.get(), QStringLiteral("shareText"))->property("text").toString();
            QVERIFY2(text.endsWith(QStringLiteral(" — Live on Zelvane\n") + AppConfig::liveUrl(username)), qPrintable(text));
            QVERIFY(find(m_view.get(), QStringLiteral("shareOpen")));
            shot(QStringLiteral("e2e_share_%1").arg(persian ? "light-fa" : "dark-en"));
            click(QStringLiteral("shareCopy"));
            QTRY_VERIFY_WITH_TIMEOUT(findPopup(m_view->contentItem(), QStringLiteral("shareDialog")) == nullptr, E2eApp::patience);
            QCOMPARE(QGuiApplication::clipboard()->text(), text);
        }

        // Copy stream URL: the playlist the player started on.
        look(false, ThemeState::Mode::Dark);
        QMetaObject::invokeMethod(model, "bumpControls");
        click(QStringLiteral("liveCast"));
        QTRY_VERIFY_WITH_TIMEOUT(find(m_view.get(), QStringLiteral("castCopy")) != nullptr, E2eApp::patience);
        QString expected;
        QMetaObject::invokeMethod(model, "castStreamUrl", Q_RETURN_ARG(QString, expected));
        click(QStringLiteral("castCopy"));
        QTRY_VERIFY_WITH_TIMEOUT(findPopup(m_view->contentItem(), QStringLiteral("castSheet")) == nullptr, E2eApp::patience);
        QCOMPARE(QGuiApplication::clipboard()->text(), expected.trimmed());
        QVERIFY(expected.startsWith(m_service.siteUrl));
        closeLive(model);
    }

    // "Forgot password?": the phone, the SMS code (typed in Persian digits), the new password; then
    // the sample account signs in with it.
    void passwordResetBySms()
    {
        for (const bool persian : {false, true}) {
            look(persian, persian ? ThemeState::Mode::Light : ThemeState::Mode::Dark);
            Providers::get<Navigator>()->open(Routes::SignIn);
            QTRY_VERIFY_WITH_TIMEOUT(find(m_view.get(), QStringLiteral("forgotPassword")) != nullptr, E2eApp::patience);
            pageInPlace(QStringLiteral("loginScreen"));
            QVERIFY(m_app.clickShownUntil(QStringLiteral("forgotPassword"), [this] { return find(m_view.get(), QStringLiteral("resetPhone")) != nullptr; }));
            QQuickItem *phone = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT((phone = find(m_view.get(), QStringLiteral("resetPhone"))) != nullptr, E2eApp::patience);
            phone->setProperty("text", QStringLiteral("09120000002"));
            shot(QStringLiteral("e2e_reset_step1_%1").arg(persian ? "light-fa" : "dark-en"));
            click(QStringLiteral("resetSubmit"));
            QQuickItem *code = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT((code = find(m_view.get(), QStringLiteral("resetCode"))) != nullptr, E2eApp::patience);
            code->setProperty("text", persian ? QStringLiteral("۴۲۴۲۴۲") : QStringLiteral("424242"));
            shot(QStringLiteral("e2e_reset_step2_%1").arg(persian ? "light-fa" : "dark-en"));
            click(QStringLiteral("resetSubmit"));
            QQuickItem *password = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT((password = find(m_view.get(), QStringLiteral("resetNewPassword"))) != nullptr, E2eApp::patience);
            password->setProperty("text", QStringLiteral("brand-new-1"));
            shot(QStringLiteral("e2e_reset_step3_%1").arg(persian ? "light-fa" : "dark-en"));
            click(QStringLiteral("resetSubmit"));
            QTRY_VERIFY_WITH_TIMEOUT(findPopup(m_view->contentItem(), QStringLiteral("resetSheet")) == nullptr, E2eApp::patience);
            QQuickItem *snack = find(m_view.get(), QStringLiteral("loginSnack"));
            QVERIFY(snack);
            QCOMPARE(snack->property("text").toString(), persian ? QStringLiteral("ثبت رمز جدید") : QStringLiteral("Set new password"));
            // Nobody is signed in by the reset.
            QVERIFY(!Providers::get<AuthState>()->signedIn());
            Providers::get<Navigator>()->back();
            QTRY_VERIFY_WITH_TIMEOUT(find(m_view.get(), QStringLiteral("loginScreen")) == nullptr, E2eApp::patience);
        }
        look(false, ThemeState::Mode::Dark);
        AuthState *auth = Providers::get<AuthState>();
        auth->startLogin(QStringLiteral("amir_dev"), QStringLiteral("brand-new-1"));
        QTRY_VERIFY_WITH_TIMEOUT(auth->signedIn(), E2eApp::patience);
        auth->startLogout();
        QTRY_VERIFY_WITH_TIMEOUT(!auth->signedIn(), E2eApp::patience);
    }

    // Signing in on the form: the page closes and "Signed in as …" shows over the page below, under
    // its header (whose buttons still take clicks), and goes by itself.
    void signInLeavesItsConfirmationOverTheShell()
    {
        AuthState *auth = Providers::get<AuthState>();
        Navigator *navigator = Providers::get<Navigator>();
        for (const bool persian : {false, true}) {
            const QString tag = persian ? QStringLiteral("light-fa") : QStringLiteral("dark-en");
            look(persian, persian ? ThemeState::Mode::Light : ThemeState::Mode::Dark);
            QVERIFY(!auth->signedIn());
            navigator->open(Routes::SignIn, {{QStringLiteral("from"), QStringLiteral("menu")}});
            QTRY_VERIFY_WITH_TIMEOUT(find(m_view.get(), QStringLiteral("identifierField")) != nullptr, E2eApp::patience);
            pageInPlace(QStringLiteral("loginScreen"));
            QTRY_VERIFY_WITH_TIMEOUT(find(m_view.get(), QStringLiteral("loginSubmit"))->isEnabled(), E2eApp::patience);
            find(m_view.get(), QStringLiteral("identifierField"))->setProperty("text", QStringLiteral("sara_dev"));
            find(m_view.get(), QStringLiteral("loginPassword"))->setProperty("text", QStringLiteral("zelvane-sara"));
            click(QStringLiteral("loginSubmit"));
            QTRY_VERIFY_WITH_TIMEOUT(find(m_view.get(), QStringLiteral("loginScreen")) == nullptr, E2eApp::patience);
            QVERIFY(auth->signedIn());

            QQuickItem *notice = find(m_view.get(), QStringLiteral("navigatorNotice"));
            QVERIFY(notice && notice->property("showing").toBool());
            QCOMPARE(notice->property("text").toString(), S::signedInAs(QStringLiteral("sara_dev")));
            QCOMPARE(navigator->depth(), 0);
            shot(QStringLiteral("e2e_signed_in_notice_%1").arg(tag));
            // The header under it answers: the menu opens from its avatar button.
            QVERIFY(m_app.clickShownUntil(QStringLiteral("menuAvatarButton"), [this] {
                QQuickItem *menu = find(m_view.get(), QStringLiteral("glassAppMenu"));
                return menu && menu->property("shown").toBool();
            }));
            navigator->closeMenu();
            QTRY_VERIFY_WITH_TIMEOUT(!notice->property("showing").toBool(), E2eApp::patience);
            QCOMPARE(navigator->notice(), QString());
            shot(QStringLiteral("e2e_signed_in_after_%1").arg(tag));

            auth->startLogout();
            QTRY_VERIFY_WITH_TIMEOUT(!auth->signedIn(), E2eApp::patience);
        }
        look(false, ThemeState::Mode::Dark);
    }

    // "Continue with Google": the site sends the browser to the provider's origin, an account is
    // picked there, and the site's finish page is caught: the session takes the user, the page closes.
    void externalSignIn()
    {
        look(false, ThemeState::Mode::Dark);
        AuthState *auth = Providers::get<AuthState>();
        QVERIFY(!auth->signedIn());
        Providers::get<Navigator>()->open(Routes::SignIn);
        QTRY_VERIFY_WITH_TIMEOUT(find(m_view.get(), QStringLiteral("googleButton")) != nullptr, E2eApp::patience);
        pageInPlace(QStringLiteral("loginScreen"));
        // Enabled once the session's restore at start is over.
        QTRY_VERIFY_WITH_TIMEOUT(find(m_view.get(), QStringLiteral("googleButton"))->isEnabled(), E2eApp::patience);
        // The first press on a page that has just slid in can go to the stack's transition.
        QVERIFY(m_app.clickShownUntil(QStringLiteral("googleButton"),
                                      [this] { return !findItems(m_view->contentItem(), QStringLiteral("externalSignInWeb")).isEmpty(); }));
        QQuickItem *web = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(!findItems(m_view->contentItem(), QStringLiteral("externalSignInWeb")).isEmpty(), E2eApp::patience);
        web = findItems(m_view->contentItem(), QStringLiteral("externalSignInWeb")).first();
        QTRY_COMPARE_WITH_TIMEOUT(web->property("url").toUrl().host(), QStringLiteral("127.0.0.2"), 20000);
        QPointer<QObject> model = modelOf(findItems(m_view->contentItem(), QStringLiteral("externalSignIn")).value(0));
        QTRY_VERIFY_WITH_TIMEOUT(!model->property("loading").toBool(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!web->property("loading").toBool(), 20000);
        // The bar says where the page is: the provider's place, not the site's.
        QQuickItem *place = find(m_view.get(), QStringLiteral("externalSignInPlace"));
        QVERIFY(place);
        QTRY_COMPARE_WITH_TIMEOUT(place->property("text").toString(),
                                  QStringLiteral("http://127.0.0.2:%1").arg(web->property("url").toUrl().port()), 20000);
        shot(QStringLiteral("e2e_external_signin_dark-en"));

        // The provider's page: a click on the first sample account.
        const bool ran = QMetaObject::invokeMethod(web, "runJavaScript",
                                                   Q_ARG(QString, QStringLiteral("document.getElementById('account-sara_dev').click()")));
        QVERIFY(ran);
        QTRY_VERIFY_WITH_TIMEOUT(auth->signedIn() || !model || !model->property("error").toString().isEmpty(), 20000);
        if (model)
            QCOMPARE(model->property("error").toString(), QString());
        QVERIFY(auth->signedIn());
        QCOMPARE(auth->user()->username(), QStringLiteral("sara_dev"));
        // The page and the sign-in screen close; the finish page itself was never shown.
        QTRY_VERIFY_WITH_TIMEOUT(find(m_view.get(), QStringLiteral("loginScreen")) == nullptr, E2eApp::patience);
        auth->startLogout();
        QTRY_VERIFY_WITH_TIMEOUT(!auth->signedIn(), E2eApp::patience);
    }
};

int main(int argc, char *argv[])
{
    // Prepared for the web engine as the program is: the engine itself loads with the sign-in page.
    WebEngineStart::prepareBeforeApplication();
    QGuiApplication app(argc, argv);
    TestE2eWatch test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_e2e_watch.moc"
