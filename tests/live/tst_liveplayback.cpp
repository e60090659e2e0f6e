/*
 * Checks how live playback picks, starts, swaps and gives up players, using fake players and a
 * clock that moves when a test advances it. LivePlayback gets its players, timers, time and data
 * saver state through deps(), and m_players keeps a watch on the players made there. A test
 * usually sets how addresses will start, plays a stream with playWith(), then reports buffering or
 * picks a quality and moves the clock. The results show in the order of started addresses, the
 * signals sent and which players were disposed. The label rules of LiveQualities are tested first,
 * without a player.
 */
#include "live/liveplayback.h"
#include "live/livequalities.h"
#include "support/fakeclock.h"
#include "support/fakeliveplayer.h"
#include "support/testenv.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;
using ms = std::chrono::milliseconds;

namespace {

using Labels = QList<std::pair<QString, QString>>;

// Gives a short name a full address. The same name gives the same string, which is what lets
// m_starts be keyed by address and the lists of started addresses be compared.
QString address(const QString &name)
{
    return QStringLiteral("https://cdn.zv.example/hls/%1.m3u8").arg(name);
}

} // namespace

class TestLivePlayback : public QObject
{
    Q_OBJECT

    FakeClock m_clock;
    // Read through a lambda at call time, so a test can turn the data saver on in the middle of
    // playback.
    bool m_saver = false;
    // How the next player for an address starts; Ready unless said otherwise.
    QHash<QString, FakePlayer::Start> m_starts;
    // Guarded pointers: an entry turns null when its player is deleted but stays in the list, so
    // size() counts the players made since init(), gone or not.
    QList<QPointer<FakePlayer>> m_players;

    // The lambdas capture `this`, so changes to the members reach a playback that is already
    // running.
    LivePlayback::Dependencies deps()
    {
        return {.players = [this](const QUrl &url) -> LivePlayer * {
                    // The start mode is looked up when the player is made. Changing m_starts later
                    // affects the next player for that address, not one that exists.
                    auto *player = new FakePlayer(url, m_starts.value(url.toString(), FakePlayer::Start::Ready));
                    m_players << player;
                    return player;
                },
                .timers = m_clock.factory(),
                .now = [this] { return m_clock.now(); },
                .dataSaverActive = [this] { return m_saver; }};
    }

    // Addresses in the order the players were made, leaving out deleted ones. A disposed player
    // that still exists is listed, so this is a record of starts and not of what plays now.
    QStringList startedUrls() const
    {
        QStringList urls;
        for (const auto &player : m_players)
            if (player)
                urls << player->source().toString();
        return urls;
    }

    // The stream's details came with `labels` and its own playlist "master", which plays.
    void playWith(LivePlayback &playback, const Labels &labels)
    {
        // The labels go in before the start because the first address can depend on them: with the
        // data saver on, the lowest quality is opened in place of "master".
        playback.setQualities(labels);
        runSync(playback.playStream(address("master")));
    }

private Q_SLOTS:
    // The clock is not reset and runs on from test to test, so tests advance it by spans and
    // compare timer counts with one taken at their own start.
    void init()
    {
        m_saver = false;
        m_starts.clear();
        m_players.clear();
    }

    // ---- Quality labels ---------------------------------------------------------------------------

    void qualityRules_data()
    {
        // An empty string in the last two columns means that no such label exists. The labels are
        // inserted in the order written, and that order decides between labels of equal height.
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("downgrade");
        QTest::addColumn<QString>("lowest");
        QTest::newRow("auto → 480") << QStringList{"1080p", "720p", "480p", "Auto"} << "Auto"
                                    << "480p"
                                    << "480p";
        QTest::newRow("auto without 480 → below 720") << QStringList{"1080p", "720p", "360p", "Auto"} << "Auto"
                                                      << "360p"
                                                      << "360p";
        // With 1080p and 720p there is no 480p and nothing under 720, so the step down from
        // automatic settles for the lowest label, 720p.
        QTest::newRow("auto not a key, nothing below 720") << QStringList{"1080p", "720p"} << "Auto"
                                                           << "720p"
                                                           << "720p";
        // Both labels have height 480. The step down from automatic takes the last of them, while
        // lowestLabel() takes the first. The lower-case "auto" also shows that case does not
        // matter for the current label.
        QTest::newRow("auto → the last 480") << QStringList{"480p", "480p60", "Auto"} << "auto"
                                             << "480p60"
                                             << "480p";
        QTest::newRow("720 → 480") << QStringList{"1080p", "720p", "480p"} << "720p"
                                   << "480p"
                                   << "480p";
        QTest::newRow("at the lowest") << QStringList{"720p", "480p"} << "480p"
                                       << ""
                                       << "480p";
        // "source" has no height of its own and is treated as if it stood at the highest one,
        // 1080, so the next step is 720p.
        QTest::newRow("no digits → below the highest") << QStringList{"source", "1080p60", "720p", "480p"} << "source"
                                                       << "720p"
                                                       << "480p";
        // Auto has a height for sorting but does not count as a lowest quality, so nothing is left
        // to choose here.
        QTest::newRow("no heights") << QStringList{"source", "Auto"} << "Auto"
                                    << ""
                                    << "";
    }

