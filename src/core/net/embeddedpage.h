#pragma once

#include <QString>
#include <QUrl>

// What a page in the app's own browser (the external sign-in page, a payment page) may go to: only
// the web, http and https, in any frame; inside the page, a frame may also hold what the page draws
// itself (about:blank, data:, blob:). Every other scheme (zelvane:, mailto:, any handler the desktop
// has) is refused, so a link on an outside page never reaches the desktop's opener.
namespace EmbeddedPage {

bool mayLoad(const QUrl &url, bool mainFrame);

// The place the page is on, as an address bar shows it: the host in its ASCII form (so a look-alike
// name cannot pass for the site), with its port when it is not the scheme's own, and "http://" in
// front when the page is not https. "" for anything but a web address.
QString shownPlace(const QUrl &url);

} // namespace EmbeddedPage
