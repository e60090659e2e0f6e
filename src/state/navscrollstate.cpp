/*
 * Gets QML's NavScrollState through ZelvaneApp::provideToQml, passing the engine along.
 */
#include "navscrollstate.h"

#include "app.h"

NavScrollState *NavScrollState::create(QQmlEngine *engine, QJSEngine *)
{
    return ZelvaneApp::provideToQml<NavScrollState>(engine);
}
