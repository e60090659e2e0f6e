#include "webenginestart.h"

#include <QCoreApplication>
#include <QByteArray>
#include <unistd.h>

namespace WebEngineStart {

void prepareBeforeApplication(bool openGl)
{
    // Chromium refuses to start its sandbox as root.
    if (geteuid() == 0) {
        QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
        if (!flags.contains("--no-sandbox"))
            qputenv("QTWEBENGINE_CHROMIUM_FLAGS", (flags + " --no-sandbox").trimmed());
    }
    // With this set, the application makes the global share context the engine draws through when it
    // loads later, as its own start-up call would have.
    if (openGl)
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

} // namespace WebEngineStart
