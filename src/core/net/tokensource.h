#pragma once

#include <QCoroTask>
#include <QString>

// Where a write gets the service's anti-forgery token. The sign-in service owns the token and hands
// out one of these (AuthService::tokenSource); the write helper and the tests see only this.
class TokenSource
{
public:
    virtual ~TokenSource() = default;
    // The token held, unless `forceRefresh`: then a new one from the service.
    virtual QCoro::Task<QString> bootstrapCsrf(bool forceRefresh) = 0;
    // A new token read from the site's own pages.
    virtual QCoro::Task<QString> refreshCsrfFromSite() = 0;
};
