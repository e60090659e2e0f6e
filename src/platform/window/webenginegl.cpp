#include "webenginegl.h"

#include <QCoreApplication>
#include <QOpenGLContext>
#include <QSurfaceFormat>

// Qt's own setter of the global share context (exported by Qt Gui, declared in a private header):
// the web engine's start-up call uses it the same way.
QT_BEGIN_NAMESPACE
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext *context);
QT_END_NAMESPACE

namespace WebEngineGl {

namespace {

QOpenGLContext *made = nullptr;

// At the application's end, after the engine's own clean-up (routines run last added first).
void dropShareContext()
{
    if (QOpenGLContext::globalShareContext() == made)
        qt_gl_set_global_share_context(nullptr);
    delete made;
    made = nullptr;
}

} // namespace

void ensureShareContext()
{
    if (QOpenGLContext::globalShareContext() || !QCoreApplication::instance())
        return;
    made = new QOpenGLContext;
    made->setFormat(QSurfaceFormat::defaultFormat());
    made->create();
    qt_gl_set_global_share_context(made);
    qAddPostRoutine(dropShareContext);
}

} // namespace WebEngineGl
