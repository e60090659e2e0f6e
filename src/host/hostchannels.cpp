#include "hostchannels.h"

#include "core/channels/methodchannel.h"

#include <QQuickWindow>

namespace HostChannels {

void install(ChannelMessenger &messenger, QQuickWindow *appView)
{
    // Linux has no AirPlay: no route picker can open, so both cast methods answer false rather than
    // report a picker that never appeared.
    messenger.setHandler(cast, [view = QPointer<QQuickWindow>(appView)](const MethodCall &call, const MethodResult &result) {
        if (call.method == QLatin1String("supportsAirPlay"))
            result.success(false);
        else if (call.method == QLatin1String("showAirPlayPicker"))
            result.success(false);
        else
            result.notImplemented();
    });
    // The desktop is never on a metered mobile link as far as this probe can tell.
    messenger.setHandler(network, [](const MethodCall &call, const MethodResult &result) {
        if (call.method == QLatin1String("isCellular"))
            result.success(false);
        else
            result.notImplemented();
    });
}

} // namespace HostChannels
