/*
 * Turns a failure into the sentence a form shows, trying the cases in order: no failure gives an
 * empty string, then offline, then the known API refusals, then the general network wording.
 */
#include "signinfailuretext.h"

#include "core/text/s.h"
#include "design/views/zvfriendlynetworkerror.h"

namespace {

// The refusals of the sign-in service and its client that the app words itself.
struct KnownRefusal
{
    QStringView message;
    S::Text text;
};
constexpr KnownRefusal knownRefusals[] = {
    {u"Invalid username or password", S::Text::wrongCredentials},
    {u"Login failed", S::Text::wrongCredentials},
};

} // namespace

QString signInFailureText(const ZvError &failure, bool persian)
{
    if (failure.isNull())
        return {};
    if (failure.offline())
        return S::text(S::Text::noInternet, persian);
    if (failure.kind() == ZvError::Kind::Api) {
        for (const KnownRefusal &known : knownRefusals) {
            // Only outer spaces are forgiven: " Login failed " matches, "login failed" does not
            // and falls through.
            if (failure.message().trimmed() == known.message)
                return S::text(known.text, persian);
        }
    }
    return zvFriendlyNetworkError(failure, persian);
}
