/*
 * Settles between Qt Quick's default renderer and its software one in two stages. The environment
 * and the device nodes may decide alone; failing that, the renderer name from a short-lived OpenGL
 * context does. choose runs both stages with the probe passed in, while applyAtStart takes the
 * first stage's answer and sets the graphics API accordingly.
 */
#include "rendererchoice.h"

#include <QDir>
#include <QFileInfo>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QSGRendererInterface>

namespace RendererChoice {

bool isSoftwareRasteriser(const QString &glRenderer)
{
    // Mesa's rasterisers ("llvmpipe (LLVM 15.0.6, 256 bits)", "softpipe", the old "Software
    // Rasterizer" and "swrast"), Google's SwiftShader and Microsoft's WARP as some drivers name them.
    static const char *const names[] = {"llvmpipe", "softpipe", "software rasterizer", "swrast", "swiftshader",
                                        "basic render driver"};
    // The table is in lower case, so the name is lowered once and matched anywhere inside:
    // "llvmpipe (LLVM 15.0.6, 256 bits)" matches its first entry.
    const QString name = glRenderer.toLower();
    for (const char *soft : names)
        if (name.contains(QLatin1String(soft)))
            return true;
    return false;
}

std::optional<Renderer> chooseEarly(const QProcessEnvironment &environment, bool hasGraphicsDevice)
{
    // A variable set to an empty string counts as unset here.
    for (const char *variable : {"QT_QUICK_BACKEND", "QMLSCENE_DEVICE", "QSG_RHI_BACKEND"})
        if (!environment.value(QString::fromLatin1(variable)).isEmpty())
            return Renderer::Default;
    if (!hasGraphicsDevice)
        return Renderer::Software;
    return std::nullopt;
}

namespace {

// What the OpenGL renderer's name says; with no OpenGL at all, the software renderer is the one that
// can draw.
Renderer forGlRenderer(const QString &glRenderer)
{
    // The empty name needs its own test: it contains none of the table's entries and would
    // otherwise give Default.
    return glRenderer.isEmpty() || isSoftwareRasteriser(glRenderer) ? Renderer::Software : Renderer::Default;
}

} // namespace

Renderer choose(const QProcessEnvironment &environment, bool hasGraphicsDevice,
                const std::function<QString()> &glRenderer)
{
    if (const std::optional<Renderer> early = chooseEarly(environment, hasGraphicsDevice))
        return *early;
    return forGlRenderer(glRenderer());
}

bool hasGraphicsDevice()
{
    // Device nodes are not regular files; without QDir::System the listing would leave them out.
    const QStringList nodes = QDir(QStringLiteral("/dev/dri")).entryList({QStringLiteral("card*"), QStringLiteral("renderD*")}, QDir::System | QDir::Files);
    return !nodes.isEmpty() || QFileInfo::exists(QStringLiteral("/dev/nvidiactl"));
}

QString probeGlRenderer()
{
    QOpenGLContext context;
    if (!context.create())
        return {};
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    if (!surface.isValid() || !context.makeCurrent(&surface))
        return {};
    const auto *name = reinterpret_cast<const char *>(context.functions()->glGetString(GL_RENDERER));
    // Copied while the context is still current, since the text belongs to the driver.
    const QString renderer = name ? QString::fromLatin1(name) : QString();
    context.doneCurrent();
    return renderer;
}

Renderer applyAtStart(std::optional<Renderer> early)
{
    const Renderer renderer = early ? *early : forGlRenderer(probeGlRenderer());
    // Default sets nothing, so a backend named in the environment stays in force.
    if (renderer == Renderer::Software)
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    return renderer;
}

} // namespace RendererChoice
