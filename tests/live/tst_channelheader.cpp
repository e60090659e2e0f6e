/*
 * Drives the model behind the live page's channel header against a fake site and checks its
 * labels, signals and requests. init() builds a new site, sign-in service and follow state for
 * each test or data row, and header() wires a model to them through callbacks. Those callbacks
 * read the test object's fields when called, so a test scripts the viewer, the sign-in and the
 * page answers by setting fields, then runs the model's coroutines to their end with runSync().
 * The pages opened are recorded in the same fields, while notices and navigation are caught with
 * signal spies.
 */
#include "account/channelsite.h"
#include "account/followstate.h"
#include "core/net/apiclient.h"
#include "core/text/s.h"
#include "live/ui/livechannelheadermodel.h"
#include "session/authservice.h"

#include <QJsonValue>
#include <QSignalSpy>
#include <QTest>
#include <QVariantList>

namespace {

// A live stream of "sara" whose defaults suit most tests. A userId of 0 stands for a channel whose
// id is not known yet, and a streamId of 0 for an unknown stream.
StreamPreview preview(qint64 userId, const QString &category = QStringLiteral("Just Chatting"),
                      std::optional<QString> categoryImage = std::nullopt, bool partner = false, qint64 streamId = 0)
{
    return StreamPreview({.username = QStringLiteral("sara"), .title = QStringLiteral("Night talk"), .category = category, .categoryImageUrl = categoryImage, .isLive = true, .isZelvane = true, .streamId = streamId, .userId = userId, .isPartner = partner});
}

// The name stays the same whatever the id, so tests tell viewers apart by id and by the admin flag
// alone.
ZvUser viewer(qint64 id, bool admin = false)
{
    ZvUser::Details d;
    d.isAdmin = admin;
    return ZvUser(id, QStringLiteral("nika"), QStringLiteral("Nika"), d);
}

} // namespace

class TestChannelHeader : public QObject
{
    Q_OBJECT

    std::unique_ptr<ChannelSite> m_site;
    std::unique_ptr<AuthService> m_auth;
    std::unique_ptr<FollowState> m_follows;
    // Held by value and shared by all tests, so init() has to set it back; a model keeps only a
    // pointer to it.
    TestAlerts m_alerts;
    std::optional<ZvUser> m_viewer;
    // The payment pages opened (address and title), and what the next one closes with.
    QList<QStringList> m_paymentPages;
    // Empty means the page was closed without an outcome, which is different from
    // PaymentOutcome::Canceled even though both lead to the same notice.
    std::optional<PaymentOutcome> m_paymentAnswer;
    // Who signs in on the sign-in page (none: left without signing in); the subscribe pages opened
    // (channel id) and what the next one answers.
    std::optional<ZvUser> m_signsIn;
    int m_signInPages = 0;
    QList<qint64> m_subscribePages;
    // Has three states that matter: empty for closed without an answer, a value holding true, and
    // a value holding false.
    PageAnswer m_subscribeAnswer;

    // Builds the model on callbacks that capture this object. The services are looked up at each
    // call instead of being stored, and the model must be gone before cleanup() resets them, which
    // holds because each test keeps it in a local variable.
    std::unique_ptr<LiveChannelHeaderModel> header(const StreamPreview &p)
    {
        auto model = std::make_unique<LiveChannelHeaderModel>(LiveChannelHeaderModel::Dependencies{
            .viewer = [this] { return m_viewer; },
            .auth = [this] { return m_auth.get(); },
            .follows = [this] { return m_follows.get(); },
            .liveAlerts = [this]() -> LiveAlertsSwitch * { return &m_alerts; },
            .paymentPage = [this](QString url, QString title) -> QCoro::Task<std::optional<PaymentOutcome>> {
                m_paymentPages << QStringList{url, title};
                co_return m_paymentAnswer;
            },
            .signInPage = [this]() -> QCoro::Task<> {
                ++m_signInPages;
                // The sign-in page has no result of its own: the model has to look at the viewer
                // again afterwards. With m_signsIn empty the viewer stays signed out.
                m_viewer = m_signsIn;
                co_return;
            },
            .subscribePage = [this](qint64 channelId, QString) -> QCoro::Task<PageAnswer> {
                m_subscribePages << channelId;
                co_return m_subscribeAnswer;
            }});
        model->setPreview(p);
        return model;
    }
    // Counts only the user_info action, so other requests to the same address would not disturb
    // the result.
    int modRequests() const { return m_site->requestsTo(QStringLiteral("/api/moderation.php"), QStringLiteral("user_info")); }

private Q_SLOTS:
    void init()
    {
        // The site comes first, since the services created next send their requests to it; the
        // follow state is built on the sign-in service.
        m_site = std::make_unique<ChannelSite>();
        // The channel that most tests load: id 7, not followed, 10 followers. The later counts,
        // such as 11 after a follow, start from here.
        m_site->addChannel({{"id", 7}, {"username", "sara"}, {"is_following", false}, {"follower_count", 10}, {"donate_link", "https://pay.example/sara"}});
        m_auth = std::make_unique<AuthService>(ApiClient::instance());
        m_follows = std::make_unique<FollowState>(ChannelSite::requestsWith(*m_auth));
        // Signed in by default, with an id other than the channel's 7, so the viewer is not the
        // owner unless a test says so.
        m_viewer = viewer(1001);
        // Reset along with the recorded pages and answers below because these fields outlive a
        // single test; a value left by one row would decide the next.
        m_alerts.on = true;
        m_paymentPages.clear();
        m_paymentAnswer.reset();
        m_signsIn.reset();
        m_signInPages = 0;
        m_subscribePages.clear();
        m_subscribeAnswer.reset();
    }

