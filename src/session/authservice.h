#pragma once

#include "core/values/zvuser.h"

#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>

class ApiClient;
class TokenSource;

// The account side of the service: the anti-forgery token every changing request carries, sign-in
// (mobile API or the older auth endpoint), sign-out, the current user, the external sign-in claim,
// registration with an SMS code and password reset by SMS.
//
// Each instance caches its own token. Requests may outlive the instance: the token lives in a small
// shared record that the running calls keep, so a service dropped mid-request is never touched.
// Failures are raised as ApiException (the service's `error` text or a default message) or, for
// transport failures and statuses of 500 and more, as NetworkError.
class AuthService
{
public:
    explicit AuthService(ApiClient &client);
    AuthService(const AuthService &) = delete;
    AuthService &operator=(const AuthService &) = delete;
    ~AuthService();

    ApiClient &client() const;
    std::optional<QString> csrfToken() const;
    // This service's token as the write helper takes it; it lives on with the writes that hold it,
    // whether or not the service does.
    std::shared_ptr<TokenSource> tokenSource() const;

    // The cached token unless forced or empty; else the mobile bootstrap, else the site pages.
    QCoro::Task<QString> bootstrapCsrf(bool forceRefresh = false);
    // Scrapes the token from the site's pages; raises "Could not obtain security token".
    QCoro::Task<QString> refreshCsrfFromSite();

    QCoro::Task<ZvUser> login(QString username, QString password);
    // Forgets the token and the bearer token in every case, then raises when no token could be had
    // or the older endpoint failed.
    QCoro::Task<> logout();
    // The signed-in user completed from the public profile, or none.
    QCoro::Task<std::optional<ZvUser>> me();
    QCoro::Task<ZvUser> claimGoogleOAuth(QString token);

    QCoro::Task<> registerSendOtp(QString username, QString phone, QString password, QString email);
    QCoro::Task<ZvUser> registerComplete(QString phone, QString code);
    QCoro::Task<> passwordResetSmsRequest(QString phone);
    // The reset token.
    QCoro::Task<QString> passwordResetSmsVerify(QString phone, QString code);
    QCoro::Task<> passwordResetWithToken(QString token, QString password);

    // The first token found in a page's text, by the order of the known forms, or none.
    static std::optional<QString> extractCsrf(const QString &page);

    struct Shared;

private:
    std::shared_ptr<Shared> m_shared;
};
