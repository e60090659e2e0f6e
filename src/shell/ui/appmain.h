#pragma once

#include <QCoroTask>

class QQuickView;

namespace zelvane {

// The App library's entry point, run by the host once its window and platform layers exist: binds the
// library to the view's engine, bounds the image cache, initialises the API client and then shows
// the app root in `view`.
QCoro::Task<> appMain(QQuickView *view);

} // namespace zelvane
