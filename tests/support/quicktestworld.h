#pragma once

#include "shell/ui/zelvaneapp.h"
#include "support/testenv.h"
#include "design/theme/appfonts.h"

#include <QDir>
#include <QQmlContext>
#include <QQmlEngine>
#include <memory>

// What every Qt Quick Test runner sets up: a private test world, the bundled fonts, the app root with
// its state objects as in the app, and QML's view of the app module and the screenshot folder.
class QuickTestWorld
{
public:
    void start(const QString &siteUrl = QString())
    {
        m_env = std::make_unique<TestEnv>(siteUrl);
        zelvane::AppFonts::load();
        m_root = std::make_unique<ZelvaneApp>(nullptr);
        m_root->start(nullptr);
        QDir().mkpath(QStringLiteral(ZV_SCREENSHOT_DIR));
    }

    void prepare(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        engine->rootContext()->setContextProperty(QStringLiteral("screenshotDir"), QStringLiteral(ZV_SCREENSHOT_DIR));
    }

    void stop()
    {
        m_root.reset();
        m_env.reset();
    }

    TestEnv &env() { return *m_env; }

private:
    std::unique_ptr<TestEnv> m_env;
    std::unique_ptr<ZelvaneApp> m_root;
};
