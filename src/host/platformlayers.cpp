#include "platformlayers.h"

#include "platform/imagecache/networkimageprovider.h"
#include "core/registry/platformregistry.h"

#include <QStandardPaths>

namespace PlatformLayers {

void registerAll(PlatformRegistry &registry)
{
    // The network image loader with its disk cache.
    registry.registerLayer(QStringLiteral("image_loader"),
                           std::make_unique<NetworkImageLoader>(
                               QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/images")));
}

} // namespace PlatformLayers
