#pragma once

#include <QString>
#include <QUrl>
#include <optional>

// The external sign-in page's addresses: where it starts, and which navigation is the site's finish
// page carrying the one-time token (the only thing the app takes from the web pages).
namespace ExternalSignIn {

// The site's start address for `mode` ("login" or "register").
QUrl startUrl(const QUrl &site, const QString &mode);

// The token when `requested` is the finish page on the site (its host, or a subdomain of it) with a
// non-empty `token`; none for every other address, which the browser loads as usual.
std::optional<QString> finishToken(const QUrl &requested, const QUrl &site);

} // namespace ExternalSignIn
