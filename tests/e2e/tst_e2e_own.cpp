// The real app against the dev service: a signed-in user switches the language and the theme from the
// settings page, edits the profile with a new avatar, opens and answers a support ticket, asks the
// assistant, reads the about page and signs out from the own profile. Screenshots of the five pages
// in both languages and themes go to tests/screenshots/ for review; the checks stand on their own.
#include "core/navigation/navigator.h"
#include "core/settings/localestate.h"
#include "core/settings/themestate.h"
#include "core/text/s.h"
#include "session/authstate.h"
#include "support/e2eapp.h"

#include <QImage>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTest>
#include <QVariantMap>

using QuickItems::findItem;

// Drives a single signed-in session against the dev service, mostly by calling the pages' models
// by name and polling their properties and items, with no mouse or key events. Qt Test runs the
// slots in declaration order, and they share the window, the language, the theme and the account.
// The display name saved by the profile slot is what the sign-out slot later expects, and signing
// out comes last because the other slots need the account. Each slot opens pages through the
// navigator and pops back to the shell at its end.
class TestE2eOwn : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // If the start fails, Qt Test runs none of the test slots, so they can take the window and the
    // session for granted.
    void initTestCase() { QVERIFY(m_app.start({}, QStringLiteral("sara_dev"), QStringLiteral("zelvane-sara"))); }
    void cleanupTestCase() { m_app.stop(); }
    // Runs after each slot and each data row. A failed check returns from its slot before the
    // closing popToShell(), so the pages left open are cleared here for the next one.
    void cleanup()
    {
        if (QTest::currentTestFailed())
            m_app.backToShell();
    }

    void languageAndThemeFromTheSettingsPage()
    {
        // A known start, whatever was stored before: the switch is expected to be off for English
        // below.
        Providers::get<LocaleState>()->setPersianNow(false);
        Providers::get<ThemeState>()->setModeNow(ThemeState::Mode::Dark);
        QQuickItem *page = open(Routes::Settings, QStringLiteral("settingsScreen"));
        QVERIFY(page);
        // The model is reached as a plain QObject and its methods by name, so renaming one of them
        // still compiles here and only fails at run time.
        QObject *vm = page->property("model").value<QObject *>();
        QQuickItem *language = findItem(page, QStringLiteral("settingsLanguageSwitch"));
        QVERIFY(language && !language->property("checked").toBool());
        QMetaObject::invokeMethod(vm, "setPersian", Q_ARG(bool, true));
        QVERIFY(Providers::get<LocaleState>()->isPersian());
        // The state changes within the call and is checked at once; the switch on the page gets
        // time to follow.
        QTRY_VERIFY_WITH_TIMEOUT(language->property("checked").toBool(), E2eApp::patience);
        QMetaObject::invokeMethod(vm, "setDarkMode", Q_ARG(bool, false));
        QCOMPARE(Providers::get<ThemeState>()->mode(), ThemeState::Mode::Light);
        QTRY_VERIFY_WITH_TIMEOUT(!findItem(page, QStringLiteral("settingsThemeSwitch"))->property("checked").toBool(), E2eApp::patience);
        shoot(QStringLiteral("settings_switched"));
        // Back to English and dark through the same model. The profile slot relies on this: it
        // takes its first picture as dark-en without setting either.
        QMetaObject::invokeMethod(vm, "setPersian", Q_ARG(bool, false));
        QMetaObject::invokeMethod(vm, "setDarkMode", Q_ARG(bool, true));
        QVERIFY(!Providers::get<LocaleState>()->isPersian());
        Providers::get<Navigator>()->popToShell();
    }

    // The avatar is stored by picking it, without startSave; the name and bio need startSave. A
    // second save then repeats the confirmation in the other look.
    void editTheProfileWithANewAvatar()
    {
        // Opened from the own profile, as the user does: the confirmation shows over it.
        QQuickItem *profile = open(Routes::OwnProfile, QStringLiteral("profileScreen"));
        QVERIFY(profile);
        QQuickItem *page = open(Routes::EditProfile, QStringLiteral("editProfileScreen"));
        QVERIFY(page);
        QObject *vm = page->property("model").value<QObject *>();
        // The email shows that the model holds the account's values, so the edits below start from
        // a filled form.
        QTRY_COMPARE_WITH_TIMEOUT(vm->property("email").toString(), QStringLiteral("sara@dev.zelvane.test"), E2eApp::patience);

        // The folder is deleted when this object goes out of scope, so it has to outlive the
        // upload.
        QTemporaryDir dir;
        QImage picture(1600, 1600, QImage::Format_RGB32);
        picture.fill(QColor(0x1E, 0x56, 0xF5));
        const QString path = dir.filePath(QStringLiteral("me.png"));
        QVERIFY(picture.save(path));
        QObject *picker = vm->property("picker").value<QObject *>();
        QMetaObject::invokeMethod(vm, "startPickAvatar");
        QMetaObject::invokeMethod(picker, "answer", Q_ARG(QString, QUrl::fromLocalFile(path).toString()));
        QTRY_VERIFY_WITH_TIMEOUT(vm->property("avatarUrl").toString().contains(QStringLiteral("/uploads/avatars/up-")), E2eApp::patience);
        // The error is read only after saving has ended; earlier, an empty string would prove
        // nothing.
        QTRY_VERIFY_WITH_TIMEOUT(!vm->property("saving").toBool(), E2eApp::patience);
        QCOMPARE(vm->property("error").toString(), QString());
        // The session's user must get the new picture too, not just the editor. A user without one
        // counts as an empty string and keeps the poll going.
        QTRY_VERIFY_WITH_TIMEOUT(Providers::get<AuthState>()->user()->avatarUrl().value_or(QString()).contains(QStringLiteral("/uploads/avatars/up-")), E2eApp::patience);

        vm->setProperty("name", QStringLiteral("Sara of the night"));
        vm->setProperty("bio", QStringLiteral("Night talks and music — گفت‌وگوهای شبانه"));
        QVERIFY(vm->property("dirty").toBool());
        QMetaObject::invokeMethod(vm, "startSave");
        // The editor leaving the tree marks the end of the save. Its page and vm are not touched
        // again until both are assigned anew.
        QTRY_VERIFY_WITH_TIMEOUT(findItem(m_view->rootObject(), QStringLiteral("editProfileScreen")) == nullptr, E2eApp::patience);
        QCOMPARE(Providers::get<AuthState>()->user()->displayName(), QStringLiteral("Sara of the night"));
        // The editor's confirmation over the profile, until the navigator ends it.
        Navigator *navigator = Providers::get<Navigator>();
        QCOMPARE(navigator->notice(), S::profileUpdated());
        // Over the pages, or in the window's popup layer while a sheet is open (above its dimmer).
        const auto shownNotice = [this]() -> QQuickItem * {
            // Searches from the window's content item, since the popup layer lies outside the root
            // object. More than one item may carry the name, so only a visible one that is showing
            // counts.
            for (QQuickItem *item : QuickItems::findItems(m_view->contentItem(), QStringLiteral("navigatorNotice")))
                if (item->isVisible() && item->property("showing").toBool())
                    return item;
            return nullptr;
        };
        QTRY_VERIFY_WITH_TIMEOUT(shownNotice(), E2eApp::patience);
        QQuickItem *notice = shownNotice();
        QCOMPARE(notice->property("text").toString(), S::profileUpdated());
        // Lets the page transition finish first, so that the picture does not catch the editor
        // half gone.
        QVERIFY(m_app.waitForStacksAtRest());
        shoot(QStringLiteral("profile_updated_dark-en"));
        QTRY_VERIFY_WITH_TIMEOUT(!notice->property("showing").toBool(), E2eApp::patience);
        QCOMPARE(navigator->notice(), QString());

        // Once more in Persian, on the light theme: the notice in the language's direction.
        Providers::get<LocaleState>()->setPersianNow(true);
        Providers::get<ThemeState>()->setModeNow(ThemeState::Mode::Light);
        page = open(Routes::EditProfile, QStringLiteral("editProfileScreen"));
        QVERIFY(page);
        vm = page->property("model").value<QObject *>();
        // A newly opened editor shows the saved name, so the first save is read back through a
        // fresh model. Only the bio changes this time.
        QTRY_COMPARE_WITH_TIMEOUT(vm->property("name").toString(), QStringLiteral("Sara of the night"), E2eApp::patience);
        vm->setProperty("bio", QStringLiteral("گفت‌وگوهای شبانه"));
        QMetaObject::invokeMethod(vm, "startSave");
        QTRY_VERIFY_WITH_TIMEOUT(findItem(m_view->rootObject(), QStringLiteral("editProfileScreen")) == nullptr, E2eApp::patience);
        // The item found in the English round is used again, while the expected text is asked for
        // anew under the current language.
        QCOMPARE(notice->property("text").toString(), S::profileUpdated());
        QVERIFY(m_app.waitForStacksAtRest());
        shoot(QStringLiteral("profile_updated_light-fa"));
        QTRY_VERIFY_WITH_TIMEOUT(!notice->property("showing").toBool(), E2eApp::patience);
        // The ticket slot compares an English subtitle, so the language has to be back before it
        // runs.
        Providers::get<LocaleState>()->setPersianNow(false);
        Providers::get<ThemeState>()->setModeNow(ThemeState::Mode::Dark);
        navigator->popToShell();
    }

    void openAndAnswerATicket()
    {
        QQuickItem *page = open(Routes::Support, QStringLiteral("supportScreen"));
        QVERIFY(page);
        QObject *vm = page->property("model").value<QObject *>();
        QTRY_VERIFY_WITH_TIMEOUT(!vm->property("loading").toBool(), E2eApp::patience);
        QMetaObject::invokeMethod(vm, "startCreate", Q_ARG(QString, QStringLiteral("account")),
                                  Q_ARG(QString, QStringLiteral("Cannot change my banner")), Q_ARG(QString, QStringLiteral("It stays grey.")));
        QVariantMap ticket;
        // The lookup is repeated on each try and ticket keeps the latest result. A ticket not yet
        // listed gives an empty map, whose id reads as 0, so the wait goes on until a positive id
        // arrives.
        QTRY_VERIFY_WITH_TIMEOUT((ticket = ticketNamed(vm, QStringLiteral("Cannot change my banner"))).value("id").toLongLong() > 0, E2eApp::patience);
        QCOMPARE(ticket.value("subtitle").toString(), QStringLiteral("account · open"));

        bool asked = false;
        // asked stays false both when the model refuses the question and when the call by name
        // fails.
        QMetaObject::invokeMethod(vm, "startAsk", Q_RETURN_ARG(bool, asked), Q_ARG(QString, QStringLiteral("I forgot my password")));
        QVERIFY(asked);
        // Two bubbles are the question and its answer; the size check also guards the index 1 read
        // next, where the answer must carry a link.
        QTRY_COMPARE_WITH_TIMEOUT(vm->property("bubbles").toList().size(), 2, E2eApp::patience);
        QVERIFY(vm->property("bubbles").toList()[1].toMap().value("markup").toString().contains(QStringLiteral("<a href=\"https://")));
        shoot(QStringLiteral("support_used"));

        // Opened on the navigator directly because open() passes no arguments, and the thread page
        // needs the ticket's map.
        Providers::get<Navigator>()->open(Routes::SupportThread, {{QStringLiteral("ticket"), ticket}});
        QQuickItem *thread = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((thread = findItem(m_view->rootObject(), QStringLiteral("supportThreadScreen"))) != nullptr, E2eApp::patience);
        QObject *tm = thread->property("model").value<QObject *>();
        QTRY_VERIFY_WITH_TIMEOUT(!tm->property("loading").toBool(), E2eApp::patience);
        QCOMPARE(tm->property("messages").toList().size(), 2); // the message and the desk's receipt
        QMetaObject::invokeMethod(tm, "startSend", Q_ARG(QString, QStringLiteral("Thanks, waiting.")));
        QTRY_COMPARE_WITH_TIMEOUT(tm->property("messages").toList().size(), 3, E2eApp::patience);
        // The third message may be listed while the sending is still under way; the picture waits
        // for both.
        QTRY_VERIFY_WITH_TIMEOUT(!tm->property("sending").toBool(), E2eApp::patience);
        shoot(QStringLiteral("thread"));
        Providers::get<Navigator>()->popToShell();
    }

    // Last: the user leaves.
    void pagesInBothLanguagesAndThemes_data()
    {
        QTest::addColumn<bool>("persian");
        QTest::addColumn<ThemeState::Mode>("mode");
        QTest::addColumn<int>("width");
        QTest::newRow("dark-en") << false << ThemeState::Mode::Dark << 1280;
        QTest::newRow("light-en") << false << ThemeState::Mode::Light << 1280;
        QTest::newRow("dark-fa") << true << ThemeState::Mode::Dark << 1280;
        QTest::newRow("light-fa") << true << ThemeState::Mode::Light << 1280;
        // The narrow width is covered by two opposite looks only. Six rows over five pages make 30
        // pictures.
        QTest::newRow("dark-en-480") << false << ThemeState::Mode::Dark << 480;
        QTest::newRow("light-fa-480") << true << ThemeState::Mode::Light << 480;
    }

    void pagesInBothLanguagesAndThemes()
    {
        QFETCH(bool, persian);
        QFETCH(ThemeState::Mode, mode);
        QFETCH(int, width);
        QVERIFY2(m_app.showLook(persian, mode == ThemeState::Mode::Dark, width), "the window never took the width");
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        const std::pair<Routes::Route, const char *> pages[] = {
            {Routes::OwnProfile, "profileScreen"},
            {Routes::EditProfile, "editProfileScreen"},
            {Routes::Settings, "settingsScreen"},
            {Routes::Support, "supportScreen"},
            {Routes::About, "aboutScreen"},
        };
        for (const auto &[route, name] : pages) {
            QQuickItem *page = open(route, QString::fromLatin1(name));
            QVERIFY(page);
            QTest::qWait(400); // pictures from the dev service, the push transition
            // The page name loses "Screen" and gains the row's tag: profileScreen in the row
            // dark-en is saved as e2e_own_profile_dark-en.png.
            shoot(QString::fromLatin1(name).remove(QStringLiteral("Screen")) + QLatin1Char('_') + tag);
            Providers::get<Navigator>()->popToShell();
            // Waits until the page has left the tree, so a later search by name cannot return one
            // that is still closing.
            QTRY_VERIFY_WITH_TIMEOUT(findItem(m_view->rootObject(), QString::fromLatin1(name)) == nullptr, E2eApp::patience);
        }
        // The last row leaves the window 480 wide; the sign-out slot gets the usual size back.
        m_view->resize(1280, 800);
    }

    void signOutFromTheOwnProfile()
    {
        // The last data row ended in Persian on the light theme.
        Providers::get<LocaleState>()->setPersianNow(false);
        Providers::get<ThemeState>()->setModeNow(ThemeState::Mode::Dark);
        QQuickItem *page = open(Routes::OwnProfile, QStringLiteral("profileScreen"));
        QVERIFY(page);
        QQuickItem *name = findItem(page, QStringLiteral("ownName"));
        // This name was saved by the profile slot, so this slot depends on that one having run.
        QCOMPARE(name->property("text").toString(), QStringLiteral("Sara of the night"));
        QQuickItem *signOut = findItem(page, QStringLiteral("ownSignOut"));
        QVERIFY(signOut && signOut->isVisible());
        // Triggers the button by name, with no pointer event, which is why its visibility is
        // checked first.
        QMetaObject::invokeMethod(signOut, "clicked");
        QTRY_VERIFY_WITH_TIMEOUT(!Providers::get<AuthState>()->signedIn(), E2eApp::patience);
        // The page stays, in its signed-out form.
        QTRY_VERIFY_WITH_TIMEOUT(findItem(page, QStringLiteral("ownSignIn"))->isVisible(), E2eApp::patience);
        QCOMPARE(name->property("text").toString(), S::guest());
        shoot(QStringLiteral("profile_signed_out"));
        Providers::get<Navigator>()->popToShell();
    }

