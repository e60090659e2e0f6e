#pragma once

#include <QString>
#include <QUrl>
#include <optional>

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
    // result is followed is still isWebAddress's to say (typedLink is the whole rule for such links).
    static QString withScheme(const QString &text);

    // A link a person typed (a donation or social link), as the browser gets it, or none when it is no
    // link. One with a scheme (in any letter case) is a link only when the scheme is http or https and
    // a host follows; one without ("example.com/x", "example.com:8443") gets "https://" and must then
    // read as a web address with a host. "mailto:", "file:", "javascript:", "zelvane:", any other
    // scheme, blanks inside and a blank text are no link.
    static std::optional<QUrl> typedLink(const QString &text);
};
