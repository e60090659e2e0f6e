/*
 * Turns the raw arguments and the environment into a CommandLine that says whether to run, what to
 * print and which link to open. handle() goes in stages, each able to end the run: parsing, help,
 * version, the positional links, then the settings. AppConfig::configure is called only in the
 * last one, so a run that ends earlier applies no settings. handle() and helpText() both fill
 * their parser through describe(), which keeps the help in step with the options accepted.
 */
#include "commandline.h"

#include "core/config/appconfig.h"

#include <QCommandLineParser>
#include <QProcessEnvironment>
#include <QUrl>

namespace {
const QString programName = QStringLiteral("zelvane");

QCommandLineOption helpOption()
{
    return QCommandLineOption({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Shows this help and exits."));
}

QCommandLineOption versionOption()
{
    return QCommandLineOption({QStringLiteral("v"), QStringLiteral("version")},
                              QStringLiteral("Shows the version and exits."));
}

void describe(QCommandLineParser &parser)
{
    parser.setApplicationDescription(QStringLiteral("Zelvane, the live-streaming client."));
    parser.addOption(helpOption());
    parser.addOption(versionOption());
    parser.addOptions(AppConfig::commandLineOptions());
    parser.addPositionalArgument(QStringLiteral("link"),
                                 QStringLiteral("A zelvane: link (or a link to the site) to open; a running Zelvane "
                                                "opens it instead."),
                                 QStringLiteral("[link]"));
}

// What the desktop hands us for x-scheme-handler/zelvane, or a site link given by hand.
bool isLink(const QString &argument)
{
    // An argument without a scheme, such as a bare word, gives an empty string here and is no
    // link.
    const QString scheme = QUrl(argument).scheme().toLower();
    return scheme == QLatin1String("zelvane") || scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

QString tryHelp()
{
    return QStringLiteral("Try '%1 --help' for the options.\n").arg(programName);
}
} // namespace

QString CommandLine::helpText()
{
    QCommandLineParser parser;
    describe(parser);
    // Read before the application object exists, so Qt can't name the program itself.
    QString text = parser.helpText().replace(QStringLiteral("<executable_name>"), programName);
    text += QStringLiteral("\nOptions win over the environment. Exit status: 0, or %1 for a bad command line or "
                           "a bad address.\n")
                .arg(usageError);
    return text;
}

CommandLine CommandLine::handle(const QStringList &arguments, const QProcessEnvironment &env)
{
    CommandLine result;
    QCommandLineParser parser;
    describe(parser);

    // Appends to the errors, so warnings gathered before a fatal setting are still printed ahead
    // of it.
    auto fail = [&](const QString &message, bool withUsage) {
        result.run = false;
        result.exitCode = usageError;
        result.errors += programName + QStringLiteral(": ") + message + QLatin1Char('\n')
            + (withUsage ? QLatin1Char('\n') + helpText() : tryHelp());
        return result;
    };

    // parse() returns false on a bad option and leaves the ending to the caller; process() would
    // end the program itself.
    if (!parser.parse(arguments))
        return fail(parser.errorText(), true);
    // Tested before the version, so giving both prints the help; exitCode keeps its default 0.
    if (parser.isSet(QStringLiteral("help"))) {
        result.run = false;
        result.output = helpText();
        return result;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        result.run = false;
        result.output = programName + QLatin1Char(' ') + QLatin1String(AppConfig::version) + QLatin1Char('\n');
        return result;
    }
    // The first link is the one to open; a later one (the desktop gives one per %u) is left alone.
    for (const QString &argument : parser.positionalArguments()) {
        // Later arguments are checked too: a good link followed by a stray word still fails.
        if (!isLink(argument))
            return fail(QStringLiteral("unexpected argument '%1'.").arg(argument), true);
        if (result.link.isEmpty())
            result.link = argument;
    }

    QStringList fatal;
    for (const AppConfig::Problem &problem : AppConfig::configure(arguments, env)) {
        if (problem.fatal)
            fatal << problem.text;
        else
            result.errors += programName + QStringLiteral(": ") + problem.text + QLatin1Char('\n');
    }
    // fail() prefixes the first problem and the separator prefixes the rest, so two problems print
    // two lines, each starting with the program's name.
    if (!fatal.isEmpty())
        return fail(fatal.join(QStringLiteral("\n") + programName + QStringLiteral(": ")), false);
    return result;
}
