#pragma once

#include <QCoroTask>
#include <QString>

// Sends a live elsewhere: the AirPlay route picker through the host's `zelvane/cast` channel, the
// live page's address to the share dialog or the browser, the playlist address to the clipboard. It
// keeps nothing: tests fake the host's channel and the share and clipboard layers it goes through.
class CastService
{
public:
    static inline const QString channel = QStringLiteral("zelvane/cast");

    // The host's answer; true as well when the host can't be asked.
    static QCoro::Task<bool> supportsAirPlayPicker();
    // True when the host showed its picker; false when it did not or could not be asked.
    static QCoro::Task<bool> showAirPlayPicker();
    // True when the channel's live page went to the browser.
    static QCoro::Task<bool> openInBrowser(QString username);
    static QCoro::Task<> shareLive(QString channelName, QString username);
    // What sharing a live sends: the trimmed name, the words, a line break and the live page's address.
    static QString shareText(const QString &channelName, const QString &username);
    // The playlist address, trimmed, goes to the clipboard; false (and nothing copied) when it is not
    // a web address.
    static bool copyStreamUrl(const QString &streamUrl);

    CastService() = delete;
};
