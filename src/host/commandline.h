#pragma once

#include <QString>
#include <QStringList>

class QProcessEnvironment;

// The program's command line, read before the web engine or a window starts, so that --help and
// --version are quick and need no display, and a bad setting stops the program before it runs.
struct CommandLine
{
    // Exit statuses: 0 after --help or --version, usageError for an unknown option, a missing value,
    // a stray argument or a bad address (from an option or the environment).
    static constexpr int usageError = 2;

    bool run = true; // false: the program ends here with exitCode
    int exitCode = 0;
    QString output; // for standard output
    QString errors; // for standard error (warnings too when the program runs)
    QString link; // the link to open, "" when none was given

    // Reads `arguments` (the program's name first) and applies the settings to AppConfig.
    static CommandLine handle(const QStringList &arguments, const QProcessEnvironment &env);
    static QString helpText();
};
