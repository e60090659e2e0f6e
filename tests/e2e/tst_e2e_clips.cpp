// The real app against the dev service: the clips tab pages through the feed with the wheel and the
// keys, one clip playing; a signed-in viewer likes and comments; a clip cut from a live shows up first
// in the feed and plays. Screenshots go to tests/screenshots/ for review; the checks stand on their own.
#include "core/navigation/navigator.h"
#include "core/navigation/routes.h"
#include "core/settings/localestate.h"
#include "core/settings/themestate.h"
#include "core/text/s.h"
#include "core/values/streampreview.h"
#include "discovery/ui/clips/clippagemodel.h"
#include "discovery/ui/clips/clipsreelsmodel.h"
#include "live/miniplayerstate.h"
#include "session/authstate.h"
#include "support/e2eapp.h"

#include <QQuickItem>
#include <QQuickView>
#include <QTest>

// Drives one running app through its real window with wheel, key and mouse events, then reads the
// models behind the screens to see what came of them. Qt Test runs the slots in declared order,
// and they build on each other: the first finds the clips tab and leaves its screen and model in
// m_screen and m_reels, and the later ones stop early when m_reels is null. The sign-in of the
// like test stays in force for the slots after it. The clip cut from a live leaves its id for the
// test that opens a clip by id. Language, theme and window width are shared too, so a test that
// changes them affects the next one.
class TestE2eClips : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A failure here makes Qt Test skip the test slots, so they can count on a window being there.
    void initTestCase() { QVERIFY(m_app.start()); }
    void cleanupTestCase() { m_app.stop(); }

    // Watches the frames of the first load, then walks the feed 0, 1, 2 and back to 1, by wheel,
    // Down and Page Up. It ends unpaused, unmuted and on a ready clip, which is the state the next
    // slot starts from.
    void wheelAndKeysPageThroughPlayingClips()
    {
        // From the first visit until the first clip plays, every frame shows a spinner: the tab's while
        // the list loads, then the clip's.
        QQuickItem *root = m_view->rootObject();
        int frames = 0;
        QStringList blank;
        // afterAnimating comes on the GUI thread before the scene is handed to the renderer, so
        // the lambda may read items and models directly. It runs while the waits below spin the
        // event loop.
        const QMetaObject::Connection watch = connect(m_view.get(), &QQuickWindow::afterAnimating, this, [&] {
            QQuickItem *screen = findItem(root, QStringLiteral("clipsReelsScreen"));
            auto *reels = screen ? screen->property("model").value<ClipsReelsModel *>() : nullptr;
            // Frames before the tab is shown, or once the first clip is ready, need no spinner and
            // are not counted.
            if (!screen || !screen->isVisible() || (reels && reels->currentPage() && reels->currentPage()->ready()))
                return;
            ++frames;
            bool spinning = false;
            for (const QString &name : {QStringLiteral("clipsSpinner"), QStringLiteral("clipSpinner")})
                for (QQuickItem *spinner : findItems(screen, name))
                    spinning = spinning || (spinner->isVisible() && spinner->mapToScene(QPointF(0, 0)).y() < m_view->height());
            // A count of -1 in the message means the model was not reachable yet, while 0 means it
            // was there with an empty list.
            if (!spinning)
                blank << QStringLiteral("frame %1 (%2 clips)").arg(frames).arg(reels ? reels->count() : -1);
        });
        // Picked with the mouse, as a viewer does: the tab button takes the focus on the click, and the
        // pager must take the keys from it.
        QVERIFY(m_app.clickShown(QStringLiteral("tabButton2")));
        // The lookup sits inside the condition, so it is repeated on every poll until the screen
        // exists.
        QTRY_VERIFY_WITH_TIMEOUT((m_screen = findItem(root, QStringLiteral("clipsReelsScreen"))) != nullptr, 5000);
        m_reels = m_screen->property("model").value<ClipsReelsModel *>();
        QVERIFY(m_reels);
        // The steps below go as far as index 2, so at least three clips are needed.
        QTRY_VERIFY_WITH_TIMEOUT(m_reels->count() >= 3, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(m_reels->currentPage() && m_reels->currentPage()->ready(), 20000);
        // The spinner rule covers just the first load, so the watch ends before the paging starts
        // and before the result is judged.
        disconnect(watch);
        QVERIFY2(blank.isEmpty(), qPrintable(QStringLiteral("no spinner in ") + blank.join(QStringLiteral(", "))));
        QVERIFY(m_reels->currentPage()->anyPlayer()->isPlaying());

        const QPoint centre(m_view->width() / 2, m_view->height() / 2);
        // Angle deltas are in eighths of a degree: 120 is 15 degrees, one notch of a common wheel,
        // and the minus sign scrolls down. One notch must move exactly one clip, from 0 to 1.
        QWheelEvent down(centre, m_view->mapToGlobal(centre), {}, QPoint(0, -120), Qt::NoButton, {}, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(m_view.get(), &down);
        QTRY_COMPARE(m_reels->currentIndex(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(m_reels->currentPage()->ready() && m_reels->currentPage()->anyPlayer()->isPlaying(), 20000);

        QTest::qWait(400); // the pager settles before the next step
        QTest::keyClick(m_view.get(), Qt::Key_Down);
        QTRY_COMPARE(m_reels->currentIndex(), 2);
        QTest::keyClick(m_view.get(), Qt::Key_PageUp);
        QTRY_COMPARE(m_reels->currentIndex(), 1);
        QTest::keyClick(m_view.get(), Qt::Key_Space);
        // Checked with no retry: the key event is delivered before keyClick returns, so the model
        // has to change within the key handling itself.
        QVERIFY(m_reels->paused());
        QTest::keyClick(m_view.get(), Qt::Key_Space);
        QVERIFY(!m_reels->paused());
        QTest::keyClick(m_view.get(), Qt::Key_M);
        QVERIFY(m_reels->currentPage()->muted());
        QTest::keyClick(m_view.get(), Qt::Key_M);
        QTRY_VERIFY_WITH_TIMEOUT(m_reels->currentPage()->ready(), 20000);
    }

    // Qt Test runs the slot of the same name once for each row. The four rows hold every pairing
    // of language and theme once, and each width gets both languages and both themes.
    void reelsInBothLanguagesAndThemes_data()
    {
        QTest::addColumn<bool>("persian");
        QTest::addColumn<ThemeState::Mode>("mode");
        QTest::addColumn<int>("width");
        QTest::newRow("dark-en") << false << ThemeState::Mode::Dark << 1280;
        QTest::newRow("light-fa") << true << ThemeState::Mode::Light << 1280;
        QTest::newRow("dark-fa-480") << true << ThemeState::Mode::Dark << 480;
        QTest::newRow("light-en-480") << false << ThemeState::Mode::Light << 480;
    }
    void reelsInBothLanguagesAndThemes()
    {
        QFETCH(bool, persian);
        QFETCH(ThemeState::Mode, mode);
        QFETCH(int, width);
        QVERIFY(m_reels);
        QVERIFY2(m_app.showLook(persian, mode == ThemeState::Mode::Dark, width), "the window never took the width");
        QTRY_VERIFY_WITH_TIMEOUT(m_reels->currentPage() && m_reels->currentPage()->ready(), 20000);
        // The rail keeps to the right edge in both languages.
        QQuickItem *like = nullptr;
        // Several loaded pages can each have a like button under the same name. The one wanted has
        // its top edge inside the screen.
        for (QQuickItem *item : findItems(m_screen, QStringLiteral("clipLike")))
            if (item->isVisible() && item->mapToItem(m_screen, QPointF(0, 0)).y() >= 0 && item->mapToItem(m_screen, QPointF(0, 0)).y() < m_screen->height())
                like = item;
        QVERIFY(like);
        // The button's right edge must lie within 30 pixels of the window's: past 1250 at width
        // 1280, past 450 at 480. A rail mirrored to the left in Persian would fail here.
        QVERIFY(like->mapToItem(m_screen, QPointF(like->width(), 0)).x() > width - 30);
        QTest::qWait(500); // a few video frames
        QVERIFY(m_view->grabWindow().save(QStringLiteral(ZV_SCREENSHOT_DIR "/e2e_clips_%1.png").arg(QLatin1String(QTest::currentDataTag()))));
        // Undoes the 480 rows, so the following tests work in the wide window again.
        m_view->resize(1280, 800);
    }

    void aSignedInViewerLikesAndComments()
    {
        QVERIFY(m_reels);
        Providers::get<LocaleState>()->setPersianNow(false);
        Providers::get<ThemeState>()->setModeNow(ThemeState::Mode::Dark);
        QVERIFY(runSync(Providers::get<AuthState>()->login(QStringLiteral("sara_dev"), QStringLiteral("zelvane-sara"))));
        ClipPageModel *page = m_reels->currentPage();
        const qint64 likes = page->clip().likeCount();
        // The dev service may already hold a like from this viewer, so the starting state is read
        // and the expected result follows from it: 10 likes become 11 if the clip was not liked, 9
        // if it was.
        const bool liked = page->clip().liked();
        page->toggleLike();
        // The values are compared once the request has settled, not while it is still under way.
        QTRY_VERIFY_WITH_TIMEOUT(!page->likeBusy(), 10000);
        QCOMPARE(page->clip().liked(), !liked);
        QCOMPARE(page->clip().likeCount(), liked ? likes - 1 : likes + 1);
        // The feed's list and the open page each give out a clip, and both must carry the new
        // count.
        QCOMPARE(m_reels->clips().at(m_reels->currentIndex()).likeCount(), page->clip().likeCount());

        // The comments sheet over the clip: type and send.
        QQuickItem *commentsButton = visibleOnScreen(QStringLiteral("clipComments"));
        QVERIFY(commentsButton);
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, commentsButton->mapToScene(QPointF(24, 24)).toPoint());
        QQuickItem *input = nullptr;
        // Searched from the window's content item, since popups are laid over the root object and
        // are not found beneath it.
        QTRY_VERIFY_WITH_TIMEOUT((input = findItem(m_view->contentItem(), QStringLiteral("commentInput"))) && input->isVisible(), 5000);
        // Read before anything is sent, so that the wait below can look for exactly one more.
        const qint64 before = page->clip().commentCount();
        input->forceActiveFocus();
        // Going over a QByteArray gives the eight characters alone. A plain character array would
        // add its closing zero as a ninth key.
        for (const char c : QByteArray("Nice one"))
            QTest::keyClick(m_view.get(), c);
        QTest::keyClick(m_view.get(), Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(page->clip().commentCount(), before + 1, 10000);
        // In both languages every comment shows its name and text whole beside the avatar: at the
        // avatar's right in English, at its left in Persian.
        const struct
        {
            const char *tag;
            bool persian;
            ThemeState::Mode mode;
        } looks[] = {
            {"dark-en", false, ThemeState::Mode::Dark}, {"light-fa", true, ThemeState::Mode::Light}, {"dark-fa", true, ThemeState::Mode::Dark}, {"light-en", false, ThemeState::Mode::Light}};
        for (const auto &look : looks) {
            Providers::get<LocaleState>()->setPersianNow(look.persian);
            Providers::get<ThemeState>()->setModeNow(look.mode);
            QTest::qWait(300);
            const QList<QQuickItem *> avatars = findItems(m_view->contentItem(), QStringLiteral("commentAvatar"));
            const QList<QQuickItem *> texts = findItems(m_view->contentItem(), QStringLiteral("commentTexts"));
            QVERIFY(!avatars.isEmpty());
            // Avatars and texts are paired by index below, so the two lists must be equally long.
            QCOMPARE(texts.size(), avatars.size());
            for (qsizetype i = 0; i < texts.size(); ++i) {
                // Both rectangles are taken in scene coordinates, where x grows to the right in
                // either language, so the edges can be compared directly.
                const QRectF avatar = avatars.at(i)->mapRectToScene(avatars.at(i)->boundingRect());
                const QRectF text = texts.at(i)->mapRectToScene(texts.at(i)->boundingRect());
                // The text must lie inside the window and be over 100 pixels wide, which also
                // catches a column squeezed to almost nothing.
                QVERIFY2(text.left() >= 0 && text.right() <= m_view->width() && text.width() > 100, look.tag);
                // With an avatar from 40 to 80 in English, the text must start at 80 or later.
                // With one from 1200 to 1240 in Persian, it must end at 1200 or before.
                QVERIFY2(look.persian ? text.right() <= avatar.left() : text.left() >= avatar.right(), look.tag);
            }
            QVERIFY(m_view->grabWindow().save(QStringLiteral(ZV_SCREENSHOT_DIR "/e2e_clips_comments_%1.png").arg(QLatin1String(look.tag))));
        }
        Providers::get<LocaleState>()->setPersianNow(false);
        Providers::get<ThemeState>()->setModeNow(ThemeState::Mode::Dark);
        QTest::keyClick(m_view.get(), Qt::Key_Escape);
    }

    // Opens a live, sends the clip composer's form, takes the new clip's id from the notice and
    // looks for that id at the head of a reloaded feed.
    void aClipCutFromALiveShowsFirstAndPlays()
    {
        QVERIFY(m_reels);
        Navigator *nav = Providers::get<Navigator>();
        const StreamPreview preview({.username = QStringLiteral("sarasoltani"), .title = QStringLiteral("Live"), .category = QStringLiteral("Live"), .isLive = true, .isZelvane = true});
        QVERIFY(nav->open(Routes::Live, {{QStringLiteral("preview"), QVariant::fromValue(preview)}}));
        QQuickItem *live = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((live = findItem(m_view->rootObject(), QStringLiteral("liveScreen"))) != nullptr, 5000);
        QObject *model = live->property("model").value<QObject *>();
        QTRY_VERIFY_WITH_TIMEOUT(model->property("playerReady").toBool(), 20000);
        QQuickItem *clip = findItem(live, QStringLiteral("liveClip"));
        QVERIFY(clip);
        // The controls fade in and hide again after a few idle seconds; a click while they are not fully
        // shown reaches the video under them (which only brings them back). On a loaded machine the
        // hide can come between the wait and the click, so the click is given again after such a miss.
        const auto shown = [clip] {
            // An item's opacity does not include that of its parents, so the values are multiplied
            // up the tree. A button at 1 inside a panel fading at 0.5 comes to 0.5 and is not yet
            // shown. The limit of 0.99 leaves room for rounding.
            qreal opacity = 1;
            for (const QQuickItem *item = clip; item; item = item->parentItem())
                opacity *= item->opacity();
            return clip->isVisible() && clip->isEnabled() && opacity > 0.99;
        };
        // The open composer is recognised by its submit button, looked up afresh on each call.
        const auto composerOpen = [this] {
            QQuickItem *submit = findItem(m_view->contentItem(), QStringLiteral("clipSubmit"));
            return submit && submit->isVisible();
        };
        // At most three tries. The condition is tested again before each one, so a composer that
        // opened late is not clicked through.
        for (int attempt = 0; attempt < 3 && !composerOpen(); ++attempt) {
            QMetaObject::invokeMethod(model, "bumpControls");
            QTRY_VERIFY_WITH_TIMEOUT(shown(), 5000);
            QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, clip->mapToScene(QPointF(clip->width() / 2, clip->height() / 2)).toPoint());
            if (QTest::qWaitFor(composerOpen, 3000))
                break;
        }
        QVERIFY(composerOpen());
        // This holds the submit button, and the click further down at its centre sends the clip.
        QQuickItem *composer = findItem(m_view->contentItem(), QStringLiteral("clipSubmit"));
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
            QTest::qWait(300);
            QVERIFY(m_view->grabWindow().save(QStringLiteral(ZV_SCREENSHOT_DIR "/e2e_clip_composer_%1.png").arg(QLatin1String(look.tag))));
        }
        Providers::get<LocaleState>()->setPersianNow(false);
        Providers::get<ThemeState>()->setModeNow(ThemeState::Mode::Dark);
        // Lets the English layout return before the button's place is worked out, as it may stand
        // elsewhere in the Persian one.
        QTest::qWait(100);
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, composer->mapToScene(QPointF(composer->width() / 2, composer->height() / 2)).toPoint());
        QQuickItem *snack = nullptr;
        // The notice belongs to the live screen, so it has to be read before that screen is
        // closed.
        QTRY_VERIFY_WITH_TIMEOUT((snack = findSnack(live)) != nullptr, 15000);
        const QString notice = snack->property("message").toString();
        // The text is compared in English, which is why the language is set back before the clip
        // is sent.
        QVERIFY2(notice.startsWith(QStringLiteral("Clip queued #")), qPrintable(notice));
        // Takes what follows the first "#": "Clip queued #42" gives 42. Text that is not a number
        // would give 0.
        const qint64 id = notice.section(QLatin1Char('#'), 1).toLongLong();
        QMetaObject::invokeMethod(model, "closeLive");
        QTRY_VERIFY_WITH_TIMEOUT(findItem(m_view->rootObject(), QStringLiteral("liveScreen")) == nullptr, 5000);

        // A fresh feed shows it first, and it plays.
        runSync(m_reels->load(true));
        // Comparing ids ties the first entry to this very cut, where a title could belong to an
        // older clip.
        QCOMPARE(m_reels->clips().first().id(), id);
        QTRY_VERIFY_WITH_TIMEOUT(m_reels->currentPage() && m_reels->currentPage()->ready(), 20000);
        QCOMPARE(m_reels->currentPage()->clip().id(), id);
        QVERIFY(m_reels->currentPage()->anyPlayer()->isPlaying());
        QTest::qWait(500);
        QVERIFY(m_view->grabWindow().save(QStringLiteral(ZV_SCREENSHOT_DIR "/e2e_clips_new_dark-en.png")));
        // Stored last: a failed check returns from the slot early and leaves 0 behind, so the next
        // test does not rely on an id that was never confirmed.
        m_cutId = id;
    }

    // A clip's own page, as a link opens it: by id, playing alone (the tab's clip paused for it), and
    // back to the tab with Escape.
    void aClipOpensOnItsOwnPage()
    {
        QVERIFY(m_reels);
        // Without a cut clip, the first one in the feed serves, so this test does not depend on
        // the one before it having passed.
        const qint64 id = m_cutId > 0 ? m_cutId : m_reels->clips().first().id();
        Navigator *nav = Providers::get<Navigator>();
        QVERIFY(nav->open(Routes::ClipPage, {{QStringLiteral("clipId"), id}}));
        QQuickItem *page = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((page = findItem(m_view->rootObject(), QStringLiteral("clipScreen"))) != nullptr, 5000);
        auto *own = page->property("model").value<QObject *>();
        QVERIFY(own);
        ClipPageModel *clip = nullptr;
        // The page is read from the model anew on each poll and tested for null before it is asked
        // whether it is ready.
        QTRY_VERIFY_WITH_TIMEOUT((clip = own->property("page").value<ClipPageModel *>()) && clip->ready(), 20000);
        QCOMPARE(clip->clip().id(), id);
        QTRY_VERIFY_WITH_TIMEOUT(clip->anyPlayer()->isPlaying(), 10000);
        QVERIFY(!m_reels->tabActive());
        // This asks for more than a pause: the tab's current page must be gone or hold no player
        // at all.
        QVERIFY(!m_reels->currentPage() || !m_reels->currentPage()->anyPlayer());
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
            // Changing language or theme must not stop the clip, so playing is checked again in
            // each look.
            QTRY_VERIFY_WITH_TIMEOUT(clip->anyPlayer()->isPlaying(), 5000);
            QVERIFY(m_view->grabWindow().save(QStringLiteral(ZV_SCREENSHOT_DIR "/e2e_clip_page_%1.png").arg(QLatin1String(look.tag))));
        }
        Providers::get<LocaleState>()->setPersianNow(false);
        Providers::get<ThemeState>()->setModeNow(ThemeState::Mode::Dark);
        // Space pauses it; Escape goes back.
        QTest::keyClick(m_view.get(), Qt::Key_Space);
        QTRY_VERIFY(!clip->anyPlayer()->isPlaying());
        QTest::keyClick(m_view.get(), Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(findItem(m_view->rootObject(), QStringLiteral("clipScreen")) == nullptr, 5000);
        // The tab plays again.
        QTRY_VERIFY_WITH_TIMEOUT(m_reels->currentPage() && m_reels->currentPage()->ready(), 20000);
    }

    // A live parked in the mini player stands above the tab bar: the clip's title and its rail's last
    // button move up clear of it, and back down once it goes.
    void theMiniPlayerLeavesTheClipClear()
    {
        QVERIFY(m_reels);
        Navigator *nav = Providers::get<Navigator>();
        const StreamPreview preview({.username = QStringLiteral("sarasoltani"), .title = QStringLiteral("Live"), .category = QStringLiteral("Live"), .isLive = true, .isZelvane = true});
        QVERIFY(nav->open(Routes::Live, {{QStringLiteral("preview"), QVariant::fromValue(preview)}}));
        QQuickItem *live = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((live = findItem(m_view->rootObject(), QStringLiteral("liveScreen"))) != nullptr, 5000);
        QObject *model = live->property("model").value<QObject *>();
        QTRY_VERIFY_WITH_TIMEOUT(model->property("playerReady").toBool(), 20000);
        // Unlike the closeLive call in the clip test, this way out has to leave the live in the
        // mini player, which the waits below confirm.
        QMetaObject::invokeMethod(model, "goBack");
        QTRY_VERIFY_WITH_TIMEOUT(findItem(m_view->rootObject(), QStringLiteral("liveScreen")) == nullptr, 5000);
        MiniPlayerState *mini = Providers::get<MiniPlayerState>();
        QTRY_VERIFY_WITH_TIMEOUT(mini->hasPreview(), 5000);
        QQuickItem *bar = findItem(m_view->rootObject(), QStringLiteral("miniPlayerBar"));
        QVERIFY(bar && bar->isVisible());
        // Scene y grows downwards, so an item is clear when its bottom edge is at or above the
        // given top: with a bar at 680, a title ending at 660 passes and one ending at 700 does
        // not. An item that cannot be found counts as not clear, so a hidden title cannot pass.
        const auto clearOf = [this](qreal top) {
            for (const QString &name : {QStringLiteral("clipTitle"), QStringLiteral("clipMute")}) {
                QQuickItem *item = visibleOnScreen(name);
                if (!item || item->mapToScene(QPointF(0, item->height())).y() > top)
                    return false;
            }
            return true;
        };
        // The bar's top is read again on each poll, so the check holds even while the bar is still
        // moving into place.
        QTRY_VERIFY_WITH_TIMEOUT(clearOf(bar->mapToScene(QPointF(0, 0)).y()), 5000);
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
            QTest::qWait(300);
            QVERIFY(m_view->grabWindow().save(QStringLiteral(ZV_SCREENSHOT_DIR "/e2e_clips_mini_%1.png").arg(QLatin1String(look.tag))));
        }
        Providers::get<LocaleState>()->setPersianNow(false);
        Providers::get<ThemeState>()->setModeNow(ThemeState::Mode::Dark);
        mini->clear();
        QTRY_VERIFY_WITH_TIMEOUT(!bar->isVisible(), 5000);
        QQuickItem *tabs = findItem(m_view->rootObject(), QStringLiteral("shellTabBar"));
        // With the mini player gone, the tab bar's top becomes the limit for the same two items.
        QTRY_VERIFY_WITH_TIMEOUT(clearOf(tabs->mapToScene(QPointF(0, 0)).y()), 5000);
    }

