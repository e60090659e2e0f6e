// Starts the real dev service on free ports and reads what the app reads from it.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>
#include <utility>

namespace {

// What a finished request left behind. A connection that breaks before an answer has no status
// attribute, so `status` is 0, which the "drop" fault row counts on. json() gives an empty object
// for a body that is not a JSON object, so later lookups yield undefined values and the checks on
// them fail without a crash.
struct Reply
{
    int status = 0;
    QByteArray type;
    QByteArray body;
    QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
};

// Accepts true and false as well as the numbers 0 and 1, since the service's answers may write a
// flag either way; text such as "1", null and a missing key are refused.
bool isFlag(const QJsonValue &v)
{
    return v.isBool() || (v.isDouble() && (v.toDouble() == 0 || v.toDouble() == 1));
}

QString enc(const QString &s)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(s));
}

} // namespace

// One service process serves nearly all tests, and Qt Test runs the slots in the order they are
// declared, so state carries over from one to the next. Tests therefore put back what they change
// or compare a balance with the one they read first. Some order matters: mySubscriptions() expects
// an account without subscriptions to which subscriptions() later sells one. Tests that need other
// settings start a process of their own.
class DevServiceTest : public QObject
{
    Q_OBJECT

private:
    // Starts the service and reads the ports it prints; false when it does not come up.
    bool start(QProcess &process, const QStringList &extra, quint16 *port, quint16 *chatPort = nullptr)
    {
        process.setProgram(qEnvironmentVariable("ZELVANE_DEVSERVICE"));
        // Port 0 lets the system pick free ports, so several services can run side by side; the
        // real numbers are then read from the program's output. Options in `extra` come after
        // these.
        process.setArguments(QStringList{"--port", "0", "--chat-port", "0", "--quiet"} + extra);
        // Standard error goes straight to the test's own output, while standard output stays
        // readable here, where the port lines are expected.
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start();
        if (!process.waitForStarted(10000))
            return false;
        // The leading anchor matters: without it, "chat listening on 8081" would match the site's
        // pattern too and overwrite the site's port.
        static const QRegularExpression site(QStringLiteral("^listening on (\\d+)$"));
        static const QRegularExpression chat(QStringLiteral("^chat listening on (\\d+)$"));
        // The chat line ends the wait, so the site's line has to be printed before it. If the chat
        // line comes first, `sitePort` is still 0 and the start counts as failed. A caller that
        // has no use for the chat port passes null.
        quint16 sitePort = 0;
        while (process.state() == QProcess::Running) {
            while (process.canReadLine()) {
                const QString line = QString::fromUtf8(process.readLine()).trimmed();
                if (auto m = site.match(line); m.hasMatch())
                    sitePort = quint16(m.captured(1).toUInt());
                if (auto m = chat.match(line); m.hasMatch()) {
                    *port = sitePort;
                    if (chatPort)
                        *chatPort = quint16(m.captured(1).toUInt());
                    return sitePort != 0;
                }
            }
            // Ten seconds is the limit for each wait for more output, not for the whole start. A
            // program that exits early ends the outer loop instead, and the start fails.
            if (!process.waitForReadyRead(10000))
                return false;
        }
        return false;
    }

    // Runs one GET to its end with the shared, signed-out manager. The spy's wait spins the event
    // loop; a reply that is already finished must skip it, because the signal would not come again
    // and the wait would last the full ten seconds. After a time-out the status is 0.
    Reply get(const QString &address)
    {
        QNetworkRequest request{QUrl(address)};
        QNetworkReply *reply = m_net.get(request);
        QSignalSpy finished(reply, &QNetworkReply::finished);
        if (!reply->isFinished())
            finished.wait(10000);
        Reply r{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                reply->header(QNetworkRequest::ContentTypeHeader).toByteArray(), reply->readAll()};
        reply->deleteLater();
        return r;
    }

    QString base(quint16 port) const { return QStringLiteral("http://127.0.0.1:%1").arg(port); }

    // A request of a signed-in session of its own (`net` keeps its cookies), with its token.
    Reply call(QNetworkAccessManager &net, const QString &pathAndQuery, const QJsonObject &body = {}, const QString &csrf = {})
    {
        QNetworkRequest request{QUrl(base(m_port) + pathAndQuery)};
        QNetworkReply *reply = nullptr;
        // The body decides the method: an empty one makes a GET, and `csrf` is then not sent. A
        // POST thus needs at least one field, which zelo() provides by adding the token to the
        // body. Posted requests carry the token in a header as well as in whatever fields the
        // caller filled in.
        if (body.isEmpty()) {
            reply = net.get(request);
        } else {
            request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
            request.setRawHeader("X-CSRF-Token", csrf.toUtf8());
            reply = net.post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
        }
        QSignalSpy finished(reply, &QNetworkReply::finished);
        if (!reply->isFinished())
            finished.wait(10000);
        Reply r{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                reply->header(QNetworkRequest::ContentTypeHeader).toByteArray(), reply->readAll()};
        reply->deleteLater();
        return r;
    }
    // Signs `net` in as a sample account; the session's token, empty when that failed.
    QString signIn(QNetworkAccessManager &net, const QString &username, const QString &password)
    {
        // Signing in takes two steps in the same cookie jar: bootstrap opens a session and gives
        // its first token, and login sends that token back and answers with the one to use from
        // then on. Callers must use the returned token for their writes, not the first one.
        const QString first = call(net, "/api/mobile.php?action=bootstrap").json().value("csrf_token").toString();
        const Reply login = call(net, "/api/mobile.php?action=login",
                                 {{"username", username}, {"password", password}, {"csrf_token", first}}, first);
        return login.status == 200 ? login.json().value("csrf_token").toString() : QString();
    }
    Reply api(const QString &pathAndQuery) { return get(base(m_port) + pathAndQuery); }

    // A tiny stand-in for the encoded pool: the service only reads the index and hands out files.
    void writePool(const QString &dir)
    {
        // Writes three qualities with four segments of two seconds each, named seg_000.ts to
        // seg_003.ts. The playlists are complete and end with ENDLIST; the live window that
        // hlsPlaylists() reads is made from them by the service.
        for (const char *label : {"720p", "480p", "360p"}) {
            QDir(dir).mkpath(QLatin1String(label));
            QFile index(QStringLiteral("%1/%2/index.m3u8").arg(dir, QLatin1String(label)));
            // A failed check here leaves only this helper, not its caller, but the failure is
            // still recorded against initTestCase().
            QVERIFY(index.open(QIODevice::WriteOnly));
            index.write("#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:2\n#EXT-X-PLAYLIST-TYPE:VOD\n");
            for (int i = 0; i < kPoolSize; ++i) {
                const QString name = QStringLiteral("seg_%1.ts").arg(i, 3, 10, QLatin1Char('0'));
                index.write(QStringLiteral("#EXTINF:2.000000,\n%1\n").arg(name).toUtf8());
                QFile seg(QStringLiteral("%1/%2/%3").arg(dir, QLatin1String(label), name));
                QVERIFY(seg.open(QIODevice::WriteOnly));
                // The text names the quality and the pool index, for example "720p segment 0", so
                // hlsPlaylists() can tell from a served body which pool file it came from.
                seg.write(QStringLiteral("%1 segment %2").arg(QLatin1String(label)).arg(i).toUtf8());
            }
            index.write("#EXT-X-ENDLIST\n");
        }
    }

    // An address fetched without following its redirect: the status, where it points and the body.
    struct Visit
    {
        int status = 0;
        QString location;
        QByteArray body;
    };
    Visit visit(QNetworkAccessManager &net, const QString &address)
    {
        QNetworkRequest request{QUrl(address)};
        // Redirects are not followed, so the caller sees the 302 itself and can check where it
        // points before it decides to go there. The payment tests need this to look at the balance
        // between the gateway's answer and the site's callback.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        QNetworkReply *reply = net.get(request);
        QSignalSpy finished(reply, &QNetworkReply::finished);
        if (!reply->isFinished())
            finished.wait(10000);
        Visit v{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                QString::fromUtf8(reply->rawHeader("Location")), reply->readAll()};
        reply->deleteLater();
        return v;
    }
    // The wallet's sample accounts: each test signs in on a jar of its own and reads changes, not amounts.
    QString walletSignIn(QNetworkAccessManager &net, const QString &username)
    {
        // A name that is not in the table gets an empty password, and a login that fails comes
        // back as an empty token.
        static const QHash<QString, QString> passwords{{"sara_dev", "zelvane-sara"}, {"amir_dev", "zelvane-amir"}, {"sarasoltani", "zelvane-owner"}, {"admin_dev", "zelvane-admin"}};
        return signIn(net, username, passwords.value(username));
    }
    // Puts the token under both field names and in the header. `body` is taken by value, so a
    // caller can send the same object again, as cheer() does with `sent`. The added fields also
    // keep the body from being empty, so even a plain balance question goes out as a POST.
    Reply zelo(QNetworkAccessManager &net, const QString &action, QJsonObject body, const QString &csrf)
    {
        body.insert("csrf_token", csrf);
        body.insert("zelvane_csrf", csrf);
        return call(net, "/api/zelo.php?action=" + action, body, csrf);
    }
    // Gives -1 when the request is refused or the number is missing, so a failure can't be
    // mistaken for an empty wallet, whose balance is 0.
    qint64 balance(QNetworkAccessManager &net, const QString &csrf)
    {
        const QJsonObject body = zelo(net, "balance", {}, csrf).json();
        return body.value("success").toBool() ? body.value("balance").toInteger(-1) : -1;
    }
    // Takes the first row as the latest, which holds as long as the service lists the newest
    // transaction first. With no rows the result is an empty object.
    QJsonObject latestTransaction(QNetworkAccessManager &net)
    {
        return call(net, "/api/zelo.php?action=transactions").json().value("transactions").toArray().first().toObject();
    }

    static constexpr int kPoolSize = 4; // smaller than the live window, so every window wraps

    // No test signs this manager in. get(), and with it api(), speaks for a visitor without an
    // account, which the 401 checks depend on; signed-in tests bring a manager of their own.
    QNetworkAccessManager m_net;
    // Declared before the process that reads from it. Members are destroyed in reverse order, so
    // the process object goes first and the directory is removed after it.
    QTemporaryDir m_pool;
    QProcess m_service;
    // The helpers build their addresses from this port. strictWallet() swaps it for a while to
    // point them at another process.
    quint16 m_port = 0;
    quint16 m_chatPort = 0;