    void qualityRules()
    {
        QFETCH(QStringList, labels);
        QFETCH(QString, current);
        QFETCH(QString, downgrade);
        QFETCH(QString, lowest);
        LiveQualities qualities;
        for (const QString &label : labels)
            qualities.insert(label, address(label));
        // value_or turns "no result" into the empty string that the rows use for it.
        QCOMPARE(qualities.downgradeTarget(current).value_or(QString()), downgrade);
        QCOMPARE(qualities.lowestLabel().value_or(QString()), lowest);
    }

    void qualityHeightsAndAuto()
    {
        QCOMPARE(LiveQualities::height("1080p60"), std::optional<int>(1080));
        // 9999 puts the automatic label above real heights such as 1080. The test passes "AUTO",
        // so case is ignored.
        QCOMPARE(LiveQualities::height("AUTO"), std::optional<int>(9999));
        QCOMPARE(LiveQualities::height("hd"), std::nullopt);
        // Two digits are not taken as a height, although the label has the same form as "720p".
        QCOMPARE(LiveQualities::height("12p"), std::nullopt);
        // The service's own auto label stands for the automatic quality; ours is not added beside it.
        LiveQualities qualities;
        qualities.insert("auto", address("svc"));
        qualities.setOwnAuto(address("ours"));
        QCOMPARE(qualities.labels(), QStringList{"auto"});
        QCOMPARE(qualities.address("Auto"), std::optional<QString>(address("svc")));
        // A label that is there again keeps its place.
        qualities.insert("720p", address("a"));
        // Inserting "auto" a second time must not move it behind "720p": the labels are compared
        // in order.
        qualities.insert("auto", address("b"));
        QCOMPARE(qualities.labels(), (QStringList{"auto", "720p"}));
    }

    // A player running before the details came (the card's start): the details' labels come with the
    // automatic choice at their end, on the stream's playlist, and it is the one playing.
    void aRunningPlayerKeepsTheAutoChoice()
    {
        LivePlayback playback(deps());
        runSync(playback.playStandIn(address("card")));
        playback.setQualities({{"720p", address("720")}, {"360p", address("360")}});
        playback.takeStreamAddress(address("master"));
        QCOMPARE(playback.qualityLabels(), (QStringList{"720p", "360p", "Auto"}));
        QCOMPARE(playback.quality(), QStringLiteral("Auto"));
        QVERIFY(playback.hasQualityChoice());
        QCOMPARE(startedUrls(), QStringList{address("card")});
        // Picking it again plays the stream's own playlist.
        runSync(playback.pickQuality("720p"));
        // Auto is already the current quality, so 720p is picked in between to make this a real
        // switch. The new player opens "master", not the "card" address the automatic choice first
        // ran on.
        runSync(playback.pickQuality("Auto"));
        QCOMPARE(startedUrls().last(), address("master"));
    }

    // ---- Data saver -------------------------------------------------------------------------------

    void dataSaverStartsAtTheLowestQuality()
    {
        // Set before the start, so the very first player opens 360p and "master" is never opened.
        m_saver = true;
        LivePlayback playback(deps());
        playWith(playback, {{"720p", address("720")}, {"360p", address("360")}});
        QCOMPARE(startedUrls(), QStringList{address("360")});
        QCOMPARE(playback.quality(), QStringLiteral("360p"));
    }

