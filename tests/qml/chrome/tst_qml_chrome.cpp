// Qt Quick Test runner for the app's chrome (app bar, brand title, side menu, tab bar, home page)
// with the root's state objects as in the app; screenshots go to tests/screenshots/.
#include "app.h"
#include "support/fakeservice.h"
#include "support/testenv.h"
#include "theme/appfonts.h"

#include <QDir>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest>
#include <memory>

class ChromeTestSetup : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    void applicationAvailable()
    {
        m_site = std::make_unique<FakeService>();
        m_env = std::make_unique<TestEnv>(m_site->baseUrl());
        zelvane::AppFonts::load();
        m_root = std::make_unique<ZelvaneApp>();
        m_root->start(nullptr);
        QDir().mkpath(QStringLiteral(ZV_SCREENSHOT_DIR));
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        engine->rootContext()->setContextProperty(QStringLiteral("screenshotDir"), QStringLiteral(ZV_SCREENSHOT_DIR));
    }

    void cleanupTestCase()
    {
        m_root.reset();
        m_env.reset();
    }

private:
    std::unique_ptr<FakeService> m_site;
    std::unique_ptr<TestEnv> m_env;
    std::unique_ptr<ZelvaneApp> m_root;
};

QUICK_TEST_MAIN_WITH_SETUP(chrome, ChromeTestSetup)

#include "tst_qml_chrome.moc"