    // Posts to the fault switches; the reply's status.
    int postFaults(const QString &query)
    {
        // The switches travel in the query and the posted body stays empty, which is why call()
        // can't be used: it would turn an empty body into a GET.
        QNetworkRequest request{QUrl(base(m_port) + "/__faults?" + query)};
        request.setHeader(QNetworkRequest::ContentTypeHeader, "text/plain");
        QNetworkReply *reply = m_net.post(request, QByteArray());
        QSignalSpy finished(reply, &QNetworkReply::finished);
        finished.wait(10000);
        reply->deleteLater();
        // deleteLater() frees the reply only when control is back in the event loop, so it can
        // still be read here.
        return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    }

private Q_SLOTS:
    // The pool has to be on disk before the service starts with its folder. The fixed seed 7 is
    // what lets secondRun() start another process and expect the same numbers. When this slot
    // fails, Qt Test skips the tests that follow.
    void initTestCase()
    {
        QVERIFY2(QFile::exists(qEnvironmentVariable("ZELVANE_DEVSERVICE")), "set ZELVANE_DEVSERVICE to the program");
        QVERIFY(m_pool.isValid());
        writePool(m_pool.path());
        QVERIFY(start(m_service, {"--seed", "7", "--hls-dir", m_pool.path()}, &m_port, &m_chatPort));
    }

    void cleanupTestCase()
    {
        // Waiting after the kill lets the process end before the pool's temporary directory is
        // removed.
        m_service.kill();
        m_service.waitForFinished(5000);
    }