    // The card's playlist plays while the details come; once they name the stream's own, the data
    // saver swaps in the lowest quality.
    void dataSaverStepsARunningCardPlayerDown()
    {
        m_saver = true;
        LivePlayback playback(deps());
        runSync(playback.playStandIn(address("card")));
        playback.setQualities({{"720p", address("720")}, {"360p", address("360")}});
        playback.takeStreamAddress(address("master"));
        // Nothing is returned to wait on for this swap, so the check is repeated while the event
        // loop runs.
        QTRY_COMPARE(startedUrls(), (QStringList{address("card"), address("360")}));
        QCOMPARE(playback.quality(), QStringLiteral("360p"));
        QVERIFY(m_players.first()->disposed); // swapped out once the lower one played
    }

    // ---- Player starts ----------------------------------------------------------------------------

    void aFailingStartRetriesThenFallsBackToAuto()
    {
        LivePlayback playback(deps());
        // Auto on "master" plays first and must survive everything below.
        playWith(playback, {{"720p", address("720")}, {"480p", address("480")}});
        FakePlayer *playing = m_players.first();
        QSignalSpy waiting(&playback, &LivePlayback::pickStarted);
        QSignalSpy failed(&playback, &LivePlayback::failed);

        // A switch whose address never starts, nor does the automatic one now.
        m_starts.insert(address("480"), FakePlayer::Start::Fail);
        m_starts.insert(address("master"), FakePlayer::Start::Fail);
        // The task is kept and not awaited, because the clock has to move while it waits. A QCoro
        // task runs at once up to its first wait, so the first 480p player already exists on the
        // next line.
        QCoro::Task<> pick = playback.pickQuality("480p");
        QCOMPARE(startedUrls().size(), 2);
        QCOMPARE(waiting.count(), 1);
        m_clock.advance(349ms);
        QCOMPARE(startedUrls().size(), 2); // the pause before the second try
        // 349 ms plus this one makes 350 ms, the full pause, and the second try may start.
        m_clock.advance(1ms);
        runSync(std::move(pick));
        // The first "master" is the player still running. After it come two tries at 480p and a
        // single try at the automatic address.
        QCOMPARE(startedUrls(), (QStringList{address("master"), address("480"), address("480"), address("master")}));
        // Starts at 1 to skip the running player. A null entry was deleted already, which counts
        // as cleaned up too.
        for (int i = 1; i < m_players.size(); ++i)
            QVERIFY(!m_players.at(i) || m_players.at(i)->disposed);
        // One failure for the whole chain, not one for each of the three failed starts.
        QCOMPARE(failed.count(), 1);
        // The old player plays on behind the error view.
        QCOMPARE(playback.player(), playing);
        QVERIFY(!playing->disposed && playing->isPlaying());
    }

    void aPlayerThatStopsForGoodFails()
    {
        LivePlayback playback(deps());
        playWith(playback, {});
        QSignalSpy failed(&playback, &LivePlayback::failed);
        m_players.first()->stopForGood();
        QCOMPARE(failed.count(), 1);
        // The failed player no longer counts as ready, and that has to change back after the
        // retry.
        QVERIFY(!playback.playerReady());
        // Retry: a new player plays.
        runSync(playback.playStream(address("master")));
        QCOMPARE(m_players.size(), 2);
        QCOMPARE(playback.player(), m_players.at(1).data());
        QVERIFY(playback.playerReady());
    }

    void retryTimeoutsGrow()
    {
        QList<ms> seen;
        LivePlayback::Dependencies d = deps();
        // Replaces the usual factory, so these players do not appear in m_players. They all fail,
        // and each adds the timeouts it was given to `seen` when it reports a change.
        d.players = [&](const QUrl &url) -> LivePlayer * {
            auto *player = new FakePlayer(url, FakePlayer::Start::Fail);
            connect(player, &LivePlayer::changed, this, [player, &seen] { seen << player->timeouts; });
            return player;
        };
        LivePlayback counting(d);
        QSignalSpy failed(&counting, &LivePlayback::failed);
        QCoro::Task<bool> start = counting.attachPlayer(address("x"));
        // Passes the pause between the two tries; without it the task would still be waiting for
        // its second one.
        m_clock.advance(350ms);
        QVERIFY(!runSync(std::move(start)));
        // The first try gets 18 s and the second 22 s. Two entries also show that attachPlayer()
        // stops after two tries, and it reports one failure.
        QCOMPARE(seen, (QList<ms>{18s, 22s}));
        QCOMPARE(failed.count(), 1);
    }

