/*
 * Ties the two story routes to their QML screens in the app's built-in resources, so the navigator
 * can open them by route.
 */
#include "storypages.h"

#include "core/navigation/navigator.h"

void registerStoryPages(Navigator &navigator)
{
    navigator.registerPage(Routes::StoryViewer,
                           QUrl(QStringLiteral("qrc:/qt/qml/Zelvane/Discovery/stories/StoryViewerScreen.qml")));
    navigator.registerPage(Routes::StoryCompose,
                           QUrl(QStringLiteral("qrc:/qt/qml/Zelvane/Discovery/stories/StoryComposeScreen.qml")));
}
