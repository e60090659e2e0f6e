/*
 * Builds the text a clip is shared with, puts text on the system clipboard and looks up a
 * channel's page address.
 */
#include "clipshare.h"

#include "core/config/appconfig.h"

#include <QClipboard>
#include <QGuiApplication>

QString ClipShare::shareText(const ClipItem &clip)
{
    return clip.title() + QLatin1Char('\n') + clip.shareUrl();
}

void ClipShare::copy(const QString &text)
{
    // Without a clipboard the call does nothing.
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}

QString ClipShare::channelAddress(const QString &username)
{
    return AppConfig::channelUrl(username);
}