    // Handed on or ended: the player leaves (playing unless the viewer paused it) and nothing starts.
    void nothingStartsOnceHandedOnOrEnded_data()
    {
        QTest::addColumn<bool>("handOff");
        QTest::addColumn<bool>("paused");
        QTest::newRow("handed on") << true << false;
        QTest::newRow("handed on, paused") << true << true;
        QTest::newRow("ended") << false << false;
    }

    void nothingStartsOnceHandedOnOrEnded()
    {
        QFETCH(bool, handOff);
        QFETCH(bool, paused);
        LivePlayback playback(deps());
        playWith(playback, {});
        // A guarded pointer, because the playback gives this player up in both branches.
        QPointer<FakePlayer> player = m_players.first();
        if (paused)
            playback.togglePlayPause();
        if (handOff) {
            // The handle lives to the end of this block, so the checks on the handed-on player
            // have to stay inside it.
            LivePlayerHandle parked = playback.handOff();
            QCOMPARE(parked.get(), player.data());
            QCOMPARE(player->isPlaying(), !paused);
            QVERIFY(!player->disposed);
        } else {
            playback.end();
            QVERIFY(player->disposed);
        }
        QVERIFY(playback.ended());
        QCOMPARE(playback.player(), nullptr);
        // After handing on or ending, attachPlayer() gives false without calling the factory: the
        // count of players stays at 1.
        QVERIFY(!runSync(playback.attachPlayer(address("master"))));
        QCOMPARE(m_players.size(), 1);
    }

    // ---- Controls ---------------------------------------------------------------------------------

    void pauseAndMuteSurviveASwitch()
    {
        LivePlayback playback(deps());
        playWith(playback, {{"720p", address("720")}, {"480p", address("480")}});
        playback.togglePlayPause();
        QVERIFY(playback.userPaused());
        QVERIFY(!playback.player()->isPlaying());
        playback.togglePlayPause();
        // Playing again before the switch below, so the switch is about the mute alone.
        QVERIFY(!playback.userPaused());
        QVERIFY(playback.player()->isPlaying());

        // Mute survives a quality switch: the new player starts silent.
        playback.setMuted(true);
        // Muting acts on the current player's volume at once. The player made for 480p has to be
        // given the same 0.
        QCOMPARE(playback.player()->volume(), 0.0);
        runSync(playback.pickQuality("480p"));
        QCOMPARE(playback.player()->source().toString(), address("480"));
        QCOMPARE(playback.player()->volume(), 0.0);
    }

    // ---- Stalls -----------------------------------------------------------------------------------

    void stallsStepTheQualityDown_data()
    {
        QTest::addColumn<bool>("saver");
        QTest::addColumn<int>("stallMs");
        QTest::addColumn<QString>("expected");
        // Without the data saver a stall steps down at 3 s but not at 2.9 s; with it, 1 s is
        // enough. Auto goes straight to 480p in both cases, passing over 720p.
        QTest::newRow("3 s stall") << false << 3000 << "480p";
        QTest::newRow("2.9 s stall") << false << 2900 << "Auto";
        QTest::newRow("1 s with the data saver") << true << 1000 << "480p";
    }

    void stallsStepTheQualityDown()
    {
        QFETCH(bool, saver);
        QFETCH(int, stallMs);
        QFETCH(QString, expected);
        LivePlayback playback(deps());
        playWith(playback, {{"1080p", address("1080")}, {"720p", address("720")}, {"480p", address("480")}});
        m_saver = saver; // after the start, so it started on Auto
        QSignalSpy stepped(&playback, &LivePlayback::steppedDown);
        FakePlayer *player = m_players.first();
        player->setBuffering(true);
        m_clock.advance(ms(stallMs));
        // Buffering is reported again once the clock has moved, so by now the stall has lasted
        // stallMs. The fake 480p player starts at once, which is why the quality can be compared
        // without waiting.
        player->setBuffering(true);
        QCOMPARE(playback.quality(), expected);
        if (expected == QLatin1String("Auto")) {
            QCOMPARE(stepped.count(), 0);
            return;
        }
        QCOMPARE(startedUrls().last(), address("480"));
        QCOMPARE(stepped.count(), 1);
        QCOMPARE(stepped.first().at(0).toString(), QStringLiteral("480p"));
        QVERIFY(player->disposed);
    }

