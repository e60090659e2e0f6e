// The real app against a dev service that misbehaves on purpose (its fault switches, flipped while the
// app runs): the home tab under every fault of its live list, a stream whose segments stop coming and
// then come back, and a chat whose server restarts. Every screen shows a friendly error or recovers;
// nothing hangs, nothing crashes, no chat row is lost or doubled. The app's time-outs are shortened so
// that the slow and the silent replies run them out in seconds.
#include "chat/ui/livechatmodel.h"
#include "core/config/appconfig.h"
#include "core/net/apiclient.h"
#include "core/registry/providers.h"
#include "core/settings/localestate.h"
#include "core/settings/themestate.h"
#include "design/s.h"
#include "discovery/streampreview.h"
#include "shell/ui/appmain.h"
#include "shell/ui/zelvaneapp.h"
#include "support/devserviceprocess.h"
#include "support/itemsearch.h"
#include "support/testenv.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QQuickItem>
#include <QQuickView>
#include <QUrlQuery>
#include <QtTest>

using namespace std::chrono_literals;

class TestE2eFaults : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_service.start(QStringLiteral(ZV_DEVSERVICE), {QStringLiteral("--hls-dir"), QStringLiteral(ZV_HLS_CACHE)}));
        m_env = std::make_unique<TestEnv>(m_service.siteUrl);
        AppConfig::setChatUrl(m_service.chatUrl);
        QDir().mkpath(QStringLiteral(ZV_SCREENSHOT_DIR));

        m_view = std::make_unique<QQuickView>();
        m_view->setResizeMode(QQuickView::SizeRootObjectToView);
        m_view->resize(1280, 800);
        runSync(zelvane::appMain(m_view.get()));
        // Time-outs of seconds: a silent reply runs out the receive one, a trickling one the whole
        // request's.
        ApiClient::instance().setTimeouts(3s, 3s, 5s);
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
        QTRY_VERIFY_WITH_TIMEOUT(ZelvaneApp::instance()->splashDone(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(cardCount() > 0, 15000);
    }

    void cleanupTestCase()
    {
        m_view.reset();
        delete ZelvaneApp::instance();
        m_env.reset();
    }

    // fault × home tab: the error view with its Retry, never the skeleton for ever; Retry after the
    // fault is gone brings the channels back.
    void homeTabUnderFaults_data()
    {
        QTest::addColumn<QString>("fault");
        for (const char *fault : {"500", "503", "html", "truncated", "wrongtype", "slow", "hang", "drop"})
            QTest::newRow(fault) << QString::fromLatin1(fault);
    }

    void homeTabUnderFaults()
    {
        QFETCH(QString, fault);
        Providers::get<LocaleState>()->setPersianNow(false);
        Providers::get<ThemeState>()->setModeNow(ThemeState::Mode::Dark);
        QObject *home = exploreModel();
        QVERIFY(home);
        // Both roads to the live list fail: the mobile endpoint and the older one it falls back to.
        QVERIFY(setFault(QStringLiteral("/api/mobile.php?action=live"), fault));
        QVERIFY(setFault(QStringLiteral("/api/explore.php"), fault));
        QElapsedTimer took;
        took.start();
        QMetaObject::invokeMethod(home, "refresh");
        QTRY_COMPARE_WITH_TIMEOUT(stateName(home), QStringLiteral("Failed"), 20000);
        m_figures << QStringLiteral("home | %1 | error view after %2 ms").arg(fault).arg(took.elapsed());
        QQuickItem *error = errorView(findItem(m_view->rootObject(), QStringLiteral("exploreScreen")));
        QVERIFY(error && error->isVisible());
        QVERIFY(!error->property("message").toString().isEmpty());
        if (fault == QLatin1String("500") || fault == QLatin1String("hang")) {
            for (const bool persian : {false, true}) {
                Providers::get<LocaleState>()->setPersianNow(persian);
                QTest::qWait(50);
                QVERIFY(m_view->grabWindow().save(QStringLiteral(ZV_SCREENSHOT_DIR "/e2e_fault_home_%1_%2.png")
                                                      .arg(fault, persian ? QStringLiteral("fa") : QStringLiteral("en"))));
            }
            Providers::get<LocaleState>()->setPersianNow(false);
        }

        QVERIFY(clearFaults());
        QMetaObject::invokeMethod(home, "refresh");
        QTRY_COMPARE_WITH_TIMEOUT(stateName(home), QStringLiteral("Loaded"), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(cardCount() > 0, 5000);
    }

    // fault × live screen: the stream's segments and playlists stop (it dies mid-play): the error
    // with Retry; once they are back, Retry plays again.
    void liveStreamDiesAndComesBack()
    {
        QObject *live = openFirstLive();
        QVERIFY(live);
        QTRY_VERIFY_WITH_TIMEOUT(live->property("playerReady").toBool(), 30000);
        QVERIFY(setFault(QStringLiteral("/hls/*"), QStringLiteral("404")));
        QVERIFY(setFault(QStringLiteral("/api/mobile-hls.php"), QStringLiteral("404")));
        QElapsedTimer took;
        took.start();
        QTRY_VERIFY_WITH_TIMEOUT(live->property("hasError").toBool(), 90000);
        m_figures << QStringLiteral("live | segments 404 | Retry shown after %1 ms").arg(took.elapsed());
        QVERIFY(m_view->grabWindow().save(QStringLiteral(ZV_SCREENSHOT_DIR "/e2e_fault_live_died_en.png")));

        QVERIFY(clearFaults());
        QMetaObject::invokeMethod(live, "retry");
        QTRY_VERIFY_WITH_TIMEOUT(live->property("playerReady").toBool() && !live->property("hasError").toBool(), 30000);
        closeLive(live);
    }

    // fault × chat: the chat server drops every socket, as a restart would, and turns new ones away for
    // a while. The chat reconnects by itself; no line is lost (the poll closes the gap) or shown twice.
    void chatSurvivesAServerRestart()
    {
        QObject *live = openFirstLive();
        QVERIFY(live);
        auto *chat = live->property("chat").value<LiveChatModel *>();
        QVERIFY(chat);
        QTRY_VERIFY_WITH_TIMEOUT(chat->rowCount() >= 5, 20000);
        const qint64 channel = live->property("shownPreview").value<StreamPreview>().userId();
        QVERIFY(channel > 0);
        const qint64 before = lastId(*chat);

        QVERIFY(setFault(QStringLiteral("chat"), QStringLiteral("refuse")));
        QTest::qWait(3000); // the bots go on talking meanwhile
        QVERIFY(setFault(QStringLiteral("chat"), QStringLiteral("none")));
        // Lines written while it was away, and new ones after it is back.
        const qint64 stored = newestStoredId(channel);
        QVERIFY(stored > before);
        QTRY_VERIFY_WITH_TIMEOUT(lastId(*chat) > stored, 30000);

        const QList<qint64> shown = ids(*chat);
        for (qsizetype i = 1; i < shown.size(); ++i)
            QVERIFY2(shown.at(i) > shown.at(i - 1), "rows out of order or doubled");
        // Every line the service kept for the channel since before the restart is shown.
        for (const qint64 id : storedIdsAfter(channel, before))
            if (id <= shown.last())
                QVERIFY2(shown.contains(id), qPrintable(QStringLiteral("line %1 lost").arg(id)));
        m_figures << QStringLiteral("chat | server restart | reconnected, %1 rows, none lost or doubled").arg(shown.size());
        closeLive(live);
    }

    void report()
    {
        for (const QString &line : std::as_const(m_figures))
            qInfo("%s", qPrintable(line));
    }

private:
    bool setFault(const QString &route, const QString &fault)
    {
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("route"), QString::fromLatin1(QUrl::toPercentEncoding(route)));
        query.addQueryItem(QStringLiteral("fault"), fault);
        return post(QStringLiteral("/__faults?") + query.toString(QUrl::FullyEncoded)) == 200;
    }
    bool clearFaults() { return post(QStringLiteral("/__faults?clear=1")) == 200; }

    int post(const QString &pathAndQuery)
    {
        QNetworkRequest request(QUrl(m_service.siteUrl + pathAndQuery));
        std::unique_ptr<QNetworkReply> reply(m_network.post(request, QByteArray()));
        QSignalSpy done(reply.get(), &QNetworkReply::finished);
        if (!done.wait(5000))
            return 0;
        return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    }

    QJsonArray storedRows(qint64 channel)
    {
        QNetworkRequest request(QUrl(QStringLiteral("%1/api/chat.php?action=messages&channel_id=%2&lite=1").arg(m_service.siteUrl).arg(channel)));
        std::unique_ptr<QNetworkReply> reply(m_network.get(request));
        QSignalSpy done(reply.get(), &QNetworkReply::finished);
        if (!done.wait(5000))
            return {};
        return QJsonDocument::fromJson(reply->readAll()).object().value(QLatin1String("messages")).toArray();
    }
    qint64 newestStoredId(qint64 channel)
    {
        const QJsonArray rows = storedRows(channel);
        return rows.isEmpty() ? 0 : rows.last().toObject().value(QLatin1String("id")).toInteger();
    }
    QList<qint64> storedIdsAfter(qint64 channel, qint64 after)
    {
        QList<qint64> found;
        for (const QJsonValue &row : storedRows(channel))
            if (row.toObject().value(QLatin1String("id")).toInteger() > after)
                found << row.toObject().value(QLatin1String("id")).toInteger();
        return found;
    }

    static QList<qint64> ids(const LiveChatModel &chat)
    {
        QList<qint64> found;
        for (int row = 0; row < chat.rowCount(); ++row) {
            const qint64 id = chat.data(chat.index(row), LiveChatModel::IdRole).toLongLong();
            if (id > 0)
                found << id;
        }
        return found;
    }
    static qint64 lastId(const LiveChatModel &chat)
    {
        const QList<qint64> all = ids(chat);
        return all.isEmpty() ? 0 : all.last();
    }

    QObject *exploreModel() const
    {
        QQuickItem *page = findItem(m_view->rootObject(), QStringLiteral("exploreScreen"));
        if (!page)
            return nullptr;
        for (QObject *child : page->children())
            if (QByteArray(child->metaObject()->className()).startsWith("ExploreScreenModel"))
                return child;
        return nullptr;
    }
    static QString stateName(QObject *model)
    {
        const QMetaProperty state = model->metaObject()->property(model->metaObject()->indexOfProperty("state"));
        return QString::fromLatin1(state.enumerator().valueToKey(state.read(model).toInt()));
    }
    static QQuickItem *errorView(QQuickItem *under)
    {
        if (!under)
            return nullptr;
        for (QQuickItem *child : under->childItems()) {
            if (QByteArray(child->metaObject()->className()).startsWith("ZvNetworkErrorView"))
                return child;
            if (QQuickItem *found = errorView(child))
                return found;
        }
        return nullptr;
    }

    int cardCount() const
    {
        QQuickItem *list = findItem(m_view->rootObject(), QStringLiteral("liveList"));
        return list && list->isVisible() ? list->property("count").toInt() : 0;
    }

    QObject *openFirstLive()
    {
        QObject *home = exploreModel();
        if (!home || cardCount() == 0)
            return nullptr;
        QMetaObject::invokeMethod(home, "open", Q_ARG(int, 0));
        QQuickItem *live = nullptr;
        if (!QTest::qWaitFor([&] { return (live = findItem(m_view->rootObject(), QStringLiteral("liveScreen"))) != nullptr; }, 5000))
            return nullptr;
        return live->property("model").value<QObject *>();
    }
    void closeLive(QObject *live)
    {
        QMetaObject::invokeMethod(live, "closeLive");
        QTRY_VERIFY_WITH_TIMEOUT(findItem(m_view->rootObject(), QStringLiteral("liveScreen")) == nullptr, 5000);
    }

    static QQuickItem *findItem(QQuickItem *under, const QString &name) { return ItemSearch::findItem(under, name); }

    DevServiceProcess m_service;
    QNetworkAccessManager m_network;
    std::unique_ptr<TestEnv> m_env;
    std::unique_ptr<QQuickView> m_view;
    QStringList m_figures;
};

QTEST_MAIN(TestE2eFaults)
#include "tst_e2e_faults.moc"
