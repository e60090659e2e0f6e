#pragma once

#include <QCoroTask>
#include <QString>

// The anti-forgery tokens a chat send needs. The session's sign-in service provides them; the chat
// sees only this, so it can be built and tested before and apart from the session.
class ChatTokens
{
public:
    virtual ~ChatTokens() = default;
    // The token for the next write: the one held unless `forceRefresh`, else a fresh one.
    virtual QCoro::Task<QString> bootstrapCsrf(bool forceRefresh) = 0;
    // A token read from the site's own pages.
    virtual QCoro::Task<QString> refreshCsrfFromSite() = 0;
};

// Any object with those two calls (the sign-in service) as a ChatTokens.
template<typename Auth>
class ChatTokensOf final : public ChatTokens
{
public:
    explicit ChatTokensOf(Auth &auth)
        : m_auth(&auth)
    {
    }
    QCoro::Task<QString> bootstrapCsrf(bool forceRefresh) override
    {
        Auth *auth = m_auth;
        co_return co_await auth->bootstrapCsrf(forceRefresh);
    }
    QCoro::Task<QString> refreshCsrfFromSite() override
    {
        Auth *auth = m_auth;
        co_return co_await auth->refreshCsrfFromSite();
    }

private:
    Auth *m_auth;
};
