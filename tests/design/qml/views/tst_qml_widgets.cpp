// Qt Quick Test runner for the shared views (skeletons, empty and error views, banner and snack bar,
// avatars, badges, brand buttons). The app root's state objects exist as in the app, in a private
// test world; network pictures come from an in-process fake site through the app's image provider;
// the external opener is replaced by a log; screenshots go to tests/screenshots/.
#include "shell/ui/imagecache/networkimageprovider.h"
#include "support/fakeservice.h"
#include "support/quicktestworld.h"
#include "design/views/zvlinks.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest>
#include <memory>

// What the external opener was handed, for QML to read.
class OpenedLinks : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QStringList urls READ urls NOTIFY changed)
public:
    QStringList urls() const { return m_urls; }
    void add(const QUrl &url)
    {
        m_urls << url.toString();
        Q_EMIT changed();
    }
    Q_INVOKABLE void clear()
    {
        m_urls.clear();
        Q_EMIT changed();
    }
Q_SIGNALS:
    void changed();

private:
    QStringList m_urls;
};

namespace {

// A picture no fallback could be mistaken for: green with a white diagonal band; or, without the
// band, of one colour.
QByteArray samplePng(const QColor &colour, QSize size = QSize(160, 160), bool band = true)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    if (band) {
        QPainter painter(&image);
        painter.setPen(QPen(Qt::white, 24));
        painter.drawLine(0, size.height(), size.width(), 0);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

class WidgetsTestSetup : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    void applicationAvailable()
    {
        m_site = std::make_unique<FakeService>();
        m_site->on("GET", QStringLiteral("/avatar.png"), ScriptedReply::text(samplePng(QColor(0x16, 0xA3, 0x4A)), 200, "image/png"));
        m_site->on("GET", QStringLiteral("/uploads/sub_badges/gold.png"), ScriptedReply::text(samplePng(QColor(0xF5, 0x9E, 0x0B)), 200, "image/png"));
        m_site->on("GET", QStringLiteral("/wide.png"), ScriptedReply::text(samplePng(QColor(0x25, 0x63, 0xEB), QSize(320, 160), false), 200, "image/png"));
        m_site->on("GET", QStringLiteral("/b/pro.png"), ScriptedReply::text(samplePng(QColor(0x8B, 0x5C, 0xF6)), 200, "image/png"));
        m_world.start(m_site->baseUrl());
        m_images = std::make_unique<NetworkImageLoader>(m_world.env().temp() + QStringLiteral("/images"));
        ZvLinks::setOpener([this](const QUrl &url) {
            m_opened.add(url);
            return true;
        });
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        m_world.prepare(engine);
        engine->addImageProvider(QStringLiteral("net"), new NetworkImageProvider(m_images.get()));
        engine->rootContext()->setContextProperty(QStringLiteral("siteUrl"), m_site->baseUrl());
        engine->rootContext()->setContextProperty(QStringLiteral("openedLinks"), &m_opened);
        // The run on the software renderer checks that it is drawn by it.
        engine->rootContext()->setContextProperty(QStringLiteral("softwareExpected"),
                                                  qEnvironmentVariable("QT_QUICK_BACKEND") == QLatin1String("software"));
    }

    void cleanupTestCase()
    {
        ZvLinks::setOpener({});
        m_world.stop();
    }

private:
    std::unique_ptr<FakeService> m_site;
    QuickTestWorld m_world;
    std::unique_ptr<NetworkImageLoader> m_images;
    OpenedLinks m_opened;
};

QUICK_TEST_MAIN_WITH_SETUP(widgets, WidgetsTestSetup)

#include "tst_qml_widgets.moc"
