#pragma once

#include <QString>
#include <optional>

// The installed program's version name and build number, constants of the build.
struct PackageInfo
{
    // The project's (CMakeLists.txt), set by the configure.
    static const int buildNumber;

    QString versionName;
    QString buildNumberText;

    static PackageInfo current();
    // Tests stand in another installed build; none goes back to the real one.
    static void overrideForTesting(std::optional<PackageInfo> info);
};
