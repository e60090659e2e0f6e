#pragma once

#include <QPointer>
#include <QString>

class ChannelMessenger;
class QQuickWindow;

namespace HostChannels {

inline const QString cast = QStringLiteral("zelvane/cast");
inline const QString network = QStringLiteral("zelvane/network");

// Sets the handlers of both channels. Called once launching has finished; calls that arrive
// earlier find no handler and their callers take their fallbacks.
void install(ChannelMessenger &messenger, QQuickWindow *appView);

} // namespace HostChannels
