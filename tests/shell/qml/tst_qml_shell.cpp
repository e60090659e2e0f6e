// Qt Quick Test runner for the app view (Main.qml) with the root's state objects as in the app, over a
// fake site that has no live channel.
#include "core/values/streampreview.h"
#include "support/fakeservice.h"
#include "support/quicktestworld.h"

#include <QtQuickTest>

// What the QML tests reach of the fixture.
class ShellFixture : public QObject
{
    Q_OBJECT
public:
    // A preview as a deep link opens the live screen with: the name and little else.
    Q_INVOKABLE QVariant placeholder(const QString &username) const
    {
        StreamPreview::Fields fields;
        fields.username = username;
        fields.title = fields.category = QStringLiteral("Live");
        fields.isLive = fields.isZelvane = true;
        return QVariant::fromValue(StreamPreview(fields));
    }
};

class ShellTestSetup : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    void applicationAvailable()
    {
        m_site = std::make_unique<FakeService>();
        m_world.start(m_site->baseUrl());
    }
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        m_world.prepare(engine);
        engine->rootContext()->setContextProperty(QStringLiteral("fixture"), &m_fixture);
    }
    void cleanupTestCase() { m_world.stop(); }

private:
    std::unique_ptr<FakeService> m_site;
    QuickTestWorld m_world;
    ShellFixture m_fixture;
};

QUICK_TEST_MAIN_WITH_SETUP(shell, ShellTestSetup)

#include "tst_qml_shell.moc"
