/*
 * Each accessor forwards to its class's static instance(), so objects of this type hold no state.
 */
#include "processappcontext.h"

#include "core/net/apiclient.h"
#include "core/storage/preferences.h"
#include "core/text/s.h"

ApiClient &ProcessAppContext::client()
{
    return ApiClient::instance();
}

Preferences &ProcessAppContext::preferences()
{
    return Preferences::instance();
}

S &ProcessAppContext::texts()
{
    return *S::instance();
}
