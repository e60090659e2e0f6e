// The real app against a dev service that misbehaves on purpose (its fault switches, flipped while the
// app runs): the home tab under every fault of its live list shows a friendly error (or, for a list of
// the wrong shape, its empty state) and Retry recovers; nothing hangs, nothing crashes. The app's time-outs are shortened so
// that the slow and the silent replies run them out in seconds.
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
#include "core/storage/preferences.h"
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
        // This build's release notes count as read: no changelog over the pages.
        Preferences::instance().setInt(QStringLiteral("zv_changelog_seen_code"), 38);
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
        // A list of the wrong shape reads as no channels: the empty state, not an error (see the note).
        const QString expected = fault == QLatin1String("wrongtype") ? QStringLiteral("Empty") : QStringLiteral("Failed");
        QTRY_COMPARE_WITH_TIMEOUT(stateName(home), expected, 20000);
        m_figures << QStringLiteral("home | %1 | error view after %2 ms").arg(fault).arg(took.elapsed());
        QQuickItem *error = errorView(findItem(m_view->rootObject(), QStringLiteral("exploreScreen")));
        if (expected == QLatin1String("Failed")) {
            QVERIFY(error && error->isVisible());
            QVERIFY(!error->property("message").toString().isEmpty());
        }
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
        request.setHeader(QNetworkRequest::ContentTypeHeader, "text/plain");
        std::unique_ptr<QNetworkReply> reply(m_network.post(request, QByteArray()));
        QSignalSpy done(reply.get(), &QNetworkReply::finished);
        if (!done.wait(5000))
            return 0;
        return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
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

    static QQuickItem *findItem(QQuickItem *under, const QString &name) { return ItemSearch::findItem(under, name); }

    DevServiceProcess m_service;
    QNetworkAccessManager m_network;
    std::unique_ptr<TestEnv> m_env;
    std::unique_ptr<QQuickView> m_view;
    QStringList m_figures;
};

QTEST_MAIN(TestE2eFaults)
#include "tst_e2e_faults.moc"
