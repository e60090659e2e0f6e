/*
 * Checks how the shell turns outside input into actions: DeepLinkRouter maps links and tap
 * payloads to a DeepLinkAction, and AppLifecycle maps window visibility changes to events. The
 * routing tests are tables, where a _data slot fills the rows and the slot of the same name runs
 * once for each. In the expected link results -1 stands for no tab, 0 for no clip and an empty
 * string for no user. The lifecycle is tested first as a plain mapping of two states, then on a
 * real window through its signal.
 */
#include "shell/applifecycle.h"
#include "shell/deeplinkrouter.h"

#include <QSignalSpy>
#include <QTest>

// Makes the enum usable in a QVariant, which is how test columns store their values. It has to
// stand at global scope, ahead of the first use.
Q_DECLARE_METATYPE(DeepLinkAction::Kind)

namespace {
const QString site = QStringLiteral("https://zelvane.example");
}

class TestDeepLinks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Values in a row must match the columns in order and exact type. That is why the last one is
    // written qint64(0): a bare 0 is an int and would be rejected.
    void routesLinks_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<DeepLinkAction::Kind>("kind");
        QTest::addColumn<QString>("username");
        QTest::addColumn<int>("tab");
        QTest::addColumn<qint64>("clipId");

        using K = DeepLinkAction::Kind;
        // Site links.
        QTest::newRow("site live") << "https://zelvane.example/sara/live" << K::Live << "sara" << -1 << qint64(0);
        // Scheme, host and the word live are all matched without regard to case.
        QTest::newRow("site live, any case") << "HTTPS://Zelvane.Example/sara/LIVE" << K::Live << "sara" << -1 << qint64(0);
        QTest::newRow("www host") << "https://www.zelvane.example/sara/live" << K::Live << "sara" << -1 << qint64(0);
        QTest::newRow("http too") << "http://zelvane.example/sara" << K::Profile << "sara" << -1 << qint64(0);
        QTest::newRow("name alone: profile") << "https://zelvane.example/sara" << K::Profile << "sara" << -1 << qint64(0);
        // After a name only the segment live changes the result. Here clips is the second segment,
        // so it does not open the tab.
        QTest::newRow("other segment: profile") << "https://zelvane.example/sara/clips" << K::Profile << "sara" << -1 << qint64(0);
        QTest::newRow("query and fragment unused") << "https://zelvane.example/sara/live?x=1#y" << K::Live << "sara" << -1 << qint64(0);
        QTest::newRow("other host") << "https://evil.example/sara/live" << K::Ignore << "" << -1 << qint64(0);
        // The host must match as a whole: this one ends in zelvane.example and would pass a mere
        // suffix test.
        QTest::newRow("host ending like ours") << "https://notzelvane.example/sara" << K::Ignore << "" << -1 << qint64(0);
        QTest::newRow("sub-host other than www") << "https://m.zelvane.example/sara" << K::Ignore << "" << -1 << qint64(0);
        // The app's scheme: any host, or none.
        QTest::newRow("zelvane, no host") << "zelvane:sara/live" << K::Live << "sara" << -1 << qint64(0);
        QTest::newRow("zelvane, empty host") << "zelvane:///sara/live" << K::Live << "sara" << -1 << qint64(0);
        // After the two slashes, open is the host and is skipped, which leaves sara/live as the
        // path. Without slashes, as in zelvane:sara/live, the path starts at once.
        QTest::newRow("zelvane, any host") << "zelvane://open/sara/live" << K::Live << "sara" << -1 << qint64(0);
        QTest::newRow("zelvane scheme in capitals") << "ZELVANE:sara" << K::Profile << "sara" << -1 << qint64(0);
        // Tabs.
        QTest::newRow("clip") << "zelvane:clip" << K::Tab << "" << 2 << qint64(0);
        QTest::newRow("clip with an id") << "https://zelvane.example/Clip/123/x" << K::Clip << "" << -1 << qint64(123);
        // 9000000000 is above 4294967295, so an id squeezed into 32 bits would come out wrong.
        QTest::newRow("zelvane clip with an id") << "zelvane:clip/9000000000" << K::Clip << "" << -1 << qint64(9000000000);
        QTest::newRow("clip, id not a number") << "zelvane:clip/abc" << K::Tab << "" << 2 << qint64(0);
        // Qt's own number parsing takes a leading sign and surrounding blanks. These rows require
        // digits alone; anything else falls back to the clip tab instead of dropping the link.
        QTest::newRow("clip, id with a sign") << "zelvane:clip/+5" << K::Tab << "" << 2 << qint64(0);
        QTest::newRow("clip, id with blanks") << "zelvane:clip/%205" << K::Tab << "" << 2 << qint64(0);
        QTest::newRow("clip, id 0") << "zelvane:clip/0" << K::Tab << "" << 2 << qint64(0);
        // Twenty nines exceed 9223372036854775807, the largest qint64, and an overflowing id
        // counts as no id.
        QTest::newRow("clip, id too long") << "zelvane:clip/99999999999999999999" << K::Tab << "" << 2 << qint64(0);
        QTest::newRow("clips with an id: the tab") << "zelvane:clips/5" << K::Tab << "" << 2 << qint64(0);
        QTest::newRow("clips, the site's page") << "https://zelvane.example/clips" << K::Tab << "" << 2 << qint64(0);
        QTest::newRow("CLIPS") << "zelvane:CLIPS/x" << K::Tab << "" << 2 << qint64(0);
        QTest::newRow("explore") << "zelvane:explore" << K::Tab << "" << 1 << qint64(0);
        QTest::newRow("Explore/games") << "https://zelvane.example/Explore/games" << K::Tab << "" << 1 << qint64(0);
        // With no name in front of it, live is itself the name.
        QTest::newRow("a user named live") << "zelvane:live" << K::Profile << "live" << -1 << qint64(0);
        // A second segment of live wins over the tab words: clip/live is the live page of a user
        // called clip, not a clip with a bad id.
        QTest::newRow("clip as a name before live") << "zelvane:clip/live" << K::Live << "clip" << -1 << qint64(0);
        // Segments: decoded one by one, empty and blank ones dropped, kept ones untrimmed.
        QTest::newRow("Persian name, encoded") << "zelvane:%D8%B3%D8%A7%D8%B1%D8%A7/live" << K::Live
                                               << QString::fromUtf8("سارا") << -1 << qint64(0);
        // The path is split before it is decoded. Decoding first would give a, b and live, and so
        // the profile of a.
        QTest::newRow("encoded slash stays in its segment") << "zelvane:a%2Fb/live" << K::Live << "a/b" << -1 << qint64(0);
        QTest::newRow("empty segments dropped") << "https://zelvane.example//sara//live" << K::Live << "sara" << -1 << qint64(0);
        QTest::newRow("blank segment dropped") << "zelvane:%20/sara/live" << K::Live << "sara" << -1 << qint64(0);
        // Blankness only decides whether a segment is dropped. One that is kept retains its
        // leading blank in the username.
        QTest::newRow("kept segment not trimmed") << "zelvane:%20sara" << K::Profile << " sara" << -1 << qint64(0);
        // Junk.
        QTest::newRow("only slashes") << "https://zelvane.example//" << K::Ignore << "" << -1 << qint64(0);
        QTest::newRow("site root") << "https://zelvane.example" << K::Ignore << "" << -1 << qint64(0);
        QTest::newRow("empty") << "" << K::Ignore << "" << -1 << qint64(0);
        QTest::newRow("not a link") << "hello world" << K::Ignore << "" << -1 << qint64(0);
        QTest::newRow("file scheme") << "file:///etc/passwd" << K::Ignore << "" << -1 << qint64(0);
        QTest::newRow("javascript scheme") << "javascript:sara/live" << K::Ignore << "" << -1 << qint64(0);
        // One undecodable segment voids the whole link, although live after it is readable.
        QTest::newRow("bad percent encoding") << "zelvane:%zz/live" << K::Ignore << "" << -1 << qint64(0);
    }

    // All four fields are compared, so each row also checks that the fields its kind does not use
    // keep their neutral values.
    void routesLinks()
    {
        QFETCH(QString, link);
        QFETCH(DeepLinkAction::Kind, kind);
        QFETCH(QString, username);
        QFETCH(int, tab);
        QFETCH(qint64, clipId);
        const DeepLinkAction action = DeepLinkRouter::route(link, site);
        QCOMPARE(action.kind, kind);
        QCOMPARE(action.username, username);
        QCOMPARE(action.tab, tab);
        QCOMPARE(action.clipId, clipId);
    }

    void routesTaps_data()
    {
        QTest::addColumn<QString>("payload");
        QTest::addColumn<DeepLinkAction::Kind>("kind");
        QTest::addColumn<QString>("username");

        using K = DeepLinkAction::Kind;
        QTest::newRow("live") << "live:sara" << K::Live << "sara";
        // The name in a payload is trimmed, unlike a link segment. If nothing is left after that,
        // as two rows below, the tap is ignored.
        QTest::newRow("live, blanks around") << "live:  sara  " << K::Live << "sara";
        QTest::newRow("live alone") << "live:" << K::Ignore << "";
        QTest::newRow("live, blanks only") << "live:   " << K::Ignore << "";
        QTest::newRow("update") << "update:39" << K::AppUpdate << "";
        // The kind follows from the prefix alone, so a missing or unreadable code still gives
        // AppUpdate.
        QTest::newRow("update, no code") << "update:" << K::AppUpdate << "";
        QTest::newRow("update, junk code") << "update:abc" << K::AppUpdate << "";
        QTest::newRow("other") << "clip:5" << K::Ignore << "";
        // Payload prefixes are case-sensitive, while link words are not.
        QTest::newRow("prefix in capitals") << "LIVE:sara" << K::Ignore << "";
        QTest::newRow("empty") << "" << K::Ignore << "";
    }

    void routesTaps()
    {
        QFETCH(QString, payload);
        QFETCH(DeepLinkAction::Kind, kind);
        QFETCH(QString, username);
        const DeepLinkAction action = DeepLinkRouter::routeTap(payload);
        QCOMPARE(action.kind, kind);
        QCOMPARE(action.username, username);
    }

    // Hidden and Minimized count as out of sight, the other states here as shown. An event comes
    // from crossing between the two groups, so Hidden to Minimized gives None.
    void mapsWindowStates_data()
    {
        QTest::addColumn<QWindow::Visibility>("from");
        QTest::addColumn<QWindow::Visibility>("to");
        QTest::addColumn<AppLifecycle::Event>("event");

        QTest::newRow("shown") << QWindow::Hidden << QWindow::Windowed << AppLifecycle::Resumed;
        QTest::newRow("restored") << QWindow::Minimized << QWindow::Maximized << AppLifecycle::Resumed;
        QTest::newRow("minimised") << QWindow::Windowed << QWindow::Minimized << AppLifecycle::Paused;
        QTest::newRow("hidden") << QWindow::FullScreen << QWindow::Hidden << AppLifecycle::Paused;
        QTest::newRow("maximised: still shown") << QWindow::Windowed << QWindow::Maximized << AppLifecycle::None;
        QTest::newRow("full screen: still shown") << QWindow::Maximized << QWindow::FullScreen << AppLifecycle::None;
        QTest::newRow("hidden to minimised") << QWindow::Hidden << QWindow::Minimized << AppLifecycle::None;
    }

    void mapsWindowStates()
    {
        QFETCH(QWindow::Visibility, from);
        QFETCH(QWindow::Visibility, to);
        QFETCH(AppLifecycle::Event, event);
        QCOMPARE(AppLifecycle::forVisibility(from, to), event);
    }

    // Focus moving to another window changes neither visibility nor the app's state; only showing,
    // hiding and quitting do.
    void followsTheWindowNotTheFocus()
    {
        // Declared before the lifecycle that watches it, so it is destroyed after it.
        QWindow window;
        AppLifecycle lifecycle(&window);
        QSignalSpy events(&lifecycle, &AppLifecycle::event);
        window.show();
        // A window may become visible only after the event loop has run, so the count is polled
        // rather than read once.
        QTRY_COMPARE(events.count(), 1);
        QCOMPARE(events.at(0).at(0).value<AppLifecycle::Event>(), AppLifecycle::Resumed);
        window.requestActivate();
        QWindow other;
        other.show();
        other.requestActivate();
        // Delivers what the focus change has queued. Without this the unchanged count could merely
        // mean that nothing had arrived yet.
        QCoreApplication::processEvents();
        QCOMPARE(events.count(), 1);
        window.hide();
        QTRY_COMPARE(events.count(), 2);
        QCOMPARE(events.at(1).at(0).value<AppLifecycle::Event>(), AppLifecycle::Paused);
        // aboutToQuit is a private signal that outside code cannot emit directly, so it is invoked
        // by name. The application does not really quit, and the event is expected before the call
        // returns.
        QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit");
        QCOMPARE(events.count(), 3);
        QCOMPARE(events.at(2).at(0).value<AppLifecycle::Event>(), AppLifecycle::Detached);
    }
};

QTEST_MAIN(TestDeepLinks)
#include "tst_deeplinks.moc"
