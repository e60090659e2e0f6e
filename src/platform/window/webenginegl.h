#pragma once

// The web engine (the external sign-in and the payment page) reads the application's global share
// context when it starts. The program makes that context before the application object only where
// Qt Quick draws through OpenGL; the software renderer's start makes no GL context at all, so that
// no GL driver is loaded for a window that never draws with it. Without the context the engine's
// start crashes, so the pages' routes make it here, before their QML (which loads the engine) is
// asked for: the GL driver is then loaded with the first web page, and only then.
namespace WebEngineGl {

// Makes the global share context when there is none yet; does nothing when there is one (the
// OpenGL road made it with the application). A context that cannot be made (no OpenGL here) is kept
// all the same: the engine then draws without GL, as it does when told so.
void ensureShareContext();

} // namespace WebEngineGl
