// Qt Quick Test runner for the glass surfaces, the theme and the scroll behaviour: the app root's state
// objects exist as in the app, in a private test world, and screenshots go to tests/screenshots/.
#include "app.h"
#include "support/testenv.h"
#include "theme/appfonts.h"

#include <QDir>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest>
#include <memory>

class GlassTestSetup : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    void applicationAvailable()
    {
        m_env = std::make_unique<TestEnv>();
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
    std::unique_ptr<TestEnv> m_env;
    std::unique_ptr<ZelvaneApp> m_root;
};

QUICK_TEST_MAIN_WITH_SETUP(glass, GlassTestSetup)

#include "tst_qml_glass.moc"