    // Both list endpoints share one test body. `older` picks the field names and the checks that
    // apply to the older endpoint, and `ownOnly` says that no other platform's channel may appear.
    void liveList_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("older");
        QTest::addColumn<bool>("ownOnly");
        QTest::addColumn<QString>("category"); // every card must be in it; empty: no filter
        QTest::newRow("mobile, own platform") << "/api/mobile.php?action=live&platform=zelo" << false << true << "";
        QTest::newRow("mobile, all platforms") << "/api/mobile.php?action=live&platform=all" << false << false << "";
        QTest::newRow("mobile, category by name") << "/api/mobile.php?action=live&platform=all&category=Minecraft" << false << false << "Minecraft";
        QTest::newRow("mobile, category by its Persian name")
            << "/api/mobile.php?action=live&platform=zelo&category=" + enc("موسیقی") << false << true << "موسیقی";
        // The plus sign stands for a space, as in a submitted form, and the letters are all lower
        // case: the service has to undo the first and ignore the second to find "Just Chatting".
        QTest::newRow("mobile, category as a form value") << "/api/mobile.php?action=live&platform=zelo&category=just+chatting" << false << true << "Just Chatting";
        QTest::newRow("older endpoint") << "/api/explore.php?action=live" << true << false << "";
        QTest::newRow("older endpoint, category") << "/api/explore.php?action=live&category=IRL" << true << false << "IRL";
    }

    // Checks one list row by row and as a whole: order, required texts, flags, full picture
    // addresses, and category counts that add up to the cards. Rows with a category filter skip
    // the size and count checks, since only part of the cards is shown there.
    void liveList()
    {
        QFETCH(QString, query);
        QFETCH(bool, older);
        QFETCH(bool, ownOnly);
        QFETCH(QString, category);
        const Reply r = api(query);
        QCOMPARE(r.status, 200);
        QVERIFY(r.type.startsWith("application/json"));
        const QJsonObject body = r.json();
        QCOMPARE(body.value("success"), QJsonValue(true));
        const QJsonArray cards = body.value("cards").toArray();
        QVERIFY(!cards.isEmpty());
        if (category.isEmpty() && (ownOnly || older))
            QVERIFY2(cards.size() >= 12, qPrintable(QString::number(cards.size())));

        const QString viewersKey = older ? "viewer_count" : "viewers";
        const QString categoryKey = older ? "category_name" : "category";
        const QString avatarKey = older ? "avatar_url" : "avatar";
        // Starting from the largest value lets the first card pass whatever its count. Equal
        // counts may follow each other; only a rise fails, so 900, 900, 450 is in order and 450,
        // 900 is not.
        qint64 previous = std::numeric_limits<qint64>::max();
        bool sawOther = false;
        for (const QJsonValue &v : cards) {
            const QJsonObject c = v.toObject();
            const QString who = c.value("username").toString();
            QVERIFY2(!who.isEmpty(), "card without username");
            for (const QString key : {"title", "display_name"})
                QVERIFY2(!c.value(key).toString().trimmed().isEmpty(), qPrintable(who + ": " + key));
            QVERIFY2(c.value(viewersKey).isDouble(), qPrintable(who));
            QVERIFY2(c.value(viewersKey).toInteger() <= previous, "not ordered by viewers");
            previous = c.value(viewersKey).toInteger();
            QVERIFY(c.value("is_live").toBool());
            for (const QString key : {"is_verified", "is_partner", "is_streamer"})
                QVERIFY2(isFlag(c.value(key)), qPrintable(who + ": " + key));
            // Pictures are full addresses on this service.
            for (const QString &key : {QString("thumbnail"), avatarKey})
                QVERIFY2(c.value(key).toString().startsWith(base(m_port) + '/'), qPrintable(who + ": " + key));
            if (!category.isEmpty())
                QCOMPARE(c.value(categoryKey).toString(), category);
            else
                QVERIFY(!c.value(categoryKey).toString().isEmpty());

            // The two endpoints mark our own channels differently: the older one with a boolean,
            // the mobile one with a "zelo" entry among the card's platforms.
            const bool own = older ? c.value("is_zelvane").toBool()
                                   : c.value("platforms").toObject().contains("zelo");
            sawOther = sawOther || !own;
            if (ownOnly)
                QVERIFY2(own, qPrintable(who));
            // Positive ids are asked only of our own channels; cards of other platforms are not
            // checked for them.
            if (own) {
                QVERIFY2(c.value(older ? "id" : "user_id").toInteger() > 0, qPrintable(who));
                QVERIFY2(c.value(older ? "live_stream_id" : "stream_id").toInteger() > 0, qPrintable(who));
            }
            // A playlist address belongs to our own cards in the mobile list. The older list must
            // not have the key at all, which is checked just below.
            if (!older && own) {
                QCOMPARE(c.value("hls_url").toString(), base(m_port) + "/hls/" + who + "/master.m3u8");
                QCOMPARE(c.value("platforms").toObject().value("zelo").toObject().value("url").toString(),
                         base(m_port) + '/' + who + "/live");
            }
            if (older)
                QVERIFY(!c.contains("hls_url"));
        }
        // Guards the meaning of the unfiltered rows: a list with only our own channels would pass
        // every check in the loop, so at least one card from another platform has to be seen.
        if (!ownOnly && category.isEmpty())
            QVERIFY2(sawOther, "all platforms shows only our own channels");

        const QJsonArray categories = body.value("categories").toArray();
        QVERIFY(categories.size() >= 8);
        int counted = 0;
        for (const QJsonValue &v : categories) {
            const QJsonObject cat = v.toObject();
            QVERIFY(!cat.value("name").toString().isEmpty());
            QVERIFY(cat.value("count").isDouble());
            QVERIFY(cat.value(older ? "image_url" : "image").toString().startsWith(base(m_port) + '/'));
            // The sum is compared with the cards only when no category was asked for. A list of 14
            // cards must then have category counts that add up to 14, whether or not it was
            // limited to our own platform.
            counted += cat.value("count").toInt();
        }
        if (category.isEmpty())
            QCOMPARE(counted, cards.size());
    }

    // Asked again, the live list answers what the channels say now: a title the mod tools changed is
    // on the channel's card in the next list, also in the older endpoint's.
    void liveListAfterAChange()
    {
        // Fetches the list anew each time and returns the card of channel 101's owner, or an empty
        // object when it is missing. It reads as a visitor, while the change below is made in the
        // owner's session, so the new title has to reach everyone and not just the session that
        // set it.
        const auto cardOf = [this](const QString &query) {
            for (const QJsonValue &v : api(query).json().value("cards").toArray()) {
                if (v.toObject().value("username").toString() == QLatin1String("sarasoltani"))
                    return v.toObject();
            }
            return QJsonObject();
        };
        const QString mobile = "/api/mobile.php?action=live&platform=zelo", older = "/api/explore.php?action=live";
        const QJsonObject before = cardOf(mobile);
        QVERIFY(!before.isEmpty());
        // Two reads without a change must be equal; otherwise the comparison after the title is
        // put back would prove nothing.
        QCOMPARE(cardOf(mobile), before);
        QVERIFY(!cardOf(older).isEmpty());
        QNetworkAccessManager net;
        const QString csrf = walletSignIn(net, "sarasoltani");
        QVERIFY(!csrf.isEmpty());
        const auto changeTitle = [&](const QString &title) {
            return call(net, "/api/moderation.php?action=change_title",
                        {{"channel_id", 101}, {"title", title}, {"csrf_token", csrf}, {"zelvane_csrf", csrf}}, csrf)
                .status;
        };
        QCOMPARE(changeTitle("Ranked until sunrise"), 200);
        QCOMPARE(cardOf(mobile).value("title").toString(), QStringLiteral("Ranked until sunrise"));
        QCOMPARE(cardOf(older).value("title").toString(), QStringLiteral("Ranked until sunrise"));
        // Put back, so the other tests meet the directory as it was.
        QCOMPARE(changeTitle(before.value("title").toString()), 200);
        // The whole card has to be as before, not just its title. secondRun() also depends on
        // this, because it compares the older endpoint's complete list with that of a fresh
        // process.
        QCOMPARE(cardOf(mobile), before);
    }

    // The user search in both languages: names, display names and titles, Persian digits as Latin.
    void userSearch_data()
    {
        // Rows that name nobody in `mustFind` are checked by their tag in userSearch() instead.
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("mustFind");
        // Part of a name in capitals, so the search has to ignore letter case and match less than
        // the whole name.
        QTest::newRow("user name") << "SARASOLT"
                                   << "sarasoltani";
        QTest::newRow("persian display name") << QString::fromUtf8("سارا سلطانی") << "sarasoltani";
        QTest::newRow("title") << "qt app"
                               << "techtalk_ali";
        QTest::newRow("viewer") << "_viewer1"
                                << "";
        QTest::newRow("nothing") << "zzqqzz"
                                 << "";
    }
    void userSearch()
    {
        QFETCH(QString, query);
        QFETCH(QString, mustFind);
        const Reply r = get(base(m_port) + "/api/mobile.php?action=search&q=" + enc(query));
        QCOMPARE(r.status, 200);
        const QJsonArray users = r.json().value("users").toArray();
        // Forty is the most users one answer may hold, however many match.
        QVERIFY(users.size() <= 40);
        QStringList names;
        for (const QJsonValue &u : users) {
            QVERIFY(u.toObject().value("id").toInteger() > 0);
            QVERIFY(isFlag(u.toObject().value("is_streamer")));
            names << u.toObject().value("username").toString();
        }
        if (!mustFind.isEmpty())
            QVERIFY2(names.contains(mustFind), qPrintable(names.join(',')));
        // The extra checks hang on the row's tag: a row renamed in userSearch_data() without a
        // change here would lose its check and still pass. The "viewer" row wants at least one
        // user, the first of them not a streamer.
        if (QByteArray(QTest::currentDataTag()) == "viewer")
            QVERIFY(!names.isEmpty() && !users.first().toObject().value("is_streamer").toBool());
        if (QByteArray(QTest::currentDataTag()) == "nothing")
            QVERIFY(names.isEmpty());
    }

    void streamDetails_data()
    {
        QTest::addColumn<QString>("username");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("live");
        // The space in front and the capitals are deliberate: the service has to trim and lower
        // the name. streamDetails() does the same to build the addresses it expects, so " Mina_MC"
        // leads to "mina_mc".
        QTest::newRow("live, other letter case") << " Mina_MC" << 200 << true;
        QTest::newRow("offline") << "kian_aim" << 200 << false;
        // The channel belongs to another platform and therefore has no details here; the answer is
        // the same 404 an unknown name gets.
        QTest::newRow("another platform's channel") << "pixelstorm" << 404 << false;
        QTest::newRow("unknown") << "nobody_here" << 404 << false;
    }

    // There are three stages, each with an early return. Any status but 200 needs an error text;
    // an offline channel still has its user but an empty address and no qualities; a live one
    // needs the user, the playlists and the stream.
    void streamDetails()
    {
        QFETCH(QString, username);
        QFETCH(int, status);
        QFETCH(bool, live);
        const Reply r = api("/api/mobile.php?action=stream&username=" + enc(username));
        QCOMPARE(r.status, status);
        const QJsonObject body = r.json();
        QCOMPARE(body.value("success").toBool(), status == 200);
        if (status != 200) {
            QVERIFY(!body.value("error").toString().isEmpty());
            return;
        }
        QCOMPARE(body.value("is_live"), QJsonValue(live));
        const QJsonObject user = body.value("user").toObject();
        QVERIFY(user.value("id").toInteger() > 0);
        QVERIFY(!user.value("display_name").toString().isEmpty());
        QVERIFY(user.value("avatar_url").toString().startsWith("http://"));
        // `avatar` is a bare file name while `avatar_url` is the full address, so a slash in the
        // first would mean the two were mixed up.
        QVERIFY(!user.value("avatar").toString().contains('/'));
        const QJsonObject qualities = body.value("qualities").toObject();
        if (!live) {
            QCOMPARE(body.value("hls_url").toString(), QString());
            QVERIFY(qualities.isEmpty());
            return;
        }
        const QString who = username.trimmed().toLower();
        QCOMPARE(body.value("hls_url").toString(), base(m_port) + "/hls/" + who + "/master.m3u8");
        // QJsonObject returns its keys sorted, hence 360p first. This says nothing about the order
        // in which the service wrote them.
        QCOMPARE(qualities.keys(), QStringList({"360p", "480p", "720p"}));
        for (const QString &label : qualities.keys())
            QCOMPARE(qualities.value(label).toString(), base(m_port) + "/hls/" + who + '/' + label + ".m3u8");
        const QJsonObject stream = body.value("stream").toObject();
        QVERIFY(stream.value("id").toInteger() > 0);
        QVERIFY(!stream.value("title").toString().isEmpty());
        QVERIFY(!stream.value("category_name").toString().isEmpty());
        QVERIFY(stream.value("viewer_count").toInteger() > 0);
        QVERIFY(stream.value("thumbnail").toString().startsWith("http://"));
    }

    void liveCheck_data()
    {
        QTest::addColumn<QString>("username");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("hasStream");
        QTest::newRow("live") << "sarasoltani" << 200 << true;
        QTest::newRow("offline") << "golnar_art" << 200 << false;
        QTest::newRow("unknown") << "nobody_here" << 404 << false;
    }

    // An offline channel is no error: the status is 200 and `stream` is something other than an
    // object. Only an unknown name gets 404, and there `stream` is no object either.
    void liveCheck()
    {
        QFETCH(QString, username);
        QFETCH(int, status);
        QFETCH(bool, hasStream);
        const Reply r = api("/api/streams.php?action=check_live&username=" + username);
        QCOMPARE(r.status, status);
        const QJsonValue stream = r.json().value("stream");
        QCOMPARE(stream.isObject(), hasStream);
        if (!hasStream)
            return;
        const QJsonObject s = stream.toObject();
        // toInt() gives 0 for a JSON boolean, so this endpoint has to write the flag as the number
        // 1, unlike the stream details, where is_live is compared with true.
        QCOMPARE(s.value("is_live").toInt(), 1);
        QVERIFY(s.value("id").toInteger() > 0);
        QVERIFY(s.value("user_id").toInteger() > 0);
        QVERIFY(!s.value("title").toString().isEmpty());
        QCOMPARE(s.value("avatar").toString(), username + ".png"); // a bare name: the app adds the folder
        QCOMPARE(get(base(m_port) + "/uploads/avatars/" + s.value("avatar").toString()).status, 200);
    }

    void livePage_data()
    {
        QTest::addColumn<QString>("username");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("live");
        QTest::newRow("live") << "chef_nazanin" << 200 << true;
        QTest::newRow("offline") << "kian_aim" << 200 << false;
        QTest::newRow("unknown") << "nobody_here" << 404 << false;
    }

    // Reads the player's settings out of the page's script. The pattern stops at the first "};",
    // and since the dot also matches line breaks, the object may span several lines. Should the
    // match end too early, the JSON parser reports an error below.
    void livePage()
    {
        QFETCH(QString, username);
        QFETCH(int, status);
        QFETCH(bool, live);
        const Reply r = api('/' + username + "/live");
        QCOMPARE(r.status, status);
        QVERIFY(r.type.startsWith("text/html"));
        // Read the way the app reads it.
        static const QRegularExpression boot(QStringLiteral("window\\.__zvPlayerBoot\\s*=\\s*(\\{.*?\\});"),
                                             QRegularExpression::DotMatchesEverythingOption);
        const QRegularExpressionMatch m = boot.match(QString::fromUtf8(r.body));
        // Ties the match to the status both ways: a known channel's page must carry the object,
        // offline or not, and the 404 page must not.
        QCOMPARE(m.hasMatch(), status == 200);
        if (!m.hasMatch())
            return;
        QJsonParseError error;
        const QJsonObject data = QJsonDocument::fromJson(m.captured(1).toUtf8(), &error).object();
        QCOMPARE(error.error, QJsonParseError::NoError);
        for (const QString key : {"directSingle", "directMulti", "proxySingle"}) {
            QVERIFY2(data.value(key).isString(), qPrintable(key));
            // Each address has to be there as text in both cases, filled in when the channel is
            // live and empty when it is offline. The isString() check above tells an empty text
            // from a missing key.
            QCOMPARE(data.value(key).toString().isEmpty(), !live);
        }
        if (!live)
            return;
        QCOMPARE(data.value("directMulti").toString(), base(m_port) + "/hls/" + username + "/master.m3u8");
        QVERIFY(data.value("proxySingle").toString().startsWith(base(m_port) + "/api/mobile-hls.php?src="));
        // These two are fetched, and each must lead to a playlist. `directMulti` is only compared
        // with the address it should have.
        for (const QString key : {"directSingle", "proxySingle"})
            QVERIFY2(get(data.value(key).toString()).body.startsWith("#EXTM3U\n"), qPrintable(key));
    }

    // Takes an address of this service through the wrapper and back: the playlist's address goes
    // in as a query value and has to come out of the wrapped address unchanged after decoding.
    void wrapHls()
    {
        const QString master = base(m_port) + "/hls/mina_mc/master.m3u8";
        const QJsonObject wrapped = api("/api/mobile.php?action=wrap_hls&src=" + enc(master)).json();
        QCOMPARE(wrapped.value("success"), QJsonValue(true));
        const QString address = wrapped.value("hls_url").toString();
        QVERIFY(address.contains("/api/mobile-hls.php"));
        QCOMPARE(QUrlQuery(QUrl(address)).queryItemValue("src", QUrl::FullyDecoded), master);
        // The master playlist suits a comparison of two separate fetches because it only names the
        // qualities. A quality's own playlist moves on with time and could differ between them.
        QCOMPARE(get(address).body, get(master).body);

        // An address on another host is not wrapped; the answer says so in `success`.
        const Reply foreign = api("/api/mobile.php?action=wrap_hls&src=" + enc("https://cdn.example.com/x.m3u8"));
        QCOMPARE(foreign.json().value("success"), QJsonValue(false));
    }

    // Walks from the master playlist through each quality down to the segments' bytes. The
    // addresses must match the label and the number, and the bodies written by writePool() show
    // which pool file was really served.
    void hlsPlaylists()
    {
        const Reply master = api("/hls/mina_mc/master.m3u8");
        QCOMPARE(master.status, 200);
        QVERIFY(master.type.contains("mpegurl"));
        // The dot does not match a line break here, so the last group is the line right after the
        // tag, which is the address of that quality.
        static const QRegularExpression variant(
            QStringLiteral("#EXT-X-STREAM-INF:BANDWIDTH=(\\d+),RESOLUTION=(\\d+)x(\\d+).*\\n(\\S+)\\n"));
        QStringList labels;
        for (auto it = variant.globalMatch(QString::fromUtf8(master.body)); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            QVERIFY(m.captured(1).toLongLong() > 0);
            // The label comes from the height: a resolution ending in x720 gives "720p", which the
            // address on the next line must contain as well.
            const QString label = m.captured(3) + 'p';
            QCOMPARE(m.captured(4), base(m_port) + "/hls/mina_mc/" + label + ".m3u8");
            labels.append(label);
        }
        QCOMPARE(labels, QStringList({"720p", "480p", "360p"}));

        for (const QString &label : labels) {
            const QStringList lines = QString::fromUtf8(api("/hls/mina_mc/" + label + ".m3u8").body).split('\n');
            QCOMPARE(lines.first(), QString("#EXTM3U"));
            QVERIFY(lines.contains("#EXT-X-TARGETDURATION:2"));
            QVERIFY(!lines.contains("#EXT-X-ENDLIST")); // live
            const QString sequenceTag = "#EXT-X-MEDIA-SEQUENCE:";
            const auto sequenceLine = std::find_if(lines.begin(), lines.end(),
                                                   [&](const QString &l) { return l.startsWith(sequenceTag); });
            QVERIFY(sequenceLine != lines.end());
            // Segment addresses carry running numbers, not pool indexes. The playlist's sequence
            // number is the number of its first segment, and each following one is higher by 1.
            qint64 expected = sequenceLine->mid(sequenceTag.size()).toLongLong();

            // Six consecutive segments; the loop back to the pool's first file is marked.
            int segments = 0;
            bool discontinuity = false;
            int wraps = 0;
            for (const QString &line : lines) {
                if (line == "#EXT-X-DISCONTINUITY") {
                    discontinuity = true;
                    continue;
                }
                if (line.isEmpty() || line.startsWith('#'))
                    continue;
                QCOMPARE(line, base(m_port) + "/hls/mina_mc/" + label + '/' + QString::number(expected) + ".ts");
                const Reply seg = get(line);
                QCOMPARE(seg.status, 200);
                QVERIFY(seg.body.startsWith(label.toUtf8() + " segment "));
                const bool poolStart = seg.body.endsWith(" segment 0");
                // A mark is due exactly before pool file 0, except when that file opens the
                // window. A window over files 2, 3, 0, 1, 2, 3 has the mark before its third
                // segment; one over 0, 1, 2, 3, 0, 1 has it before the fifth and none at the
                // start.
                QCOMPARE(discontinuity, poolStart && segments > 0);
                wraps += discontinuity;
                // The mark applies to the next segment only, so it is cleared once that segment
                // has been checked; otherwise all later ones would count as marked.
                discontinuity = false;
                ++expected;
                ++segments;
            }
            QCOMPARE(segments, 6);
            // With four pool files and six segments, the five segments after the first must
            // include file 0, so at least one mark is certain wherever the window begins. A pool
            // of six or more files would break this.
            QVERIFY(wraps >= 1);
        }
        // The pool has no such quality, so its playlist does not exist even though the channel is
        // live.
        QCOMPARE(api("/hls/mina_mc/1080p.m3u8").status, 404);
        QCOMPARE(api("/hls/kian_aim/master.m3u8").status, 404); // offline
    }

    void clips()
    {
        // The order is random, so whichever clip comes first is used below, and the checks hold
        // for any of them.
        const Reply first = api("/api/clips.php?action=list&limit=10&offset=0&sort=random");
        QCOMPARE(first.status, 200);
        const QJsonArray clips = QJsonDocument::fromJson(first.body).object().value("clips").toArray();
        QVERIFY(clips.size() >= 3);
        const QJsonObject clip = clips.first().toObject();
        for (const char *key : {"id", "playback_url", "channel_username", "like_count", "comment_count", "liked"})
            QVERIFY2(clip.contains(QLatin1String(key)), key);

        // Most viewed first; an offset past the end gives an empty page.
        qint64 last = std::numeric_limits<qint64>::max();
        // Same method as in liveList(): equal view counts may be neighbours, a rise fails.
        for (const QJsonValue &v : QJsonDocument::fromJson(api("/api/clips.php?action=list&limit=10&offset=0&sort=views_desc").body)
                                       .object()
                                       .value("clips")
                                       .toArray()) {
            QVERIFY(v.toObject().value("view_count").toInteger() <= last);
            last = v.toObject().value("view_count").toInteger();
        }
        QCOMPARE(QJsonDocument::fromJson(api("/api/clips.php?action=list&limit=10&offset=50&sort=views_desc").body)
                     .object()
                     .value("clips")
                     .toArray()
                     .size(),
                 0);

        // A finished playlist in two qualities whose segments are served.
        const Reply master = get(clip.value("playback_url").toString());
        QCOMPARE(master.status, 200);
        // Lines beginning with "http" are the addresses; everything else in the playlist is a tag
        // or empty. A clip has two qualities here, where a live channel has three.
        const QStringList variants = QString::fromUtf8(master.body).split('\n').filter(QRegularExpression("^http"));
        QCOMPARE(variants.size(), 2);
        const QStringList media = QString::fromUtf8(get(variants.first()).body).split('\n');
        // The end tag is what sets a clip apart from a live playlist, in which hlsPlaylists()
        // forbids it.
        QVERIFY(media.contains("#EXT-X-ENDLIST"));
        const QStringList segments = media.filter(QRegularExpression("^http"));
        QVERIFY(!segments.isEmpty());
        QCOMPARE(get(segments.first()).status, 200);

        // Writes need a session.
        QNetworkRequest like{QUrl(base(m_port) + "/api/clips.php?action=like")};
        like.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
        // Sent with the signed-out manager and as a form, not as JSON, so the refusal has to be
        // 401 for want of a session.
        QNetworkReply *reply = m_net.post(like, "clip_id=" + QByteArray::number(clip.value("id").toInteger()));
        QSignalSpy finished(reply, &QNetworkReply::finished);
        QVERIFY(finished.wait(10000));
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 401);
        reply->deleteLater();
    }

    void pictures_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<double>("aspect"); // width / height
        QTest::newRow("avatar") << "/uploads/avatars/sarasoltani.png" << QByteArray("PNG") << 1.0;
        QTest::newRow("thumbnail") << "/thumbs/dariush_fc.jpg" << QByteArray("JPEG") << 16.0 / 9.0;
        QTest::newRow("category cover") << "/uploads/categories/music.png" << QByteArray("PNG") << 0.75;
        QTest::newRow("offline banner") << "/uploads/banners/kian_aim.jpg" << QByteArray("JPEG") << 32.0 / 9.0;
    }

    // Each row names the format its bytes are decoded as and the shape the picture must have. A
    // picture that can't be decoded is null and stops the test before the division.
    void pictures()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, format);
        QFETCH(double, aspect);
        const Reply r = api(path);
        QCOMPARE(r.status, 200);
        const QImage image = QImage::fromData(r.body, format.constData());
        QVERIFY(!image.isNull());
        // The width becomes a double first; whole-number division would turn 16:9 into 1. The
        // margin of 0.01 leaves room for sizes rounded to whole pixels.
        QVERIFY(qAbs(double(image.width()) / image.height() - aspect) < 0.01);
    }

    // Chat commands are carried out as the real service does: a moderator's /ban bans the user whose
    // name it is (never one whose name only starts with it), and no command shows as a line; a viewer's
    // is refused; a line that names no command is an ordinary line.
    void chatCommands_data()
    {
        QTest::addColumn<qint64>("channel");
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("shown"); // stored and echoed as a line
        QTest::addColumn<qint64>("target"); // the user whose chat ban is looked at, 0 for none
        QTest::addColumn<bool>("banned");
        // sara_dev moderates channel 102 (arman_cs) and nothing else.
        QTest::newRow("a moderator's ban") << qint64(102) << "/ban sara.gamer" << 200 << false << qint64(9101) << true;
        QTest::newRow("any case, with @") << qint64(102) << "/BAN @Alex_K" << 200 << false << qint64(9104) << true;
        // User 9103 is called mina.m. The command gives only the beginning of that name, so the
        // answer is 404 and the user must not be banned.
        QTest::newRow("the start of a name is nobody") << qint64(102) << "/ban mina" << 404 << false << qint64(9103) << false;
        // The same user named in full, but on a channel the account does not moderate: the refusal
        // is 403 and has to come from the missing right, not from the name.
        QTest::newRow("a viewer's ban") << qint64(103) << "/ban mina.m" << 403 << false << qint64(9103) << false;
        QTest::newRow("a time-out") << qint64(102) << "/time night.owl 5" << 200 << false << qint64(0) << false;
        // A command counts only at the start of a line, so "/ban" in the middle is plain text and
        // is shown.
        QTest::newRow("an ordinary line") << qint64(102) << "salam /ban" << 200 << true << qint64(0) << false;
        QTest::newRow("no command's name") << qint64(102) << "/shrug" << 200 << true << qint64(0) << false;
    }

    // Looks at each command from three sides: the status of the send, whether the line shows up in
    // the reply and in the channel's messages, and whether the target is banned afterwards.
    void chatCommands()
    {
        QFETCH(qint64, channel);
        QFETCH(QString, line);
        QFETCH(int, status);
        QFETCH(bool, shown);
        QFETCH(qint64, target);
        QFETCH(bool, banned);
        QNetworkAccessManager net;
        const QString csrf = signIn(net, "sara_dev", "zelvane-sara");
        QVERIFY(!csrf.isEmpty());
        const Reply sent = call(net, "/api/chat.php?action=send",
                                {{"channel_id", channel}, {"message", line}, {"csrf_token", csrf}, {"zelvane_csrf", csrf}}, csrf);
        QCOMPARE(sent.status, status);
        // The reply holds a message object only when the line was stored. A command that was
        // carried out also answers 200, so the status alone would not tell the two apart.
        QCOMPARE(sent.json().value("message").isObject(), shown);
        const QJsonArray rows = call(net, QStringLiteral("/api/chat.php?action=messages&channel_id=%1").arg(channel)).json().value("messages").toArray();
        // Compares whole texts, so each row's line has to be unlike anything else said in that
        // channel.
        const bool echoed = std::any_of(rows.begin(), rows.end(), [&](const QJsonValue &row) {
            return row.toObject().value("message").toString() == line.trimmed();
        });
        QCOMPARE(echoed, shown);
        if (target == 0)
            return;
        // Asks the service anew at each call, because it is used both after the command and after
        // the ban is lifted.
        const auto bannedNow = [&] {
            const Reply info = call(net, QStringLiteral("/api/moderation.php?action=user_info&channel_id=%1&user_id=%2").arg(channel).arg(target));
            return info.json().value("user").toObject().value("is_chat_banned").toBool();
        };
        QCOMPARE(bannedNow(), banned);
        if (banned) {
            // Lifted again, so the other rows and tests meet the chat as it was.
            QCOMPARE(call(net, "/api/moderation.php?action=unban", {{"channel_id", channel}, {"user_id", target}, {"csrf_token", csrf}}, csrf).status, 200);
            QVERIFY(!bannedNow());
        }
    }

    // The chat's user card and the profile give one follower count for the same user: a channel, a
    // sample account and a chat bot (which has no profile, and no followers).
    void userCardAgreesWithTheProfile_data()
    {
        QTest::addColumn<qint64>("user");
        QTest::addColumn<QString>("username");
        QTest::newRow("a channel") << qint64(102) << "arman_cs";
        QTest::newRow("a chat bot") << qint64(9101) << "sara.gamer";
    }

    // Reads the same user's follower count through the moderation card and through the profile.
    // The first check, on the user name, makes sure that the card belongs to the user the profile
    // is asked for.
    void userCardAgreesWithTheProfile()
    {
        QFETCH(qint64, user);
        QFETCH(QString, username);
        QNetworkAccessManager net;
        QVERIFY(!signIn(net, "sara_dev", "zelvane-sara").isEmpty());
        const QJsonObject card = call(net, QStringLiteral("/api/moderation.php?action=user_info&channel_id=102&user_id=%1").arg(user))
                                     .json()
                                     .value("user")
                                     .toObject();
        QCOMPARE(card.value("username").toString(), username);
        const QJsonObject profile = call(net, QStringLiteral("/api/mobile.php?action=profile&username=%1").arg(username)).json();
        // A chat bot has no profile, so the profile request fails and the card is expected to show
        // 0.
        const qint64 shown = profile.value("success").toBool()
            ? profile.value("user").toObject().value("follower_count").toInteger()
            : 0;
        QCOMPARE(card.value("follower_count").toInteger(), shown);
    }

    void unknownPaths()
    {
        QCOMPARE(api("/uploads/avatars/nobody_here.png").status, 404);
        QCOMPARE(api("/api/mobile.php?action=no_such_action").json().value("success"), QJsonValue(false));
        // A missing user name is a bad request (400), unlike a name nobody has, which gets 404 in
        // streamDetails().
        QCOMPARE(api("/api/mobile.php?action=stream").status, 400);
    }

    void chatPort()
    {
        // The chat port also answers a plain HTTP request, which shows that the number read from
        // the second start line is right.
        const Reply r = get(base(m_chatPort) + '/');
        QCOMPARE(r.status, 200);
        QCOMPARE(r.body, QByteArray("ok"));
    }

    // The fault switches: set while the service runs, on a route (with its action, or a wildcard), each
    // fault as the app will meet it; other routes answer as usual; cleared, the route answers again.
    void faultSwitches_data()
    {
        // `status` and `starts` describe what a client receives while the fault is on. The faulty
        // bodies are compared by their beginning only.
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("starts");
        const QString live = "/api/mobile.php?action=live&platform=zelo";
        QTest::newRow("500") << "/api/mobile.php?action=live"
                             << "500" << live << 500 << QByteArray("{\"error\":\"Internal error\"");
        QTest::newRow("html") << "/api/mobile.php"
                              << "html" << live << 502 << QByteArray("<!doctype html>");
        // Status 200 and a proper beginning: the damage lies further on in the body, so a client
        // notices it only when it parses the JSON.
        QTest::newRow("truncated") << "/api/mobile.php"
                                   << "truncated" << live << 200 << QByteArray("{\"success\":true,\"cards\":[{");
        QTest::newRow("wrongtype") << "/api/mobile.php"
                                   << "wrongtype" << live << 200 << QByteArray("{\"success\":\"perhaps\"");
        // The connection closes without an answer, so there is no HTTP status and Reply holds 0
        // with an empty body.
        QTest::newRow("drop") << "/api/mobile.php"
                              << "drop" << live << 0 << QByteArray();
        QTest::newRow("HLS 404") << "/hls/*"
                                 << "404"
                                 << "/hls/mina_mc/720p.m3u8" << 404 << QByteArray("{");
    }

    // Sets one fault, sees it listed, meets it on the path, checks that other routes still work,
    // and clears it. The route is encoded because it may hold "?" and "=" of its own.
    void faultSwitches()
    {
        QFETCH(QString, route);
        QFETCH(QString, fault);
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QByteArray, starts);
        auto post = [this](const QString &query) { return postFaults(query); };
        QCOMPARE(post("clear=1"), 200); // whatever a failed row left
        QCOMPARE(post("route=" + enc(route) + "&fault=" + enc(fault)), 200);
        // A GET on the switches lists them as an object from route to fault, under the same text
        // they were set with.
        QCOMPARE(api("/__faults").json().value(route).toString(), fault);
        const Reply failing = api(path);
        QCOMPARE(failing.status, status);
        QVERIFY2(failing.body.startsWith(starts), failing.body.constData());
        // Another action or route is untouched.
        if (route != "/api/mobile.php")
            QCOMPARE(api("/api/mobile.php?action=stream&username=mina_mc").status, 200);
        // This endpoint is outside all the routes used in the rows, so it has to answer normally
        // during each fault.
        QCOMPARE(api("/api/explore.php?action=live").status, 200);
        QCOMPARE(post("clear=1"), 200);
        QCOMPARE(api(path).status, 200);
    }

    // The encoder's switches: a playlist that stands still, an encoder that started again (its media
    // sequence from 0), a live that ended (offline in its details, its playlists gone).
    void encoderSwitches()
    {
        auto post = [this](const QString &query) { return postFaults(query); };
        // Reads the number of the window's first segment. Without the tag the capture is empty and
        // the result is 0, the same value a restarted encoder gives, so a 0 needs a second look at
        // the playlist's status.
        const auto sequence = [&] {
            const QString body = QString::fromUtf8(api("/hls/mina_mc/720p.m3u8").body);
            static const QRegularExpression tag(QStringLiteral("#EXT-X-MEDIA-SEQUENCE:(\\d+)"));
            return tag.match(body).captured(1).toLongLong();
        };
        const QString playlist = "/hls/mina_mc/720p.m3u8";
        QCOMPARE(post("clear=1"), 200);
        // In normal running the number is large, so the drop to 0 after a restart can't be missed.
        QVERIFY(sequence() > 1000);

        QCOMPARE(post("route=" + enc("/hls/*.m3u8") + "&fault=stuck"), 200);
        const QByteArray stood = api(playlist).body;
        QTest::qWait(2100); // a segment's length: the window would have moved
        QCOMPARE(api(playlist).body, stood);
        // The playlist stands still, but the segments it names must still be served.
        QCOMPARE(api("/hls/mina_mc/720p/" + QString::number(sequence()) + ".ts").status, 200);
        QCOMPARE(post("clear=1"), 200);
        // Once cleared, the window has to jump to where it would have been: more than two seconds
        // have passed, which is at least one segment.
        QVERIFY(api(playlist).body != stood);

        QCOMPARE(post("route=" + enc("/hls/*") + "&fault=restart"), 200);
        QCOMPARE(sequence(), 0);
        // Makes sure that the 0 above came from a real playlist and not from an answer without the
        // tag.
        const Reply first = api(playlist);
        QCOMPARE(first.status, 200);
        QCOMPARE(post("clear=1"), 200);

        // The switch is set on one channel's playlists, yet the channel's details change as well:
        // it becomes offline there and loses its address. The other channel checked below stays
        // live.
        QCOMPARE(post("route=" + enc("/hls/mina_mc/*") + "&fault=ended"), 200);
        const QJsonObject details = api("/api/mobile.php?action=stream&username=mina_mc").json();
        QCOMPARE(details.value("is_live"), QJsonValue(false));
        QCOMPARE(details.value("hls_url").toString(), QString());
        QCOMPARE(api(playlist).status, 404);
        QCOMPARE(api("/hls/mina_mc/master.m3u8").status, 404);
        QCOMPARE(api("/api/mobile.php?action=stream&username=arman_cs").json().value("is_live"), QJsonValue(true));
        QCOMPARE(post("clear=1"), 200);
        QCOMPARE(api("/api/mobile.php?action=stream&username=mina_mc").json().value("is_live"), QJsonValue(true));
        QCOMPARE(api(playlist).status, 200);
    }

    void badFaultSwitches()
    {
        // "explode" is no known fault, so the switch is refused with 400 when it is sent to a
        // running service.
        QNetworkRequest request{QUrl(base(m_port) + "/__faults?route=%2Fapi%2Fmobile.php&fault=explode")};
        request.setHeader(QNetworkRequest::ContentTypeHeader, "text/plain");
        QNetworkReply *reply = m_net.post(request, QByteArray());
        QSignalSpy finished(reply, &QNetworkReply::finished);
        QVERIFY(finished.wait(10000));
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 400);
        reply->deleteLater();
        // The same care at start: "chat=500" on the command line makes the program end with code
        // 2. Had it accepted the option, it would keep running and the wait for its end would time
        // out.
        QProcess bad;
        bad.setProgram(qEnvironmentVariable("ZELVANE_DEVSERVICE"));
        bad.setArguments({"--port", "0", "--chat-port", "0", "--fault", "chat=500"});
        bad.start();
        QVERIFY(bad.waitForFinished(10000));
        QCOMPARE(bad.exitCode(), 2);
    }

    // The wallet's writes need a signed-in account (401) and then the session's token (403); a refused
    // write moves no Zelo. The wallet's reads need the account too.
    void walletNeedsSession_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QJsonObject>("body"); // empty: a GET
        QTest::addColumn<bool>("signedIn"); // with a wrong token
        QTest::addColumn<int>("status");
        const QJsonObject buy{{"package", 2}, {"return_path", "/"}};
        const QJsonObject cheer{{"streamer_id", 101}, {"amount", 100}, {"message", ""}, {"use_max", false}, {"custom", false}};
        const QJsonObject balance{{"csrf_token", ""}}; // the token is filled in
        // Three writes in two states make six rows: signed out expects 401, signed in with a wrong
        // token expects 403. Each name is built from both parts so that the rows stay distinct in
        // the output.
        for (const bool signedIn : {false, true}) {
            const int status = signedIn ? 403 : 401;
            const char *why = signedIn ? "wrong token" : "signed out";
            QTest::addRow("balance, %s", why) << "/api/zelo.php?action=balance" << balance << signedIn << status;
            QTest::addRow("buy, %s", why) << "/api/zelo.php?action=buy" << buy << signedIn << status;
            QTest::addRow("cheer, %s", why) << "/api/zelo.php?action=cheer" << cheer << signedIn << status;
        }
        // These two have no body, so call() sends them as GET; they check the sign-in only, as a
        // read needs no token.
        QTest::newRow("transactions, signed out") << "/api/zelo.php?action=transactions" << QJsonObject() << false << 401;
        QTest::newRow("subscriptions, signed out") << "/api/subscriptions.php?action=my_subs" << QJsonObject() << false << 401;
    }

    // Sends through call() and not zelo(), because the token has to be wrong or belong to a
    // signed-out session, as the row says.
    void walletNeedsSession()
    {
        QFETCH(QString, path);
        QFETCH(QJsonObject, body);
        QFETCH(bool, signedIn);
        QFETCH(int, status);
        QNetworkAccessManager net;
        // A second session of the same sample account watches the balance, so it can be read even
        // in the rows where `net` is signed out.
        QNetworkAccessManager owner;
        const QString ownerToken = walletSignIn(owner, "amir_dev");
        const qint64 before = balance(owner, ownerToken);
        // Signed out, the session's own token goes along: the refusal is for the sign-in alone.
        const QString token = signedIn ? walletSignIn(net, "amir_dev")
                                       : call(net, "/api/mobile.php?action=bootstrap").json().value("csrf_token").toString();
        QVERIFY(!token.isEmpty());
        if (!body.isEmpty())
            body.insert("csrf_token", signedIn ? token + "x" : token);
        // Adding one letter makes a token that is present but does not match, so the 403 is for a
        // wrong value and not for a missing one.
        const Reply r = call(net, path, body, signedIn ? token + "x" : token);
        QCOMPARE(r.status, status);
        QCOMPARE(r.json().value("success"), QJsonValue(false));
        QVERIFY(!r.json().value("error").toString().isEmpty());
        QCOMPARE(balance(owner, ownerToken), before);
    }

    // A purchase names the package by its index among the packages of the list, the place that holds
    // none not counted; nothing else sent along is read. An index that names no package buys nothing.
    void buyByIndex_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QJsonObject>("extra");
        QTest::addColumn<int>("charged"); // the gateway's amount of the order; 0: refused
        QTest::newRow("the first") << 0 << QJsonObject() << 54500;
        // Index 2 skips the empty place: the list's positions 0, 1, 3, 4 and 5 hold packages,
        // which gives them the indexes 0 to 4. This one is therefore at position 3.
        QTest::newRow("the one after the empty place") << 2 << QJsonObject() << 240000;
        QTest::newRow("an amount written as text") << 4 << QJsonObject() << 850000;
        // The amount and price sent belong to a much cheaper order, yet the gateway must still ask
        // for 240000, the price the service has for this index.
        QTest::newRow("an amount and price sent along are not read")
            << 2 << QJsonObject{{"amount", 500}, {"price_toman", 50000}} << 240000;
        // Five packages end at index 4, so 5 is the first that names none, although the list has
        // six places.
        QTest::newRow("past the end") << 5 << QJsonObject() << 0;
        QTest::newRow("negative") << -1 << QJsonObject() << 0;
    }

    void buyByIndex()
    {
        QFETCH(int, index);
        QFETCH(QJsonObject, extra);
        QFETCH(int, charged);
        const QJsonArray list = api("/api/zelo.php?action=packages").json().value("packages").toArray();
        QCOMPARE(list.size(), 6);
        // The rows rely on this gap at position 2; without it, index and position would be the
        // same and the skipping would go untested.
        QVERIFY(!list.at(2).isObject());
        QNetworkAccessManager net;
        const QString csrf = walletSignIn(net, "admin_dev");
        const qint64 before = balance(net, csrf);
        QJsonObject body = extra;
        body.insert("package", index);
        body.insert("return_path", "/");
        const Reply r = zelo(net, "buy", body, csrf);
        QCOMPARE(r.status, charged ? 200 : 400);
        QCOMPARE(r.json().value("success"), QJsonValue(charged != 0));
        const QString address = r.json().value("payment_url").toString();
        QCOMPARE(!address.isEmpty(), charged != 0);
        if (charged) {
            // The payment page is opened in a manager of its own without a session, so it has to
            // show the order to whoever has the address. The amount is written with English digit
            // groups: 240000 becomes "240,000 Toman".
            QNetworkAccessManager browser;
            QVERIFY(visit(browser, address).body.contains(QLocale(QLocale::English).toString(charged).toUtf8() + " Toman"));
        }
        // Asking for a payment address credits nothing.
        QCOMPARE(balance(net, csrf), before);
    }

    // The gateway's three ways back to the site; Pay credits the order once, however often it is
    // pressed, and a closed order can't be paid.
    void paymentGateway_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("back"); // where the gateway sends the browser, after the site's address
        QTest::newRow("pay") << "pay"
                             << "/payment/verify?order=";
        QTest::newRow("cancel") << "cancel"
                                << "/?status=cancel";
        QTest::newRow("fail") << "fail"
                              << "/?status=failed";
    }

    // Follows one order from the purchase to the credit. The balance is read after each step,
    // because only the site's callback may change it: not the request, not the button at the
    // gateway, and not a second callback.
    void paymentGateway()
    {
        QFETCH(QString, choice);
        QFETCH(QString, back);
        QNetworkAccessManager net;
        const QString csrf = walletSignIn(net, "sara_dev");
        const qint64 before = balance(net, csrf);
        const QString address = zelo(net, "buy", {{"package", 0}, {"return_path", "/"}}, csrf)
                                    .json()
                                    .value("payment_url")
                                    .toString();
        // On the second loopback origin, or on the site's own /gateway where there is none.
        QVERIFY2(QUrl(address).host() == "127.0.0.2" || address.startsWith(base(m_port) + "/gateway?"), qPrintable(address));
        // The order's id is taken from the payment address, as it is needed for the gateway's
        // buttons and for the way back.
        const QString order = QUrlQuery(QUrl(address)).queryItemValue("order");
        const Visit page = visit(net, address);
        QCOMPARE(page.status, 200);
        for (const char *button : {"id=\"pay\"", "id=\"cancel\"", "id=\"fail\"", "54,500 Toman"})
            QVERIFY2(page.body.contains(button), button);

        // Cuts the address at "/gateway?" to get the buttons' base: one ending in /gateway?order=7
        // becomes one ending in /gateway/, after which "pay?order=7" is added. This works for
        // either origin the gateway may run on.
        const QString gateway = address.section("/gateway?", 0, 0) + "/gateway/";
        const Visit first = visit(net, gateway + choice + "?order=" + order);
        QCOMPARE(first.status, 302);
        QCOMPARE(first.location, base(m_port) + back + (choice == "pay" ? order : QString()));
        // The gateway credits nothing itself: the site's callback does.
        QCOMPARE(balance(net, csrf), before);

        // Pay again: a paid order goes back to the site; a closed one is refused.
        const Visit again = visit(net, gateway + "pay?order=" + order);
        // After Cancel or Fail the order is closed, so a late Pay gets 409 and the balance stays.
        // After Pay the same press just leads back to the site again.
        QCOMPARE(again.status, choice == "pay" ? 302 : 409);
        if (choice != "pay") {
            QCOMPARE(balance(net, csrf), before);
            return;
        }
        // The callback: slow, a page of its own (no redirect, no marker), and the order applied once.
        QElapsedTimer took;
        took.start();
        const Visit verified = visit(net, first.location);
        // The callback is slow on purpose in this service, at least 200 milliseconds, so a
        // client's waiting state can be seen.
        QVERIFY(took.elapsed() >= 200);
        QCOMPARE(verified.status, 200);
        QVERIFY(verified.location.isEmpty());
        QVERIFY(verified.body.contains("Payment received"));
        // Package 0 costs 54,500 Toman and credits 500.
        QCOMPARE(balance(net, csrf), before + 500);
        const QJsonObject purchase = latestTransaction(net);
        QCOMPARE(purchase.value("type").toString(), QString("purchase"));
        QCOMPARE(purchase.value("amount").toInteger(), 500);
        // Opening the callback again answers normally but must not credit a second time: the
        // balance is still 500 above the start, not 1000.
        QCOMPARE(visit(net, again.location).status, 200);
        QCOMPARE(balance(net, csrf), before + 500);
        // An order never paid at the gateway is not applied by the callback.
        const Visit unknown = visit(net, base(m_port) + "/payment/verify?order=nope");
        // An unknown order gets an ordinary page with status 200; only its text says that nothing
        // was verified.
        QCOMPARE(unknown.status, 200);
        QVERIFY(unknown.body.contains("not verified"));
    }

    // A cheer moves Zelo from the viewer to the channel and shows as a Zelo line in the channel's chat;
    // the reply has the new balance and no `success`. The service knows no request id: the same cheer
    // sent again is charged again. Max gives the whole balance.
    void cheer()
    {
        // Payer and receiver each have their own session, so both balances and both transaction
        // lists can be read side by side.
        QNetworkAccessManager viewer;
        const QString csrf = walletSignIn(viewer, "sara_dev");
        QNetworkAccessManager streamer;
        const QString streamerCsrf = walletSignIn(streamer, "sarasoltani");
        const qint64 before = balance(viewer, csrf);
        const qint64 streamerBefore = balance(streamer, streamerCsrf);
        QVERIFY(before >= 250);
        // The message has spaces at both ends and markup inside. The chat line below must end with
        // the trimmed text and the markup untouched, neither removed nor escaped.
        const QJsonObject sent{{"streamer_id", 101}, {"stream_id", 101}, {"amount", 250}, {"message", "  سلام <b>hi</b> "}, {"use_max", false}, {"custom", false}, {"request_id", "cheer-once"}};
        const Reply first = zelo(viewer, "cheer", sent, csrf);
        QCOMPARE(first.status, 200);
        // Compares the whole object, so any additional field in the reply, `success` included,
        // makes the test fail.
        QCOMPARE(first.json(), QJsonObject({{"balance", before - 250}}));
        QCOMPARE(balance(viewer, csrf), before - 250);
        QCOMPARE(balance(streamer, streamerCsrf), streamerBefore + 250);

        const QJsonArray rows = api("/api/chat.php?action=messages&channel_id=101&lite=1").json().value("messages").toArray();
        // Finds the line by its type, its sender, the amount and the end of its text; exactly one
        // must fit. It has to be counted before the cheer is repeated.
        const qsizetype lines = std::count_if(rows.begin(), rows.end(), [](const QJsonValue &row) {
            const QJsonObject o = row.toObject();
            return o.value("message_type").toString() == "zelo" && o.value("username").toString() == "sara_dev"
                && o.value("message").toString().contains("250") && o.value("message").toString().endsWith("سلام <b>hi</b>");
        });
        QCOMPARE(lines, 1);

        // The request id is the same as before, and yet the amount is taken again: two cheers of
        // 250 leave the balance 500 lower.
        const Reply repeat = zelo(viewer, "cheer", sent, csrf);
        QCOMPARE(repeat.json(), QJsonObject({{"balance", before - 500}}));
        QCOMPARE(balance(viewer, csrf), before - 500);

        // The same cheer has two sides: -250 for the viewer and +250 for the channel's owner, each
        // row naming the other party.
        const QJsonObject spent = latestTransaction(viewer);
        QCOMPARE(spent.value("type").toString(), QString("cheer"));
        QCOMPARE(spent.value("amount").toInteger(), -250);
        QCOMPARE(spent.value("related_username").toString(), QString("sarasoltani"));
        const QJsonObject received = latestTransaction(streamer);
        QCOMPARE(received.value("type").toString(), QString("cheer_received"));
        QCOMPARE(received.value("amount").toInteger(), 250);
        const qint64 left = before - 500;
        QCOMPARE(received.value("related_username").toString(), QString("sara_dev"));

        // With `use_max` set, the amount of 1 has to be ignored and all that is left is sent. The
        // default of -1 in the check keeps a missing balance from passing as 0.
        QJsonObject max = sent;
        max.insert("use_max", true);
        max.insert("amount", 1);
        QCOMPARE(zelo(viewer, "cheer", max, csrf).json().value("balance").toInteger(-1), 0);
        QCOMPARE(latestTransaction(viewer).value("amount").toInteger(), -left);
        // Nothing is left to give, so the same request now gets 402 and only a message. The
        // account stays empty on the shared service for the tests after this one.
        const Reply empty = zelo(viewer, "cheer", max, csrf);
        QCOMPARE(empty.status, 402);
        QCOMPARE(empty.json(), QJsonObject({{"message", "Not enough Zelo"}}));
    }

    // Cheers the service refuses move nothing.
    void refusedCheer_data()
    {
        // Each row changes or removes one field of an otherwise good cheer, so the refusal can
        // have only that cause.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value"); // undefined: the key is left out
        QTest::addColumn<int>("status");
        QTest::newRow("no amount") << "amount" << QJsonValue(QJsonValue::Undefined) << 400;
        QTest::newRow("zero") << "amount" << QJsonValue(0) << 400;
        // The amount must be a whole JSON number: a fraction is refused, and so is a number
        // written as text in the next row.
        QTest::newRow("a fraction") << "amount" << QJsonValue(2.5) << 400;
        QTest::newRow("an amount as text") << "amount" << QJsonValue("100") << 400;
        QTest::newRow("above the balance") << "amount" << QJsonValue(1e9) << 402;
        // An unknown channel is refused with status 200 and `success` false, so a client that
        // looks at the status alone would take it for a cheer that went through.
        QTest::newRow("an unknown channel") << "streamer_id" << QJsonValue(999999) << 200;
        QTest::newRow("no channel") << "streamer_id" << QJsonValue(0) << 200;
        QTest::newRow("a long message") << "message" << QJsonValue(QString(201, QChar('z'))) << 422;
    }

    void refusedCheer()
    {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        QFETCH(int, status);
        QNetworkAccessManager net;
        const QString csrf = walletSignIn(net, "amir_dev");
        const qint64 before = balance(net, csrf);
        QJsonObject sent{{"streamer_id", 102}, {"amount", 100}, {"message", "hi"}, {"use_max", false}, {"custom", true}};
        // An undefined value can't stand for a missing field in the object, so the key is removed
        // instead.
        if (value.isUndefined())
            sent.remove(key);
        else
            sent.insert(key, value);
        const Reply r = zelo(net, "cheer", sent, csrf);
        QCOMPARE(r.status, status);
        // Every refusal says why; only the one for too little Zelo leaves out `success`.
        QCOMPARE(r.json().value("success"), status == 402 ? QJsonValue(QJsonValue::Undefined) : QJsonValue(false));
        // The reason is under "message" for 402 and under "error" for all other refusals.
        QVERIFY(!r.json().value(status == 402 ? "message" : "error").toString().isEmpty());
        QCOMPARE(balance(net, csrf), before);
    }

    // ZELVANE_DEV_STRICT_MONEY=1 keeps the older, stricter wallet: a purchase must name the package's
    // amount and price too, and a cheer a request id, charged once at most.
    void strictWallet()
    {
        QProcess strict;
        // Starts from the full system environment, since setting one on the process replaces what
        // it would inherit.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("ZELVANE_DEV_STRICT_MONEY", "1");
        strict.setProcessEnvironment(env);
        quint16 port = 0;
        QVERIFY(start(strict, {}, &port));
        // The helpers build addresses from `m_port`, so swapping it points zelo() and balance() at
        // the strict process without changes to them.
        const quint16 usual = std::exchange(m_port, port);
        // QCOMPARE leaves the function when it fails, so putting the port back must not depend on
        // reaching the end. Without this guard one failure here would send all later tests to a
        // process that is gone.
        const auto restore = qScopeGuard([&] {
            m_port = usual;
            strict.kill();
            strict.waitForFinished(5000);
        });
        QNetworkAccessManager net;
        const QString csrf = walletSignIn(net, "sara_dev");
        // The same purchase is sent twice, first without amount and price (409) and then with both
        // (200).
        QCOMPARE(zelo(net, "buy", {{"package", 2}, {"return_path", "/"}}, csrf).status, 409);
        QCOMPARE(zelo(net, "buy", {{"package", 2}, {"amount", 2500}, {"price_toman", 240000}, {"return_path", "/"}}, csrf).status, 200);
        const qint64 before = balance(net, csrf);
        QJsonObject sent{{"streamer_id", 101}, {"amount", 100}, {"message", ""}, {"use_max", false}, {"custom", false}};
        QCOMPARE(zelo(net, "cheer", sent, csrf).status, 400);
        sent.insert("request_id", "strict-once");
        // Both sends carry one request id, so both answer with the same balance: from 1000 the
        // first gives 900 and the second 900 again, not 800.
        QCOMPARE(zelo(net, "cheer", sent, csrf).json().value("balance").toInteger(), before - 100);
        QCOMPARE(zelo(net, "cheer", sent, csrf).json().value("balance").toInteger(), before - 100);
        QCOMPARE(balance(net, csrf), before - 100);
    }

    void mySubscriptions_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QStringList>("streamers");
        // The names are compared in this order, so the list's order is part of the check.
        QTest::newRow("two") << "sara_dev" << QStringList{"chef_nazanin", "arman_cs"};
        // Holds only while subscriptions() runs later, because that test buys this account a
        // subscription on the same service.
        QTest::newRow("none") << "amir_dev" << QStringList();
    }

    // Asks for the keys of each row but not for their values; subscriptions() checks tier, months
    // and end date on a fresh purchase.
    void mySubscriptions()
    {
        QFETCH(QString, account);
        QFETCH(QStringList, streamers);
        QNetworkAccessManager net;
        QVERIFY(!walletSignIn(net, account).isEmpty());
        const Reply r = call(net, "/api/subscriptions.php?action=my_subs");
        QCOMPARE(r.status, 200);
        QStringList names;
        for (const QJsonValue &v : r.json().value("subscriptions").toArray()) {
            const QJsonObject sub = v.toObject();
            for (const char *field : {"streamer_name", "streamer_avatar", "tier", "months", "expires_at"})
                QVERIFY2(sub.contains(QLatin1String(field)), field);
            names << sub.value("streamer_username").toString();
        }
        QCOMPARE(names, streamers);
    }

    // The site membership: the plans signed out too, each account's plan with its days left, and a
    // plan bought on the wallet's gateway: Cancel leaves the account as it was, Pay makes the plan
    // its own for 30 days (the status the chat's GIF access reads).
    void membership()
    {
        const Reply plans = api("/api/site-membership.php?action=plans");
        QCOMPARE(plans.status, 200);
        const QJsonObject bySlug = plans.json().value("plans").toObject();
        // The plans come as an object from slug to plan, and its keys are sorted by QJsonObject.
        // The list form has a test of its own, membershipPlansAsAList().
        QCOMPARE(bySlug.keys(), (QStringList{"plus", "ultra"}));
        QCOMPARE(bySlug.value("ultra").toObject().value("level").toInt(), 2);
        // api() has no session: the plans are open to it, the status is not.
        QCOMPARE(api("/api/site-membership.php?action=status").status, 401);

        QNetworkAccessManager member;
        walletSignIn(member, "sara_dev");
        const QJsonObject sara = call(member, "/api/site-membership.php?action=status").json();
        QCOMPARE(sara.value("active_plan").toString(), QString("plus"));
        QVERIFY(sara.value("days_remaining").toInt() > 0);

        QNetworkAccessManager net;
        const QString csrf = walletSignIn(net, "amir_dev");
        // A fresh request at each use, so every check below sees the state after the step before
        // it.
        const auto status = [&] { return call(net, "/api/site-membership.php?action=status").json(); };
        QCOMPARE(status().value("success"), QJsonValue(true));
        QCOMPARE(status().value("active_plan").toString(), QString("none"));
        const auto buy = [&](const QString &plan, const QString &token) {
            return call(net, "/api/site-membership.php?action=buy",
                        {{"plan", plan}, {"csrf_token", token}, {"zelvane_csrf", token}, {"return_path", "/zelo-membership"}}, token);
        };
        // The token is checked with a plan that exists and the unknown plan with a good token, so
        // each refusal has one cause.
        QCOMPARE(buy("ultra", csrf + "x").status, 403);
        QCOMPARE(buy("gold", csrf).status, 404);

        const QString canceled = buy("ultra", csrf).json().value("payment_url").toString();
        QVERIFY2(QUrl(canceled).path() == "/gateway", qPrintable(canceled));
        const Visit page = visit(net, canceled);
        QCOMPARE(page.status, 200);
        QVERIFY(page.body.contains("Zelo Ultra") && page.body.contains("272,900 Toman"));
        // The buttons' base is the same for all orders, so it is taken from the first address and
        // used for the second one too.
        const QString gateway = canceled.section("/gateway?", 0, 0) + "/gateway/";
        const Visit back = visit(net, gateway + "cancel?order=" + QUrlQuery(QUrl(canceled)).queryItemValue("order"));
        // The way back is the return path sent with the purchase, with the outcome added as a
        // query.
        QCOMPARE(back.location, base(m_port) + "/zelo-membership?status=cancel");
        QCOMPARE(status().value("active_plan").toString(), QString("none"));

        // A canceled order is closed, so the payment needs a new one.
        const QString paid = buy("ultra", csrf).json().value("payment_url").toString();
        const Visit done = visit(net, gateway + "pay?order=" + QUrlQuery(QUrl(paid)).queryItemValue("order"));
        QCOMPARE(done.status, 302);
        // Paid at the gateway, applied by the site's callback.
        QCOMPARE(status().value("active_plan").toString(), QString("none"));
        // Only this visit to the callback gives the account its plan; the checks before and after
        // it show the change from "none" to "ultra".
        QCOMPARE(visit(net, done.location).status, 200);
        QCOMPARE(status().value("active_plan").toString(), QString("ultra"));
        QCOMPARE(status().value("days_remaining").toInt(), 30);
    }

    // Subscriptions: a channel's tiers (one to three, a price without a label, a channel with none),
    // a request paid on the wallet's gateway (the status and the emoji packs follow), and the owner's
    // own channel free.
    void subscriptions()
    {
        // Channel 104 has three tiers, 102 has one and 108 offers none. Optional texts may be
        // missing: the third tier has no name, and a six-month price in the first has no label.
        const QJsonObject three = api("/api/subscriptions.php?action=tiers&streamer_id=104").json();
        QCOMPARE(three.value("sub_enabled"), QJsonValue(true));
        QCOMPARE(three.value("tiers").toObject().keys(), (QStringList{"1", "2", "3"}));
        QVERIFY(!three.value("tiers").toObject().value("3").toObject().contains("name"));
        QVERIFY(!three.value("tiers")["1"]["prices"]["6"].toObject().contains("label"));
        QCOMPARE(api("/api/subscriptions.php?action=tiers&streamer_id=102").json().value("tiers").toObject().size(), 1);
        QCOMPARE(api("/api/subscriptions.php?action=tiers&streamer_id=108").json().value("sub_enabled"), QJsonValue(false));
        QCOMPARE(get(base(m_port) + "/uploads/sub_badges/month3.png").status, 200);

        QNetworkAccessManager net;
        const QString csrf = walletSignIn(net, "amir_dev");
        const auto status = [&](int id) { return call(net, QStringLiteral("/api/subscriptions.php?action=status&streamer_id=%1").arg(id)).json(); };
        // Whether the account may use the channel's emoji pack is read from the service's list of
        // packs, so the test can see that a purchase reaches that list as well as the status.
        const auto packOf = [&](qint64 id) {
            for (const QJsonValue &p : call(net, "/api/subscriptions.php?action=sub_emoji_packs").json().value("packs").toArray())
                if (p["streamer_id"].toInteger() == id)
                    return true;
            return false;
        };
        const auto request = [&](int id, int tier, int months, const QString &token) {
            return call(net, "/api/subscriptions.php?action=request",
                        {{"streamer_id", id}, {"tier", tier}, {"months", months}, {"csrf_token", token}, {"zelvane_csrf", token}, {"return_path", "/"}},
                        token);
        };
        // Three refusals come first: a wrong token, a fourth tier where there are three, and a
        // channel without subscriptions. The status and pack checks after them show that none left
        // a trace.
        QCOMPARE(request(104, 2, 3, csrf + "x").status, 403);
        QCOMPARE(request(104, 4, 3, csrf).status, 400);
        QCOMPARE(request(108, 1, 1, csrf).status, 400);
        QCOMPARE(status(104).value("subscribed"), QJsonValue(false));
        QVERIFY(!packOf(104));

        const QJsonObject asked = request(104, 2, 3, csrf).json();
        QCOMPARE(asked.value("owner_free"), QJsonValue(false));
        const QString url = asked.value("payment_url").toString();
        const Visit page = visit(net, url);
        // The page must name the tier and the price of three months at tier 2.
        QVERIFY(page.body.contains("Tier 2") && page.body.contains("372,900 Toman"));
        // The status is read after the request, after Pay and after the callback. Only the last
        // may make the account a subscriber.
        QCOMPARE(status(104).value("subscribed"), QJsonValue(false));
        const Visit done = visit(net, url.section("/gateway?", 0, 0) + "/gateway/pay?order=" + QUrlQuery(QUrl(url)).queryItemValue("order"));
        QCOMPARE(done.status, 302);
        QCOMPARE(status(104).value("subscribed"), QJsonValue(false));
        QCOMPARE(visit(net, done.location).status, 200);
        QCOMPARE(status(104).value("tier").toInt(), 2);
        QVERIFY(packOf(104));
        // The list of the account's subscriptions names it, with its end three months on.
        const QJsonArray subs = call(net, "/api/subscriptions.php?action=my_subs").json().value("subscriptions").toArray();
        // Exactly one row, since this account had none when mySubscriptions() ran.
        QCOMPARE(subs.size(), 1);
        QCOMPARE(subs[0]["tier"].toInt(), 2);
        QCOMPARE(subs[0]["months"].toInt(), 3);
        // The text carries no time zone and is read as local time, so test and service have to
        // agree on the zone. A minute's margin covers the time between the purchase and this
        // check.
        const QDateTime ends = QDateTime::fromString(subs[0]["expires_at"].toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        QVERIFY(qAbs(ends.secsTo(QDateTime::currentDateTime().addMonths(3))) < 60);

        QNetworkAccessManager owner;
        const QString ownerCsrf = walletSignIn(owner, "sarasoltani");
        const Reply free = call(owner, "/api/subscriptions.php?action=request",
                                {{"streamer_id", 101}, {"tier", 1}, {"months", 1}, {"csrf_token", ownerCsrf}, {"zelvane_csrf", ownerCsrf}}, ownerCsrf);
        // The owner's request needs no payment: the reply says it is free and has no payment
        // address to open.
        QCOMPARE(free.json().value("owner_free"), QJsonValue(true));
        QVERIFY(!free.json().contains("payment_url"));
    }

    // With ZELVANE_DEV_PLANS_FORM=list the plans come as a list, the highest level first.
    void membershipPlansAsAList()
    {
        QProcess other;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("ZELVANE_DEV_PLANS_FORM", "list");
        other.setProcessEnvironment(env);
        quint16 port = 0;
        QVERIFY(start(other, {}, &port));
        // Asks the second process directly by its port, so `m_port` stays as it is and needs no
        // guard.
        const QJsonArray list = get(base(port) + "/api/site-membership.php?action=plans").json().value("plans").toArray();
        QCOMPARE(list.size(), 2);
        // In a list the order carries meaning, and each plan names itself with a slug; in the
        // object form the slug is the key.
        QCOMPARE(list.at(0).toObject().value("slug").toString(), QString("ultra"));
        other.kill();
        other.waitForFinished(5000);
    }

    // A second run with the same seed, no media and no mobile API: same numbers, playlists
    // answer 404, and the mobile endpoint is gone so the app must take the older roads.
    void secondRun()
    {
        // A folder without any pool, so this process has no media to serve.
        QTemporaryDir empty;
        QProcess other;
        quint16 port = 0;
        QVERIFY(start(other, {"--seed", "7", "--hls-dir", empty.path(), "--without-mobile-api"}, &port));
        // The two processes listen on different ports, and the port is part of each address in the
        // list. Replacing the start of the addresses with the same word leaves only real
        // differences to compare.
        const auto older = [&](quint16 p) {
            return get(base(p) + "/api/explore.php?action=live").body.replace(base(p).toUtf8(), "BASE");
        };
        // The whole answers must be equal, byte for byte. This works only if earlier tests have
        // put back what they changed in the directory, such as the title in
        // liveListAfterAChange().
        QCOMPARE(older(port), older(m_port));
        QCOMPARE(get(base(port) + "/api/mobile.php?action=live&platform=zelo").status, 404);
        QCOMPARE(get(base(port) + "/hls/mina_mc/master.m3u8").status, 404);
        // With the mobile endpoint gone, the channel's page still has to carry the player's
        // settings, since the page does not depend on that endpoint.
        const Reply page = get(base(port) + "/mina_mc/live");
        QVERIFY(page.body.contains("window.__zvPlayerBoot = {"));
        other.kill();
        other.waitForFinished(5000);
    }
};

// Runs with a core application: there is an event loop for network and processes, but no display
// is needed, and QImage can decode pictures without one.
QTEST_GUILESS_MAIN(DevServiceTest)
#include "tst_devservice.moc"
