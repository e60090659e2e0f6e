#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <functional>
#include <optional>

// Which renderer draws the windows. With a graphics card: Qt Quick's default, OpenGL through Qt's
// rendering layer. When the only OpenGL there is a software rasteriser (llvmpipe and its kin, as in
// virtual machines, remote desktops and machines without a driver), Qt Quick's own software renderer
// instead: the rasteriser composes the whole window again for every video frame and compiles every
// shader at start, where the software renderer repaints only what changed and compiles nothing. The
// screens have their software looks (glass as a tinted backing, pictures cut without a shader).
// A renderer the user chose (QT_QUICK_BACKEND, QSG_RHI_BACKEND) wins.
namespace RendererChoice {

enum class Renderer {
    Default,
    Software
};

// Whether an OpenGL renderer's name (GL_RENDERER) is a software rasteriser's.
bool isSoftwareRasteriser(const QString &glRenderer);

// The choice as far as it can be made before the application object, without OpenGL: the user's own
// (Default: theirs stands), or the software renderer without a graphics device; none when a context
// must be asked.
std::optional<Renderer> chooseEarly(const QProcessEnvironment &environment, bool hasGraphicsDevice);

// The choice for a start; `glRenderer` is asked only when the choice is ours to make and the machine
// has a graphics device, and answers the name of the OpenGL renderer a context gets here (empty: no
// OpenGL at all). Without a device node no driver can reach a card, and the software rasteriser (with
// its compiler, tens of MiB) is not loaded just to say so.
Renderer choose(const QProcessEnvironment &environment, bool hasGraphicsDevice,
                const std::function<QString()> &glRenderer);

// Whether the machine has a device node a graphics driver draws through (a DRM card or render node, or
// NVIDIA's own).
bool hasGraphicsDevice();

// The OpenGL renderer's name from a context made and let go at once (empty when none can be made).
QString probeGlRenderer();

// Makes the choice for every Qt Quick window to come: after the application object, before the first
// window; `early` is what chooseEarly answered before it. Answers what it chose.
Renderer applyAtStart(std::optional<Renderer> early);

} // namespace RendererChoice
