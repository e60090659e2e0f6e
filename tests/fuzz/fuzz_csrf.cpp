// The anti-forgery token in a page the site serves.
#include "fuzzsupport.h"
#include "session/authservice.h"

ZV_FUZZ_TARGET
{
    const QString page = QString::fromUtf8(Fuzz::bytes(data, size));
    const std::optional<QString> token = AuthService::extractCsrf(page);
    // A token is never empty and never reaches past the page.
    if (token && (token->isEmpty() || token->size() > page.size()))
        __builtin_trap();
    return 0;
}