    void downgradesAreSpacedAndStopAfterAManualPick()
    {
        LivePlayback playback(deps());
        playWith(playback, {{"1080p", address("1080")}, {"720p", address("720")}, {"480p", address("480")}, {"360p", address("360")}});
        auto stall = [&](ms length) {
            // Fetched anew for each stall, because a step down replaces the player and the old
            // pointer would report on one that no longer plays.
            FakePlayer *player = qobject_cast<FakePlayer *>(playback.player());
            player->setBuffering(true);
            m_clock.advance(length);
            player->setBuffering(true);
        };
        // The first step down comes at 3 s on this test's own time and starts the spacing that the
        // next stalls are measured against.
        stall(3s);
        QCOMPARE(playback.quality(), QStringLiteral("480p"));
        // 15 s later (the stall included): too soon without the data saver...
        m_clock.advance(12s);
        stall(3s);
        QCOMPARE(playback.quality(), QStringLiteral("480p"));
        // ...but not with it (10 s apart).
        m_saver = true;
        // 16 s after the step down (12 + 3 + 1), past the 10 s that apply with the data saver, so
        // 480p goes to 360p.
        stall(1s);
        QCOMPARE(playback.quality(), QStringLiteral("360p"));
        // At the lowest, nothing more happens.
        m_clock.advance(30s);
        stall(3s);
        QCOMPARE(playback.quality(), QStringLiteral("360p"));

        // Once the viewer picked a quality, stalls never switch again.
        runSync(playback.pickQuality("1080p"));
        // Taken after the pick, whose own player is included, so a later difference could come
        // only from a stall.
        const int starts = startedUrls().size();
        m_clock.advance(60s);
        // Long enough and far enough from the last step to switch if stalls still counted.
        stall(10s);
        QCOMPARE(playback.quality(), QStringLiteral("1080p"));
        QCOMPARE(startedUrls().size(), starts);
    }

    void aFailedStepDownKeepsTheQualityAndWatchesOn()
    {
        LivePlayback playback(deps());
        playWith(playback, {{"1080p", address("1080")}, {"720p", address("720")}, {"480p", address("480")}});
        // A failed step down must leave this player in place, so the stall helper can keep using
        // the same pointer.
        FakePlayer *playing = m_players.first();
        QSignalSpy stepped(&playback, &LivePlayback::steppedDown);
        QSignalSpy failed(&playback, &LivePlayback::failed);
        QSignalSpy stepDownFailed(&playback, &LivePlayback::stepDownFailed);
        auto stall = [&](ms length) {
            playing->setBuffering(true);
            m_clock.advance(length);
            playing->setBuffering(true);
        };

        // Neither 480p nor a new automatic player will start.
        m_starts.insert(address("480"), FakePlayer::Start::Fail);
        m_starts.insert(address("master"), FakePlayer::Start::Fail);
        stall(3s);
        // Lets the second try at 480p run. It fails too, and so does the automatic fallback after
        // it.
        m_clock.advance(350ms);
        QCOMPARE(startedUrls(), (QStringList{address("master"), address("480"), address("480"), address("master")}));
        QCOMPARE(playback.quality(), QStringLiteral("Auto"));
        QCOMPARE(stepped.count(), 0);
        QCOMPARE(playback.player(), playing);
        QVERIFY(!playing->disposed && playing->isPlaying());
        // The picture still plays: no failure is shown over it.
        QCOMPARE(failed.count(), 0);
        // The same starts as in a failed pick, but reported through a different signal, as the
        // viewer did not ask for this switch.
        QCOMPARE(stepDownFailed.count(), 1);
        QVERIFY(playback.playerReady());

        // Its stalls still count: once the spacing has passed, the next one steps down.
        m_starts.insert(address("480"), FakePlayer::Start::Ready);
        // Ends the first stall, so the 20 s that follow count as spacing and not as one long
        // stall.
        playing->setBuffering(false);
        m_clock.advance(20s);
        stall(3s);
        QCOMPARE(playback.quality(), QStringLiteral("480p"));
        QCOMPARE(playback.player()->source().toString(), address("480"));
        QCOMPARE(stepped.count(), 1);
        QVERIFY(playing->disposed);
    }

