/*
 * Checks how a start picks between Qt's default renderer and the software one, given the
 * environment, whether there is a graphics device, and the name OpenGL reports. Each data row
 * passes through choose(), which hands the name over in a callback, so the test sees both the
 * choice and whether OpenGL had to be asked at all. withoutGraphicsDevice() covers the paths where
 * the callback must stay untouched, including the early choice made without one.
 */
#include "host/rendererchoice.h"

#include <QProcessEnvironment>
#include <QTest>

using RendererChoice::Renderer;

namespace {

QProcessEnvironment environmentOf(const QStringList &pairs)
{
    // Starts empty instead of from the system environment, so a QT_QUICK_BACKEND set on the test
    // machine cannot change a row's result.
    QProcessEnvironment env;
    // Splits at the first '=' and keeps the rest as the value, later '=' signs included.
    // "QT_QUICK_BACKEND=" gives that name with an empty value, which is inserted all the same, so
    // a set but empty variable can be tested.
    for (const QString &pair : pairs)
        env.insert(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1));
    return env;
}

} // namespace

// Which renderer a start takes: the software one only where the only OpenGL is a software rasteriser
// (or there is none), and never over the user's own choice.
class TestRendererChoice : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void choose_data()
    {
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<QString>("glRenderer");
        QTest::addColumn<Renderer>("expected");
        // Whether the callback for the OpenGL name is expected to run; it must not when the user
        // has already chosen.
        QTest::addColumn<bool>("asked");
        QTest::newRow("Mesa's llvmpipe") << QStringList() << QStringLiteral("llvmpipe (LLVM 15.0.6, 256 bits)")
                                         << Renderer::Software << true;
        QTest::newRow("softpipe") << QStringList() << QStringLiteral("softpipe") << Renderer::Software << true;
        QTest::newRow("old Mesa") << QStringList() << QStringLiteral("Software Rasterizer") << Renderer::Software
                                  << true;
        QTest::newRow("SwiftShader") << QStringList() << QStringLiteral("Google SwiftShader") << Renderer::Software
                                     << true;
        // A null name stands for a machine where no OpenGL context could give one, and it counts
        // like a software rasteriser.
        QTest::newRow("no OpenGL at all") << QStringList() << QString() << Renderer::Software << true;
        QTest::newRow("an Intel card") << QStringList() << QStringLiteral("Mesa Intel(R) UHD Graphics 620 (KBL GT2)")
                                       << Renderer::Default << true;
        // "LLVM" also occurs in the name of a real card, so matching on that word alone would
        // wrongly send this row to software.
        QTest::newRow("an AMD card") << QStringList() << QStringLiteral("AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15)")
                                     << Renderer::Default << true;
        QTest::newRow("NVIDIA") << QStringList() << QStringLiteral("NVIDIA GeForce GTX 1650/PCIe/SSE2")
                                << Renderer::Default << true;
        QTest::newRow("a virtual card") << QStringList() << QStringLiteral("virgl (Intel(R) UHD Graphics)")
                                        << Renderer::Default << true;
        // The user's choice stands, and no context is made to second-guess it.
        QTest::newRow("user asks for software") << QStringList{QStringLiteral("QT_QUICK_BACKEND=software")}
                                                << QStringLiteral("NVIDIA GeForce") << Renderer::Default << false;
        QTest::newRow("user asks for OpenGL") << QStringList{QStringLiteral("QSG_RHI_BACKEND=opengl")}
                                              << QStringLiteral("llvmpipe (LLVM 15.0.6, 256 bits)")
                                              << Renderer::Default << false;
        QTest::newRow("older variable") << QStringList{QStringLiteral("QMLSCENE_DEVICE=softwarecontext")}
                                        << QStringLiteral("llvmpipe") << Renderer::Default << false;
        // An empty value is no choice: the callback runs as if the variable were unset, and
        // llvmpipe leads to software.
        QTest::newRow("set but empty") << QStringList{QStringLiteral("QT_QUICK_BACKEND=")}
                                       << QStringLiteral("llvmpipe") << Renderer::Software << true;
    }
    void choose()
    {
        QFETCH(QStringList, environment);
        QFETCH(QString, glRenderer);
        QFETCH(Renderer, expected);
        QFETCH(bool, asked);
        bool wasAsked = false;
        // The true says there is a graphics device, so the result rests on the environment and the
        // name. The callback records the call before it returns the name, which keeps "not asked"
        // apart from "asked and got an empty name".
        const Renderer chosen = RendererChoice::choose(environmentOf(environment), true, [&] {
            wasAsked = true;
            return glRenderer;
        });
        QCOMPARE(chosen, expected);
        QCOMPARE(wasAsked, asked);
    }

    // No graphics device: the software renderer, and no OpenGL loaded to find out; the user's choice
    // still stands.
    void withoutGraphicsDevice()
    {
        bool asked = false;
        // Names a real card on purpose: if the callback were used, the first comparison below
        // would give Default instead of Software.
        const auto renderer = [&] {
            asked = true;
            return QStringLiteral("NVIDIA GeForce");
        };
        QCOMPARE(RendererChoice::choose(QProcessEnvironment(), false, renderer), Renderer::Software);
        QCOMPARE(RendererChoice::choose(environmentOf({QStringLiteral("QSG_RHI_BACKEND=opengl")}), false, renderer),
                 Renderer::Default);
        QVERIFY(!asked);
        // Known before the application object, so no GL context is made at start.
        QCOMPARE(RendererChoice::chooseEarly(QProcessEnvironment(), false), Renderer::Software);
        // With a device present nothing can be settled this early, since the OpenGL name is not
        // known yet; the empty result leaves the decision to a later choose().
        QCOMPARE(RendererChoice::chooseEarly(QProcessEnvironment(), true), std::nullopt);
    }
};

// Runs with a QCoreApplication only, so these tests need no display or platform plugin.
QTEST_GUILESS_MAIN(TestRendererChoice)
#include "tst_rendererchoice.moc"
