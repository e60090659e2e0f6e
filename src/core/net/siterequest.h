#pragma once

#include "apireply.h"

#include <QByteArray>
#include <QString>

// The headers the service expects on a request of ours: the site as `Origin`, and as `Referer` the
// site or one of its pages.
class SiteRequest
{
public:
    static QByteArray origin();
    // The site followed by `page` ("/live", "/login"); the site alone for an empty page. `page` is a
    // path of ours or already encoded.
    static QByteArray referer(const QString &page = {});
    // `Origin` and `Referer` together, in this order.
    static HttpHeaders headers(const QString &page = {});
};
