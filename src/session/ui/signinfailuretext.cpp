#include "signinfailuretext.h"

#include "design/views/zvfriendlynetworkerror.h"

namespace {

// The sign-in service's own failure when no page of the site gave a token: the site was out of reach.
constexpr QStringView noToken = u"Could not obtain security token";

bool hasArabicScript(const QString &text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= 0x0600 && u <= 0x06FF) || (u >= 0xFB50 && u <= 0xFDFF) || (u >= 0xFE70 && u <= 0xFEFF))
            return true;
    }
    return false;
}

} // namespace

QString signInFailureText(const ZvError &failure, S::Text refused, bool persian)
{
    if (failure.isNull())
        return {};
    if (failure.kind() != ZvError::Kind::Api)
        return zvFriendlyNetworkError(failure, persian);
    if (failure.message() == noToken)
        return S::text(S::Text::noInternet, persian);
    // The service answers in a language of its own; a reason in another language than the app's is
    // no reason the user can read.
    if (hasArabicScript(failure.message()) != persian)
        return S::text(refused, persian);
    return zvFriendlyNetworkError(failure, persian);
}
