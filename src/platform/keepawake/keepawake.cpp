/*
 * Looks the layer up in the registry anew on each call.
 */
#include "keepawake.h"

#include "core/registry/platformregistry.h"

KeepAwake *KeepAwake::current()
{
    return PlatformRegistry::instance().find<KeepAwake>();
}
