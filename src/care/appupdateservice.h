#pragma once

#include "care/appreleaseinfo.h"
#include "platform/packageinfo/packageinfo.h"

#include <QCoroTask>
#include <memory>
#include <optional>

class ApiClient;
class TokenSource;

// The latest published release against the installed build, and which release broadcast the user
// was told about. Made per use.
class AppUpdateService
{
public:
    explicit AppUpdateService(ApiClient &client);

    // The installed version name and build number.
    void loadLocal();
    const std::optional<PackageInfo> &localInfo() const { return m_local; }
    // The installed build number as a number (0 when missing or not a number).
    int localBuild() const;
    static int buildOf(const QString &buildNumberText);

    // The latest release, or none when the service has none to give; transport failures and a
    // release of the wrong shape raise.
    QCoro::Task<std::optional<AppReleaseInfo>> fetchLatest();
    const std::optional<AppReleaseInfo> &release() const { return m_release; }
    void setReleaseForTesting(std::optional<AppReleaseInfo> release) { m_release = std::move(release); }

    bool hasUpdate() const;
    // An update whose broadcast the user has not been told about yet.
    bool shouldNotify() const;
    void markNotified();

    // Publishes a release (administrators only; the service decides), with a token from `tokens`.
    // Raises ApiException with the service's error, or "Publish failed".
    struct Publication
    {
        bool force = false;
        QString message;
        QString title;
        QString url;
        QString version;
        int versionCode = 1;
    };
    QCoro::Task<std::optional<AppReleaseInfo>> publishAsAdmin(Publication publication, std::shared_ptr<TokenSource> tokens);

private:
    ApiClient &m_client;
    std::optional<AppReleaseInfo> m_release;
    std::optional<PackageInfo> m_local;
};
