// Qt Quick Test runner for the app's chrome (app bar, brand title, side menu, tab bar, home page, splash)
// with the root's state objects as in the app; screenshots go to tests/screenshots/.
#include "support/fakeservice.h"
#include "support/quicktestworld.h"

#include <QtQuickTest>

class ChromeTestSetup : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    void applicationAvailable()
    {
        m_site = std::make_unique<FakeService>();
        m_world.start(m_site->baseUrl());
    }
    void qmlEngineAvailable(QQmlEngine *engine) { m_world.prepare(engine); }
    void cleanupTestCase() { m_world.stop(); }

private:
    std::unique_ptr<FakeService> m_site;
    QuickTestWorld m_world;
};

QUICK_TEST_MAIN_WITH_SETUP(chrome, ChromeTestSetup)

#include "tst_qml_chrome.moc"
