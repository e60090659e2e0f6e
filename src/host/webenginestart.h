#pragma once

// The web engine serves two pages (the external sign-in and the payment page) and costs ~20 MiB of
// resident memory the moment its libraries are loaded, so the program does not link it: their QML
// modules load it with the page.
// What the engine needs before the application object exists is done here instead: GL contexts that
// can be shared with its compositor, and (as root, in containers and CI) Chromium without its sandbox.
// Without OpenGL (the software renderer chosen before the application) there is nothing to share: the
// application then makes no GL context at start, and the GL driver (tens of MiB) is never loaded.
namespace WebEngineStart {
void prepareBeforeApplication(bool openGl = true);
}
