#pragma once

#include <QCoroTask>

class QQuickView;

namespace zelvane {

// The App library's entry point, run by the host once its window and platform layers exist: binds the
// library to the view's engine, bounds the image cache, initialises the API client and then shows
// the app root in `view`.
QCoro::Task<> appMain(QQuickView *view);

// Its end, before `view` itself goes: the app's QML tree is taken down while the view's engine and the
// application object still live. The lists let go of their rows for a later deletion, parented to the
// application object meanwhile, and a moving picture still loading hands its network reply (one of the
// engine's) back as it goes: deleted with the application object instead, after the engine, they
// reach into freed memory with no event loop left.
void appEnd(QQuickView *view);

} // namespace zelvane
