#include "platformlayers.h"

#include "shell/ui/imagecache/networkimageprovider.h"
#include "core/registry/platformregistry.h"
#include "platform/deeplinks/deeplinksource.h"
#include "platform/keepawake/screensaverkeepawake.h"
#include "platform/notifications/freedesktopnotifications.h"

#include <QStandardPaths>

namespace PlatformLayers {

void registerAll(PlatformRegistry &registry)
{
    // Links into the app: the first from the command line, later ones from later starts.
    registry.registerLayer(std::make_unique<DeepLinkSource>());
    // The network image loader with its disk cache.
    registry.registerLayer(std::make_unique<NetworkImageLoader>(
        QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/images")));
    // The desktop's notification area, for live and update notices.
    registry.registerLayer<DesktopNotifications>(std::make_unique<FreedesktopNotifications>());
    // The desktop's screen saver, held off while a live plays.
    registry.registerLayer<KeepAwake>(std::make_unique<ScreenSaverKeepAwake>());
}

} // namespace PlatformLayers
