// Qt Quick Test runner for the glass surfaces, the theme and the scroll behaviour: the app root's state
// objects exist as in the app, in a private test world, and screenshots go to tests/screenshots/.
#include "support/quicktestworld.h"

#include <QtQuickTest>

class GlassTestSetup : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    void applicationAvailable() { m_world.start(); }
    void qmlEngineAvailable(QQmlEngine *engine) { m_world.prepare(engine); }
    void cleanupTestCase() { m_world.stop(); }

private:
    QuickTestWorld m_world;
};

QUICK_TEST_MAIN_WITH_SETUP(glass, GlassTestSetup)

#include "tst_qml_glass.moc"
