#pragma once

#include <QString>
#include <QUrl>
#include <optional>

// The external sign-in page's addresses: where it starts, and which navigation is the site's finish
// page carrying the one-time token (the only thing the app takes from the web pages).
namespace ExternalSignIn {

// The site's start address for `mode` ("login" or "register").
QUrl startUrl(const QUrl &site, const QString &mode);

// The token when `requested` is the finish page (".../app-oauth-done.php") on the site or one of its
// sub-domains, under the site's scheme and port, with a non-empty `token`; none for every other address.
std::optional<QString> finishToken(const QUrl &requested, const QUrl &site);

// What the page does with a navigation: the finish page is caught (never loaded) and its token
// claimed; what an embedded page may not load (EmbeddedPage::mayLoad) is refused; the rest loads.
struct Navigation
{
    enum class Step {
        Load,
        Refuse,
        Finish
    };
    Step step = Step::Refuse;
    QString token;
};
Navigation navigation(const QUrl &requested, bool mainFrame, const QUrl &site);

} // namespace ExternalSignIn
