/*
 * Gives the build's own constants unless an override sits in the function-local static, which
 * current() checks first and overrideForTesting() sets or clears.
 */
#include "packageinfo.h"

#include "core/config/appconfig.h"

namespace {
std::optional<PackageInfo> &overridden()
{
    static std::optional<PackageInfo> info;
    return info;
}
} // namespace

PackageInfo PackageInfo::current()
{
    if (overridden())
        return *overridden();
    return {QString::fromLatin1(AppConfig::version), QString::number(buildNumber)};
}

void PackageInfo::overrideForTesting(std::optional<PackageInfo> info)
{
    overridden() = std::move(info);
}
