// The payment page's cookies inside the web engine itself: the session's cookies go into an
// off-the-record profile the way the page copies them, then the engine loads a page that shows which
// cookies it was sent, from the site's host and from a sub-domain (Chromium resolves every name
// under "localhost" to the loopback, so site.localhost and pay.site.localhost are two hosts of one
// server here). A cookie the site set for its host alone must not reach the sub-domain; one it set
// for the domain must.
#include "account/ui/wallet/paymentpagemodel.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickWindow>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <unistd.h>

namespace {

// Answers every request with a page whose title is the Host header and the Cookie header it came
// with ("host:port|a=1; b=2").
class CookieEcho : public QTcpServer
{
public:
    CookieEcho()
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                    const QByteArray request = socket->peek(socket->bytesAvailable());
                    if (!request.contains("\r\n\r\n"))
                        return;
                    socket->readAll();
                    QByteArray cookies = "none";
                    QByteArray host;
                    for (const QByteArray &line : request.split('\n')) {
                        if (line.toLower().startsWith("cookie:"))
                            cookies = line.mid(7).trimmed();
                        else if (line.toLower().startsWith("host:"))
                            host = line.mid(5).trimmed();
                    }
                    const QByteArray title = host + '|' + cookies;
                    const QByteArray body = "<html><head><title>" + title.toPercentEncoding("=; |:") + "</title></head><body></body></html>";
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nCache-Control: no-store\r\nContent-Length: "
                                  + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
};

const char *pageQml = R"(
import QtQuick
import QtQuick.Window
import QtWebEngine
Window {
    width: 480; height: 320; visible: true
    property alias profile: profile
    property alias view: view
    WebEngineProfile {
        id: profile
        offTheRecord: true
        persistentCookiesPolicy: WebEngineProfile.NoPersistentCookies
    }
    WebEngineView { id: view; anchors.fill: parent; profile: profile }
}
)";

} // namespace

class TestPaymentCookies : public QObject
{
    Q_OBJECT

    CookieEcho m_echo;
    QQmlApplicationEngine m_engine;
    QObject *m_window = nullptr;

    QString origin(const QString &host) const { return QStringLiteral("http://%1:%2").arg(host).arg(m_echo.serverPort()); }

    // The Cookie header the engine sent to `address`, as "a=1; b=2" (sorted); "none" without one.
    QString cookiesSentTo(const QString &address)
    {
        QObject *view = m_window->property("view").value<QObject *>();
        view->setProperty("url", QUrl(address));
        // The page of this address, not the one before it: its title names the host it came from.
        const QString host = QUrl(address).host() + QLatin1Char(':') + QString::number(QUrl(address).port());
        QString title;
        const bool loaded = QTest::qWaitFor(
            [&] {
                title = QUrl::fromPercentEncoding(view->property("title").toString().toUtf8());
                return !view->property("loading").toBool() && title.startsWith(host + QLatin1Char('|'));
            },
            20000);
        if (!loaded)
            return QStringLiteral("no page: ") + title;
        QStringList cookies = title.section(QLatin1Char('|'), 1).split(QStringLiteral("; "), Qt::SkipEmptyParts);
        cookies.sort();
        return cookies.join(QStringLiteral("; "));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_echo.listen(QHostAddress::LocalHost));
        QQmlComponent component(&m_engine);
        component.setData(pageQml, QUrl(QStringLiteral("qrc:/tst_paymentcookies.qml")));
        m_window = component.create();
        QVERIFY2(m_window, qPrintable(component.errorString()));
    }

    void cleanupTestCase() { delete m_window; }

    void theHostsCookieStaysWithTheHost()
    {
        // As the jar holds them: the session set for the host alone, a language cookie for the domain.
        QNetworkCookie session("PHPSESSID", "s1");
        session.setDomain(QStringLiteral("site.localhost"));
        session.setPath(QStringLiteral("/"));
        QNetworkCookie language("zv_lang", "fa");
        language.setDomain(QStringLiteral(".site.localhost"));
        language.setPath(QStringLiteral("/"));

        PaymentPageModel::Dependencies deps = PaymentPageModel::defaultDependencies();
        deps.site = QUrl(origin(QStringLiteral("site.localhost")));
        deps.siteCookies = [session, language]() -> QCoro::Task<QList<QNetworkCookie>> { co_return {session, language}; };
        deps.openExternal = [](const QUrl &) { return false; };
        PaymentPageModel model(deps);
        model.setProfile(m_window->property("profile").value<QObject *>());
        model.setUrl(origin(QStringLiteral("site.localhost")) + QStringLiteral("/api/zelo.php?action=pay&order=1"));
        model.componentComplete();
        QTRY_VERIFY(model.webShown());

        QCOMPARE(cookiesSentTo(origin(QStringLiteral("site.localhost")) + QStringLiteral("/wallet")),
                 QStringLiteral("PHPSESSID=s1; zv_lang=fa"));
        QCOMPARE(cookiesSentTo(origin(QStringLiteral("pay.site.localhost")) + QStringLiteral("/checkout")),
                 QStringLiteral("zv_lang=fa"));
        // The cookies name no port: the same host elsewhere would be sent the session too, so the
        // page refuses to go there while it holds it.
        QVERIFY(!model.allowNavigation(QUrl(QStringLiteral("http://site.localhost:1/steal")), true));
        QVERIFY(!model.allowNavigation(QUrl(QStringLiteral("http://site.localhost:1/steal")), false));
        QVERIFY(model.allowNavigation(QUrl(origin(QStringLiteral("pay.site.localhost")) + QStringLiteral("/checkout")), true));
    }
};

int main(int argc, char **argv)
{
    // As the program prepares the engine before the application exists (host/webenginestart.cpp):
    // GL contexts it can share, and Chromium without its sandbox when run as root.
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", (qgetenv("QTWEBENGINE_CHROMIUM_FLAGS") + " --no-sandbox").trimmed());
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QGuiApplication app(argc, argv);
    TestPaymentCookies test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_paymentcookies.moc"