    // The subscribe button: the page opens after the sign-in gate; only its true answer reads the
    // status again and loads the channel's subscriber emoji, and the chip follows the tier.
    void subscribeAction_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("signsIn");
        QTest::addColumn<qint64>("channelId");
        QTest::addColumn<QVariant>("answer"); // invalid: closed without one
        // The body of the status reply; an empty one makes the request fail.
        QTest::addColumn<QByteArray>("status");
        QTest::addColumn<int>("pages");
        QTest::addColumn<QString>("label");
        // Expected number of emoji signals, and also of status requests, since both follow from a
        // true answer only.
        QTest::addColumn<int>("emojiLoads");
        QTest::addColumn<QString>("snack");
        const QByteArray tier2 = R"({"subscribed":true,"tier":2})";
        QTest::newRow("true: the tier") << true << false << qint64(7) << QVariant(true) << tier2 << 1 << S::subTier(2) << 1 << "";
        QTest::newRow("true, no tier") << true << false << qint64(7) << QVariant(true) << QByteArray(R"({"subscribed":true})") << 1
                                       << S::subscribed() << 1 << "";
        // The two steps after a true answer do not depend on each other: with the status request
        // failing, the label stays at its unsubscribed text while the emoji are still asked for.
        QTest::newRow("true, status fails: emoji still load") << true << false << qint64(7) << QVariant(true) << QByteArray() << 1
                                                              << S::sub() << 1 << "";
        QTest::newRow("closed without an answer") << true << false << qint64(7) << QVariant() << tier2 << 1 << S::sub() << 0 << "";
        QTest::newRow("false") << true << false << qint64(7) << QVariant(false) << tier2 << 1 << S::sub() << 0 << "";
        // Starts signed out but signs in when asked, so the flow goes on to the subscribe page
        // without a second press.
        QTest::newRow("signs in on the way") << false << true << qint64(7) << QVariant(true) << tier2 << 1 << S::subTier(2) << 1 << "";
        // The scripted true is never reached: without a viewer after the sign-in page, no
        // subscribe page opens.
        QTest::newRow("leaves the sign-in") << false << false << qint64(7) << QVariant(true) << tier2 << 0 << S::sub() << 0 << "";
        // An id of 0 stops the flow before the page opens, and this is the only row that expects a
        // notice.
        QTest::newRow("no channel id") << true << false << qint64(0) << QVariant(true) << tier2 << 0 << S::sub() << 0
                                       << S::channelIdMissing();
    }
    void subscribeAction()
    {
        QFETCH(bool, signedIn);
        QFETCH(bool, signsIn);
        QFETCH(qint64, channelId);
        QFETCH(QVariant, answer);
        QFETCH(QByteArray, status);
        QFETCH(int, pages);
        QFETCH(QString, label);
        QFETCH(int, emojiLoads);
        QFETCH(QString, snack);
        if (!signedIn)
            m_viewer.reset();
        if (signsIn)
            m_signsIn = viewer(1001);
        // An invalid QVariant becomes an empty answer, while QVariant(false) stays an answer that
        // says false. Both must leave the subscription alone.
        m_subscribeAnswer = answer.isValid() ? PageAnswer(answer) : std::nullopt;
        m_site->subReply = status.isEmpty() ? ScriptedReply::text("down", 502) : ScriptedReply::text(status, 200, "application/json");
        auto model = header(preview(channelId));
        QSignalSpy emojis(model.get(), &LiveChannelHeaderModel::subscriberEmojisWanted);
        QSignalSpy snacks(model.get(), &LiveChannelHeaderModel::snackBar);
        runSync(model->openSub());
        // One visit for a signed-out viewer, whether or not it ends in signing in, and none for a
        // signed-in one.
        QCOMPARE(m_signInPages, signedIn ? 0 : 1);
        QCOMPARE(m_subscribePages.size(), pages);
        // first() needs a non-empty list, so the id is compared only where a page was expected;
        // the emoji check further down is guarded for the same reason.
        if (pages)
            QCOMPARE(m_subscribePages.first(), channelId);
        QCOMPARE(model->subLabel(), label);
        QCOMPARE(emojis.size(), emojiLoads);
        if (emojiLoads)
            QCOMPARE(emojis.first().first().toLongLong(), channelId);
        QCOMPARE(snacks.isEmpty() ? QString() : snacks.first().first().toString(), snack);
        // Shows that a missing or false answer does not cause the status to be read again.
        QCOMPARE(m_site->requestsTo(QStringLiteral("/api/subscriptions.php"), QStringLiteral("status")), emojiLoads);
    }

    void cleanup()
    {
        // Taken down in the reverse order of init(), because the follow state was built on the
        // sign-in service and both work against the site.
        m_follows.reset();
        m_auth.reset();
        m_site.reset();
    }

    void whoMayModerate_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("admin");
        QTest::addColumn<qint64>("viewerId");
        QTest::addColumn<qint64>("channelId");
        QTest::addColumn<QByteArray>("reply"); // "" for a failed request
        QTest::addColumn<bool>("expected");
        // Whether the service has to be asked. The signed-out, no-id, admin and owner rows are
        // settled from what the app already knows.
        QTest::addColumn<bool>("asked");
        QTest::newRow("signed out") << false << false << qint64(0) << qint64(7) << QByteArray() << false << false;
        QTest::newRow("no channel id") << true << false << qint64(1001) << qint64(0) << QByteArray() << false << false;
        // The reply is empty, which would make a request fail, so the right granted here cannot
        // have come from the service.
        QTest::newRow("site admin") << true << true << qint64(1001) << qint64(7) << QByteArray() << true << false;
        QTest::newRow("owner") << true << false << qint64(7) << qint64(7) << QByteArray() << true << false;
        // The role is compared without regard to case or to blanks around it: "  MODerator "
        // counts as moderator.
        QTest::newRow("moderator role with blanks")
            << true << false << qint64(1001) << qint64(7) << QByteArray(R"({"success":true,"actor_role":"  MODerator ","user":{"id":1001}})") << true << true;
        QTest::newRow("can_moderate 1")
            << true << false << qint64(1001) << qint64(7) << QByteArray(R"({"success":true,"can_moderate":1,"user":{"id":1001}})") << true << true;
        // Only the text "1" differs from a yes here: unlike the number 1 in the row before, it
        // grants nothing, and the role "viewer" does not either.
        QTest::newRow("can_moderate text")
            << true << false << qint64(1001) << qint64(7) << QByteArray(R"({"success":true,"can_moderate":"1","actor_role":"viewer","user":{"id":1001}})") << false << true;
        // A reply with success false is refused as a whole, so even the role "admin" in it grants
        // nothing.
        QTest::newRow("refused") << true << false << qint64(1001) << qint64(7) << QByteArray(R"({"success":false,"actor_role":"admin"})") << false << true;
        QTest::newRow("request fails") << true << false << qint64(1001) << qint64(7) << QByteArray() << false << true;
    }

    void whoMayModerate()
    {
        QFETCH(bool, signedIn);
        QFETCH(bool, admin);
        QFETCH(qint64, viewerId);
        QFETCH(qint64, channelId);
        QFETCH(QByteArray, reply);
        QFETCH(bool, expected);
        QFETCH(bool, asked);
        // The viewer must be set before the status is loaded, because the model reads it through
        // the callback at that moment.
        m_viewer = signedIn ? std::optional<ZvUser>(viewer(viewerId, admin)) : std::nullopt;
        m_site->modReply = reply.isEmpty() ? ScriptedReply::text("down", 502) : ScriptedReply::text(reply, 200, "application/json");
        auto model = header(preview(channelId));
        runSync(model->loadModStatus(channelId));
        QCOMPARE(model->canModerate(), expected);
        QCOMPARE(modRequests(), asked ? 1 : 0);
        if (asked) {
            const RecordedRequest sent = m_site->site->requestsTo(QStringLiteral("/api/moderation.php")).first();
            // The request has to name both sides: the channel asked about and the viewer whose
            // rights are wanted.
            QCOMPARE(sent.queryValue(QStringLiteral("channel_id")), QString::number(channelId));
            QCOMPARE(sent.queryValue(QStringLiteral("user_id")), QString::number(viewerId));
        }
        // The gear opens the mod tools for moderators, the chat settings for everyone else.
        QSignalSpy tools(model.get(), &LiveChannelHeaderModel::modToolsRequested);
        QSignalSpy prefs(model.get(), &LiveChannelHeaderModel::chatPrefsRequested);
        model->openModGear();
        QCOMPARE(tools.size(), expected ? 1 : 0);
        QCOMPARE(prefs.size(), expected ? 0 : 1);
        // The signal's argument sets admins and owners apart from plain moderators: it is true for
        // viewer 7 on channel 7 and false for viewer 1001 there with only the moderator role.
        if (expected)
            QCOMPARE(tools.first().first().toBool(), admin || viewerId == channelId);
    }

    void categoryRules_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("image");
        // Whether the collapsed header shows the live alerts button; of the rows below, only a
        // blank category without a picture hides it.
        QTest::addColumn<bool>("collapsedAlerts");
        QTest::addColumn<QString>("chip");
        QTest::addColumn<bool>("opens");
        QTest::newRow("placeholder Live") << "Live"
                                          << "" << true << "" << false;
        // "Live" is recognised as the placeholder after trimming and in any case, so it gives no
        // chip and opens no category.
        QTest::newRow("LIVE in capitals") << " LIVE "
                                          << "" << true << "" << false;
        QTest::newRow("empty, no picture") << "  "
                                           << "" << false << "" << false;
        QTest::newRow("empty with a picture") << ""
                                              << "https://cdn.example/c.png" << true << "" << false;
        QTest::newRow("a name") << "Just Chatting"
                                << "" << true << "Just Chatting" << true;
        // The picture takes the chip's place: the chip text is empty, yet the category can still
        // be opened.
        QTest::newRow("a name with a picture") << "Music"
                                               << "https://cdn.example/m.png" << true << "" << true;
    }

    void categoryRules()
    {
        QFETCH(QString, category);
        QFETCH(QString, image);
        QFETCH(bool, collapsedAlerts);
        QFETCH(QString, chip);
        QFETCH(bool, opens);
        // An empty image column becomes a missing address, not an empty one, as for a stream
        // without a category picture.
        auto model = header(preview(7, category, image.isEmpty() ? std::nullopt : std::optional<QString>(image)));
        QCOMPARE(model->showsCollapsedLiveAlerts(), collapsedAlerts);
        QCOMPARE(model->categoryChip(), chip);
        QCOMPARE(model->categoryImage(), image);
        QSignalSpy opened(model.get(), &LiveChannelHeaderModel::categoryRequested);
        model->openCategoryLives();
        QCOMPARE(opened.size(), opens ? 1 : 0);
        // The category is sent on without the blanks around it.
        if (opens)
            QCOMPARE(opened.first().first().toString(), category.trimmed());
    }

    // A placeholder preview (user id 0) fetches the profile by name only; the subscription comes
    // with the id the details bring.
    void metaLoadsInTwoSteps()
    {
        // The site would confirm a tier 2 subscription from the start, so the unsubscribed state
        // after the first load comes from not asking.
        m_site->subReply = ScriptedReply::json({{"subscribed", true}, {"tier", 2}});
        auto model = header(preview(0));
        runSync(model->loadChannelMeta(QStringLiteral("sara"), 0));
        QCOMPARE(model->followerCount(), 10);
        QCOMPARE(model->donateLink(), std::optional<QString>(QStringLiteral("https://pay.example/sara")));
        // With an id of 0 there is no channel to ask about. The follower count and the donate link
        // above are there already, since the name is enough for those.
        QCOMPARE(m_site->requestsTo(QStringLiteral("/api/subscriptions.php"), QStringLiteral("status")), 0);
        QVERIFY(!model->isSubscribed());

        QSignalSpy emojis(model.get(), &LiveChannelHeaderModel::subscriberEmojisWanted);
        // The same model gets the preview with the real id, and the second load then fills in the
        // subscription and asks once for the emoji.
        model->setPreview(preview(7));
        runSync(model->loadChannelMeta(QStringLiteral("sara"), 7));
        QVERIFY(model->isSubscribed());
        QCOMPARE(model->subTier(), 2);
        QCOMPARE(emojis.size(), 1);
    }

    void aFailedProfileKeepsTheDefaults()
    {
        // init() adds only "sara" with id 7, so neither the name "nobody" nor the id 9 matches a
        // channel.
        auto model = header(preview(9));
        runSync(model->loadChannelMeta(QStringLiteral("nobody"), 9));
        QVERIFY(!model->isFollowing());
        QCOMPARE(model->followerCount(), 0);
        QVERIFY(!model->donateLink());
    }

    void signedOutFollowAsksForSignIn()
    {
        m_viewer.reset();
        auto model = header(preview(7));
        QSignalSpy login(model.get(), &LiveChannelHeaderModel::loginRequired);
        // The coroutine returns false, asks for a sign-in once and writes nothing to the service.
        QVERIFY(!runSync(model->toggleFollow()));
        QCOMPARE(login.size(), 1);
        QCOMPARE(m_site->writes(QStringLiteral("follow")).size(), 0);
    }

    // Off and not following: the switch turns on, the service is told, the viewer follows, and
    // only then does the header say alerts are on. Pressed again, it only says so.
    void liveAlertsTurnOnAndFollow()
    {
        // Has to be off before the press, so that the whole path runs: the switch, the request to
        // the service and the follow.
        m_alerts.on = false;
        auto model = header(preview(7));
        runSync(model->loadChannelMeta(QStringLiteral("sara"), 7));
        QSignalSpy snack(model.get(), &LiveChannelHeaderModel::snackBar);
        QVERIFY(!model->liveNotifyActive());

        runSync(model->toggleLiveNotify());
        QVERIFY(m_alerts.on);
        QCOMPARE(m_site->requestsTo(QStringLiteral("/api/mobile.php"), QStringLiteral("enable_follow_live_alerts")), 1);
        QCOMPARE(m_site->writes(QStringLiteral("follow")).size(), 1);
        QVERIFY(model->isFollowing());
        // The 10 followers from init() and the viewer's own follow make 11.
        QCOMPARE(model->followerCount(), 11);
        QVERIFY(model->liveNotifyActive());
        QCOMPARE(snack.size(), 1);
        QCOMPARE(snack.last().first().toString(), S::notifyLiveOn());

        runSync(model->toggleLiveNotify());
        // Still one request and one follow after the second press; only the number of notices goes
        // up, to two.
        QCOMPARE(m_site->requestsTo(QStringLiteral("/api/mobile.php"), QStringLiteral("enable_follow_live_alerts")), 1);
        QCOMPARE(m_site->writes(QStringLiteral("follow")).size(), 1);
        QCOMPARE(snack.size(), 2);
        QCOMPARE(snack.last().first().toString(), S::notifyLiveOn());
    }

    // Alerts are never announced as on when nothing happened: a follow the service refused says why
    // instead, and so does a switch the service did not take.
    void liveAlertsSayOnOnlyWhenConfirmed_data()
    {
        QTest::addColumn<bool>("switchOn");
        QTest::addColumn<bool>("followOk");
        QTest::addColumn<bool>("alertsOk");
        QTest::addColumn<QString>("said");
        QTest::addColumn<bool>("following");
        // The switch is already on, so only the follow can fail here. Its message takes the place
        // of the one that says alerts are on.
        QTest::newRow("follow refused") << true << false << true << S::followFailed() << false;
        // The follow and the service's flag are separate: the viewer ends up following although
        // the notice reports a failure.
        QTest::newRow("switch not taken") << false << true << false << S::liveAlertsFailed() << true;
        // The failing reply has no effect, because a switch that was on before the press does not
        // hang on the service's confirmation.
        QTest::newRow("switch already on") << true << true << false << S::notifyLiveOn() << true;
    }

    void liveAlertsSayOnOnlyWhenConfirmed()
    {
        QFETCH(bool, switchOn);
        QFETCH(bool, followOk);
        QFETCH(bool, alertsOk);
        QFETCH(QString, said);
        QFETCH(bool, following);
        m_alerts.on = switchOn;
        // A refusal comes as a 403 with success false, while the failed alerts request below is a
        // 502 without JSON, so the two rows cover different kinds of failure.
        m_site->followReply = followOk ? ScriptedReply::json({{"success", true}}) : ScriptedReply::json({{"success", false}}, 403);
        m_site->alertsReply = alertsOk ? ScriptedReply::json({{"success", true}}) : ScriptedReply::text("down", 502);
        auto model = header(preview(7));
        runSync(model->loadChannelMeta(QStringLiteral("sara"), 7));
        QSignalSpy snack(model.get(), &LiveChannelHeaderModel::snackBar);
        runSync(model->toggleLiveNotify());
        QCOMPARE(snack.size(), 1);
        QCOMPARE(snack.first().first().toString(), said);
        QCOMPARE(model->isFollowing(), following);
        // The switch itself stays on: the app's own polling works without the service's flag.
        QVERIFY(m_alerts.on);
    }

    void theStreamerProfileOpensByName()
    {
        // The name is trimmed before it is sent on: "  sara " opens "sara".
        auto model = header(StreamPreview({.username = QStringLiteral("  sara "), .title = QStringLiteral("x"), .userId = 7}));
        QSignalSpy opened(model.get(), &LiveChannelHeaderModel::profileRequested);
        model->openStreamerProfile();
        QCOMPARE(opened.first().first().toString(), QStringLiteral("sara"));
        model->setPreview(StreamPreview({.username = QStringLiteral("  "), .title = QStringLiteral("x")}));
        model->openStreamerProfile();
        // A name of blanks only opens nothing, so the count stays at the one signal from the first
        // call.
        QCOMPARE(opened.size(), 1);
    }

    // Only an http(s) address with a host goes to the payment page; a link typed without a scheme
    // opens as https, as on the channel's profile. Anything else is no donate link.
    void donateLinks_data()
    {
        QTest::addColumn<QJsonValue>("link");
        QTest::addColumn<QString>("opened"); // "" for none
        QTest::newRow("none") << QJsonValue(QJsonValue::Null) << "";
        QTest::newRow("blanks") << QJsonValue("   ") << "";
        QTest::newRow("javascript") << QJsonValue("javascript:alert(1)") << "";
        QTest::newRow("a deep link") << QJsonValue("zelvane://pay?to=sara") << "";
        // Has a scheme already, so it must not be taken for a bare address and get https put in
        // front.
        QTest::newRow("mail") << QJsonValue("mailto:sara@pay.example") << "";
        QTest::newRow("no host") << QJsonValue("https://") << "";
        // Blanks around a link are trimmed, but one inside makes the whole link unusable instead
        // of being encoded or cut off.
        QTest::newRow("blanks inside") << QJsonValue("https://pay.example/sara page") << "";
        QTest::newRow("a web address, trimmed") << QJsonValue("  https://pay.example/sara ") << "https://pay.example/sara";
        QTest::newRow("typed without a scheme") << QJsonValue("pay.example/sara") << "https://pay.example/sara";
        // The scheme comes out in lower case and stays http; https is added only where no scheme
        // was typed.
        QTest::newRow("http in capitals") << QJsonValue("HTTP://pay.example/s") << "http://pay.example/s";
    }

    void donateLinks()
    {
        QFETCH(QJsonValue, link);
        QFETCH(QString, opened);
        // Adds channel 7 again, now with the row's link, before the model loads the profile.
        m_site->addChannel({{"id", 7}, {"username", "sara"}, {"display_name", "Sara"}, {"follower_count", 10}, {"donate_link", link}});
        // A fixed outcome gives the opened page a known notice, so each row ends with exactly one
        // notice: this one or the one for a missing link.
        m_paymentAnswer = PaymentOutcome::Canceled;
        auto model = header(preview(7));
        runSync(model->loadChannelMeta(QStringLiteral("sara"), 7));
        QSignalSpy snack(model.get(), &LiveChannelHeaderModel::snackBar);
        runSync(model->openDonate());
        QCOMPARE(snack.size(), 1);
        if (opened.isEmpty()) {
            QVERIFY(m_paymentPages.isEmpty());
            QCOMPARE(snack.first().first().toString(), S::donateLinkMissing());
            return;
        }
        QCOMPARE(m_paymentPages.size(), 1);
        // The page receives the cleaned address, not the text as typed, and a title with the
        // streamer's name.
        QCOMPARE(m_paymentPages.first(), (QStringList{opened, S::donateTitle(model->preview().name())}));
        QCOMPARE(snack.first().first().toString(), S::paymentCanceledMsg());
    }

    // A donation is paid outside the service: nothing can confirm it, so no answer of the page is
    // ever told as a success.
    void donateOutcomes_data()
    {
        // A plain number, so that a row can also say "no outcome", for which the enum has no value
        // of its own.
        QTest::addColumn<int>("answer"); // -1 for none
        QTest::addColumn<QString>("notice");
        QTest::newRow("closed without an answer") << -1 << S::paymentCanceledMsg();
        QTest::newRow("success") << int(PaymentOutcome::Success) << S::paymentUnknownMsg();
        QTest::newRow("unknown") << int(PaymentOutcome::Unknown) << S::paymentUnknownMsg();
        QTest::newRow("failed") << int(PaymentOutcome::Failed) << S::paymentFailedMsg();
        QTest::newRow("canceled") << int(PaymentOutcome::Canceled) << S::paymentCanceledMsg();
    }

    void donateOutcomes()
    {
        QFETCH(int, answer);
        QFETCH(QString, notice);
        // For -1 the field stays as init() left it, empty, and the page closes without an outcome.
        if (answer >= 0)
            m_paymentAnswer = PaymentOutcome(answer);
        auto model = header(preview(7));
        runSync(model->loadChannelMeta(QStringLiteral("sara"), 7));
        QSignalSpy snack(model.get(), &LiveChannelHeaderModel::snackBar);
        runSync(model->openDonate());
        QCOMPARE(m_paymentPages.size(), 1);
        QCOMPARE(snack.size(), 1);
        QCOMPARE(snack.first().first().toString(), notice);
    }

    // The chat's bolt: signed out, the sign-in page and no sheet; signed in, the sheet for the
    // channel's owner and the stream on screen (none while its id is not known) when there is one.
    void cheerOpensTheSheet_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<qint64>("channelId");
        QTest::addColumn<qint64>("streamId");
        QTest::addColumn<bool>("signIn");
        QTest::addColumn<bool>("sheet");
        QTest::newRow("signed out") << false << qint64(7) << qint64(9051) << true << false;
        QTest::newRow("signed in") << true << qint64(7) << qint64(9051) << false << true;
        // A missing stream id does not hold the sheet back; the signal then carries 0 in its
        // place.
        QTest::newRow("the stream's id not known") << true << qint64(7) << qint64(0) << false << true;
        // Without a channel there is nobody to cheer for, and signing in would not help, so
        // neither signal is sent.
        QTest::newRow("no channel id") << true << qint64(0) << qint64(9051) << false << false;
    }

    void cheerOpensTheSheet()
    {
        QFETCH(bool, signedIn);
        QFETCH(qint64, channelId);
        QFETCH(qint64, streamId);
        QFETCH(bool, signIn);
        QFETCH(bool, sheet);
        if (!signedIn)
            m_viewer.reset();
        auto model = header(preview(channelId, QStringLiteral("Just Chatting"), std::nullopt, false, streamId));
        QSignalSpy login(model.get(), &LiveChannelHeaderModel::loginRequired);
        QSignalSpy opened(model.get(), &LiveChannelHeaderModel::zeloCheerRequested);
        model->openZeloCheer();
        QCOMPARE(login.size(), signIn ? 1 : 0);
        QCOMPARE(opened.size(), sheet ? 1 : 0);
        // The receiver relies on this order: the stream id, the channel id, then the name. In the
        // "signed in" row that is 9051 and 7 before the name.
        if (sheet)
            QCOMPARE(opened.first(), (QVariantList{streamId, channelId, model->preview().name()}));
    }

    void expandAndCollapse()
    {
        auto model = header(preview(7));
        // A new header starts collapsed, without a call to collapse().
        QVERIFY(model->collapsed());
        model->expand();
        QVERIFY(!model->collapsed());
        model->collapse();
        QVERIFY(model->collapsed());
    }
};

QTEST_MAIN(TestChannelHeader)
#include "tst_channelheader.moc"
