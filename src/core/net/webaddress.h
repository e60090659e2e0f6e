#pragma once

#include <QString>
#include <QUrl>

// The one rule for outside addresses: only http and https (in any letter case) with a host go to the
// browser, the player, the image loader or a request. Everything else (relative names, other
// schemes, "javascript:") is not an address we follow.
class WebAddress
{
public:
    static bool isWebAddress(const QString &address);
    static bool isWebAddress(const QUrl &url);

    // A picture or badge the service names by file: a full web address is kept as it is, anything
    // else goes under the site's "/uploads/<folder>/", each "/"-separated part percent-encoded ("?" and
    // "#" stay in the name); a name with a "." or ".." part, or an empty one, gives "". `folder` is
    // ours, never outside text.
    static QString upload(const QString &fileName, const QString &folder = {});

    // A link as people write it ("example.com/x", "www.x.ir/a"): trimmed, with "https://" in front
    // unless it starts with "http://" or "https://" (in any case); "" for a blank text. Whether the
    // result is followed is still isWebAddress's to say.
    static QString withScheme(const QString &text);
};
