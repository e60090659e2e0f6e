#include "navscrollstate.h"

#include "shell/ui/zelvaneapp.h"

NavScrollState *NavScrollState::create(QQmlEngine *engine, QJSEngine *)
{
    return ZelvaneApp::provideToQml<NavScrollState>(engine);
}