private:
    // Answers null after five seconds without the page, so callers verify the result before using
    // it. A page found is in the tree, but its transition may still be running.
    QQuickItem *open(Routes::Route route, const QString &name)
    {
        Providers::get<Navigator>()->open(route);
        QQuickItem *page = nullptr;
        if (!QTest::qWaitFor([&] { return (page = findItem(m_view->rootObject(), name)) != nullptr; }, 5000))
            return nullptr;
        return page;
    }

    // The first ticket with this subject, or an empty map when there is none.
    static QVariantMap ticketNamed(QObject *vm, const QString &subject)
    {
        for (const QVariant &t : vm->property("tickets").toList()) {
            if (t.toMap().value("subject").toString() == subject)
                return t.toMap();
        }
        return {};
    }

    // The short wait runs the event loop, so pending changes can reach the window before it is
    // grabbed. A failed save marks the test as failed but returns only from here: the calling slot
    // goes on.
    void shoot(const QString &name)
    {
        QTest::qWait(50);
        QVERIFY(m_view->grabWindow().save(QStringLiteral(ZV_SCREENSHOT_DIR "/e2e_own_%1.png").arg(name)));
    }

    E2eApp m_app;
    // A reference to the app's own pointer, bound before start() runs, so it follows whatever
    // window the app holds. It must stay declared after m_app, which it is initialised from.
    std::unique_ptr<QQuickView> &m_view = m_app.view;
};

QTEST_MAIN(TestE2eOwn)
#include "tst_e2e_own.moc"
