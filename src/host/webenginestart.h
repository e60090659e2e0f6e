#pragma once

// The web engine serves two pages (the external sign-in and the payment page) and costs ~20 MiB of
// resident memory the moment its libraries are loaded, so the program does not link it: their QML
// modules load it with the page.
// What the engine needs before the application object exists is done here instead: GL contexts that
// can be shared with its compositor, and (as root, in containers and CI) Chromium without its sandbox.
// Without OpenGL (the software renderer chosen before the application) nothing is set here: the
// application makes no GL context at start, and the GL driver (tens of MiB) is not loaded for the
// window. The engine still needs the share context: the web pages' routes make it when one first
// opens (platform/window/webenginegl.h).
namespace WebEngineStart {
void prepareBeforeApplication(bool openGl = true);
}
