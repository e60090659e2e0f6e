#pragma once

class PlatformRegistry;

namespace PlatformLayers {

// Registers the desktop layers the App library reaches the system through, in a fixed order.
void registerAll(PlatformRegistry &registry);

} // namespace PlatformLayers
