// Qt Quick Test runner for the go-live page as the app view opens it, on this desktop (no camera
// publisher answers); screenshots go to tests/screenshots/.
#include "support/quicktestworld.h"

#include <QtQuickTest>

class GoLiveTestSetup : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    void applicationAvailable() { m_world.start(); }
    void qmlEngineAvailable(QQmlEngine *engine) { m_world.prepare(engine); }
    void cleanupTestCase() { m_world.stop(); }

private:
    QuickTestWorld m_world;
};

QUICK_TEST_MAIN_WITH_SETUP(golive, GoLiveTestSetup)

#include "tst_qml_golive.moc"