    void aSingleLabelIsNeverTracked()
    {
        LivePlayback playback(deps());
        playWith(playback, {});
        // Even with no labels given there is one entry, the automatic choice, but a single entry
        // is no choice to offer.
        QCOMPARE(playback.qualityLabels(), QStringList{"Auto"});
        QVERIFY(!playback.hasQualityChoice());
        FakePlayer *player = m_players.first();
        player->setBuffering(true);
        // Ten times the 3 s that step down a stream with several labels, yet no second player is
        // made.
        m_clock.advance(30s);
        player->setBuffering(true);
        QCOMPARE(startedUrls().size(), 1);
    }

    // A stall that never ends (the service went away) is a failure, with one label or several; a
    // stall that ends in time changes nothing. Retry plays again on a new player.
    void aStallPastTheLimitFails_data()
    {
        QTest::addColumn<Labels>("qualities");
        QTest::newRow("one label") << Labels{};
        // Manual pick below keeps the step-down out of the way: only the limit acts.
        QTest::newRow("several labels") << Labels{{"720p", address("720")}, {"480p", address("480")}};
    }

    void aStallPastTheLimitFails()
    {
        QFETCH(Labels, qualities);
        LivePlayback playback(deps());
        playWith(playback, qualities);
        if (!qualities.isEmpty())
            runSync(playback.pickQuality(QStringLiteral("720p")));
        // The current player, not the first one made: in the row with several labels the manual
        // pick has already replaced that one.
        QPointer<FakePlayer> stalled = qobject_cast<FakePlayer *>(playback.player());
        QVERIFY(stalled);
        // 1 in the first row and 2 in the second, so later counts are compared with this and not
        // with a fixed number.
        const qsizetype made = m_players.size();
        QSignalSpy failed(&playback, &LivePlayback::failed);

        stalled->setBuffering(true);
        // Stops 1 ms short of the limit, then the buffering ends. The full limit passing
        // afterwards must do nothing, which shows that the finished stall is no longer being
        // timed.
        m_clock.advance(LivePlayback::stallGivesUpAfter - 1ms);
        stalled->setBuffering(false);
        m_clock.advance(LivePlayback::stallGivesUpAfter);
        QCOMPARE(failed.count(), 0);
        QCOMPARE(playback.player(), stalled.data());

        stalled->setBuffering(true);
        // A new stall is measured from its own beginning and fails when it reaches the limit
        // exactly.
        m_clock.advance(LivePlayback::stallGivesUpAfter);
        QCOMPARE(failed.count(), 1);
        QVERIFY(!playback.playerReady());
        QVERIFY(stalled.isNull() || stalled->disposed);
        // Giving up makes no new player by itself; that waits for the retry below.
        QCOMPARE(m_players.size(), made);

        runSync(playback.playStream(address("master"))); // Retry
        QCOMPARE(m_players.size(), made + 1);
        QCOMPARE(playback.player(), m_players.last().data());
        QVERIFY(playback.playerReady());
        QVERIFY(playback.player()->isPlaying());
    }

    // The playback goes while a start waits: the player it made is disposed once it is ready, and
    // no timer runs on.
    void aStartThatOutlivesItsPlaybackIsDisposed()
    {
        // Other tests share the clock, so the count is compared with this one and not with zero.
        const int timersBefore = m_clock.pending();
        // Hold leaves the start undecided until settle() is called, which gives time to destroy
        // the playback in between.
        m_starts.insert(address("master"), FakePlayer::Start::Hold);
        auto playback = std::make_unique<LivePlayback>(deps());
        QCoro::Task<bool> start = playback->playStream(address("master"));
        QCOMPARE(m_players.size(), 1);
        QPointer<FakePlayer> pending = m_players.first();
        playback.reset();
        pending->settle(true);
        // The player did become ready, but the playback it was for is gone, so the start still
        // gives false.
        QVERIFY(!runSync(std::move(start)));
        // Disposal may take a turn of the event loop, and by then the player may be deleted as
        // well.
        QTRY_VERIFY(pending.isNull() || pending->disposed);
        QCOMPARE(m_clock.pending(), timersBefore);
    }
};

// Runs on a QCoreApplication, so no display is needed, while the event loop is still there for the
// waits above.
QTEST_GUILESS_MAIN(TestLivePlayback)
#include "tst_liveplayback.moc"
