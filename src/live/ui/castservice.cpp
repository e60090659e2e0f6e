/*
 * Passes a live on to something outside the app without keeping state. The two AirPlay calls share
 * askHost, which turns the host's reply, or the lack of one, into a plain bool. Sharing and the
 * browser both use the address from AppConfig::liveUrl, while the clipboard gets the playlist
 * address it was handed.
 */
#include "castservice.h"

#include "core/channels/methodchannel.h"
#include "core/config/appconfig.h"
#include "core/diag/zvlog.h"
#include "core/net/webaddress.h"
#include "design/views/zvlinks.h"
#include "platform/clipboard/clipboard.h"
#include "platform/share/sharesheet.h"

namespace {

// Only a reply that is a bool and true counts as yes, so an empty or differently typed one is a
// no. `onFailure` is returned only when the call throws.
QCoro::Task<bool> askHost(QString method, bool onFailure)
{
    try {
        const QVariant answer = co_await ChannelMessenger::instance().invoke(CastService::channel, MethodCall{method, {}});
        co_return (answer.typeId() == QMetaType::Bool && answer.toBool());
    } catch (...) {
        ZvLog::swallowed(lcLive(), "the cast channel did not answer");
        co_return onFailure;
    }
}

} // namespace

QCoro::Task<bool> CastService::supportsAirPlayPicker()
{
    return askHost(QStringLiteral("supportsAirPlay"), true);
}

QCoro::Task<bool> CastService::showAirPlayPicker()
{
    return askHost(QStringLiteral("showAirPlayPicker"), false);
}

QCoro::Task<bool> CastService::openInBrowser(QString username)
{
    co_return ZvLinks::openExternal(AppConfig::liveUrl(username));
}

QString CastService::shareText(const QString &channelName, const QString &username)
{
    return channelName.trimmed() + QStringLiteral(" — Live on Zelvane\n") + AppConfig::liveUrl(username);
}

QCoro::Task<> CastService::shareLive(QString channelName, QString username)
{
    ShareSheet::current()->share(shareText(channelName, username), channelName.trimmed());
    co_return;
}

bool CastService::copyStreamUrl(const QString &streamUrl)
{
    // The same trimmed text is checked and copied, so blanks around the address neither fail the
    // check nor reach the clipboard.
    const QString address = streamUrl.trimmed();
    // The address the player plays is always a web address; anything else is not ours to copy.
    if (!WebAddress::isWebAddress(address))
        return false;
    Clipboard::current()->setText(address);
    return true;
}