private:
    // Id of the clip cut by the live test, 0 while there is none.
    qint64 m_cutId = 0;

    // Static, so that findSnack, which has no object, can use them as well.
    static QList<QQuickItem *> findItems(QQuickItem *under, const QString &name) { return QuickItems::findItems(under, name); }
    static QQuickItem *findItem(QQuickItem *under, const QString &name) { return QuickItems::findItem(under, name); }
    // Gives the first match whose top edge is inside the clips screen, or null. Being visible is
    // not enough, because Qt also calls an item visible when it is scrolled out of view, as on a
    // neighbouring page. Needs m_screen to be set.
    QQuickItem *visibleOnScreen(const QString &name) const
    {
        for (QQuickItem *item : findItems(m_screen, name)) {
            const QPointF at = item->mapToItem(m_screen, QPointF(0, 0));
            if (item->isVisible() && at.y() >= 0 && at.y() < m_screen->height())
                return item;
        }
        return nullptr;
    }
    // The live screen's snack bar once it shows a message.
    static QQuickItem *findSnack(QQuickItem *under)
    {
        // A bar without a message is passed over, so finding the item alone does not count as a
        // notice.
        for (QQuickItem *item : findItems(under, QStringLiteral("snackBar")))
            if (!item->property("message").toString().isEmpty())
                return item;
        return nullptr;
    }

    E2eApp m_app;
    // A reference to the app's own pointer, bound before any window exists, so it shows whatever
    // window the app holds at the time of use. It must stay declared after m_app.
    std::unique_ptr<QQuickView> &m_view = m_app.view;
    // Found by the first test and not owned here. Both this and the model stay null if that test
    // fails before reaching them.
    QQuickItem *m_screen = nullptr;
    ClipsReelsModel *m_reels = nullptr;
};

// Supplies main with an application object. The class is declared in a source file, so its moc
// output has to be included below it.
QTEST_MAIN(TestE2eClips)
#include "tst_e2e_clips.moc"
