/*
 * Starts the compiled zelvane program as a child process and checks its exit code and printed text
 * for help, version and faulty command lines. Every test goes through run(), which builds a
 * throwaway home and a cleaned environment, waits for the program and hands back what it left
 * behind. The data-driven tests take their rows from the _data slot of the same name, which Qt
 * Test calls first. One more test holds the manual page against the help output. ZV_PROGRAM and
 * ZV_MANUAL_PAGE must expand to string literals.
 */
#include "appversion.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

// The built program's command line, run as a user would run it. No display is given: everything
// here must be answered before a window or the web engine would start (the xcb platform without a
// display would abort the program).
class TestCommandLine : public QObject
{
    Q_OBJECT

    struct Run
    {
        // Stays -1 when the program did not finish in time, could not start or crashed; the tests
        // expect 0 or 2, so such a run fails them.
        int exitCode = -1;
        QString out;
        QString err;
    };

    Run run(const QStringList &arguments, const QMap<QString, QString> &extraEnv = {})
    {
        // A new directory for each run, deleted with its contents on return, so no run sees files
        // of an earlier one.
        QTemporaryDir home;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // A value inherited from the session running the tests would change the results, so these
        // go before a test's own variables are added.
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "ZELVANE_SITE_URL", "ZELVANE_CHAT_URL",
                                 "ZELVANE_SUPPORT_PHONE", "ZELVANE_EXIT_AFTER_FIRST_FRAME"})
            env.remove(QString::fromLatin1(name));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/data"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home.path() + QStringLiteral("/cache"));
        // Comes last so that a test's value wins: badCommandLines sets ZELVANE_SITE_URL here,
        // after the removal above.
        for (auto it = extraEnv.begin(); it != extraEnv.end(); ++it)
            env.insert(it.key(), it.value());

        QProcess process;
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(ZV_PROGRAM), arguments);
        Run result;
        // False after 30 seconds, and also when the program could not be started; the result then
        // keeps its -1 and empty texts.
        if (!process.waitForFinished(30000)) {
            process.kill();
            // Reaps the killed child before the QProcess goes out of scope, which would otherwise
            // warn that it is still running.
            process.waitForFinished();
            return result;
        }
        // The exit code means nothing after a crash, so a crash is reported as -1.
        result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        result.out = QString::fromLocal8Bit(process.readAllStandardOutput());
        result.err = QString::fromLocal8Bit(process.readAllStandardError());
        // Answering the command line leaves no trace in the home directory.
        const QStringList left = QDir(home.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        // QVERIFY expands to a bare return and cannot stand in a function with a result, so
        // leftovers travel in err. helpAndVersion wants err empty, and badCommandLines looks for
        // the opening words of this marker, so keep the two texts alike.
        if (!left.isEmpty())
            result.err += QStringLiteral("\n[left in home: %1]").arg(left.join(QLatin1Char(' ')));
        return result;
    }

private Q_SLOTS:
    void helpAndVersion_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("printed");
        const QStringList help{"Usage: zelvane [options]", "--help", "--version", "--site-url <URL>",
                               "--chat-url <URL>", "--support-phone <N>", "Exit status"};
        QTest::newRow("--help") << QStringList{"--help"} << help;
        QTest::newRow("-h") << QStringList{"-h"} << help;
        QTest::newRow("--help wins over other options") << QStringList{"--site-url", "https://zv.example", "--help"} << help;
        // The newline is part of the expected text: if ZELVANE_VERSION were 1.2, an output of
        // 1.2.3 would not match.
        QTest::newRow("--version") << QStringList{"--version"} << QStringList{"zelvane " ZELVANE_VERSION "\n"};
        QTest::newRow("-v") << QStringList{"-v"} << QStringList{"zelvane " ZELVANE_VERSION "\n"};
    }

    void helpAndVersion()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, printed);
        const Run result = run(arguments);
        // Compared before the exit code, so a failure shows what the program complained about and
        // not just a number.
        QCOMPARE(result.err, QString());
        QCOMPARE(result.exitCode, 0);
        for (const QString &text : printed)
            QVERIFY2(result.out.contains(text), qPrintable(text + QStringLiteral(" missing from:\n") + result.out));
    }

    // The manual page gives the same options and environment variables as --help, and no others.
    void manualPageMatchesHelp()
    {
        const Run help = run({QStringLiteral("--help")});
        QCOMPARE(help.exitCode, 0);
        QFile file(QStringLiteral(ZV_MANUAL_PAGE));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // roff writes a minus as "\-".
        const QString page = QString::fromUtf8(file.readAll()).replace(QStringLiteral("\\-"), QStringLiteral("-"));
        // Gathers the first capture of each match in a set, so neither order nor repeated mentions
        // matter.
        const auto names = [](const QString &text, const QRegularExpression &pattern) {
            QSet<QString> found;
            for (const QRegularExpressionMatch &match : pattern.globalMatch(text))
                found.insert(match.captured(1));
            return found;
        };
        // Takes long options only, at the start of the text or after a blank or a parenthesis:
        // "-h, --help" gives --help, and "--site-url <URL>" gives --site-url.
        const QRegularExpression option(QStringLiteral("(?:^|[\\s(])(--[a-z][a-z-]*)"));
        const QRegularExpression variable(QStringLiteral("\\b(ZELVANE_[A-Z_]+)"));
        const QSet<QString> helpOptions = names(help.out, option);
        // Guards the comparison below, since two empty sets would be equal if the pattern stopped
        // matching.
        QVERIFY(helpOptions.contains(QStringLiteral("--site-url")));
        QCOMPARE(names(page, option), helpOptions);
        // A mention in running text is not enough: the name must follow roff's bold macro, as in
        // ".B ZELVANE_SITE_URL".
        for (const QString &name : names(help.out, variable))
            QVERIFY2(page.contains(QStringLiteral(".B ") + name), qPrintable(name + QStringLiteral(" is not in the manual page")));
    }

    void badCommandLines_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("envSite");
        QTest::addColumn<QString>("message");
        // True where the usage text is expected along with the message: for errors in the form of
        // the command line, not for a rejected address.
        QTest::addColumn<bool>("usage");

        QTest::newRow("unknown option") << QStringList{"--bogus"} << QString() << "zelvane: Unknown option 'bogus'." << true;
        QTest::newRow("missing value") << QStringList{"--site-url"} << QString()
                                       << "zelvane: Missing value after '--site-url'." << true;
        QTest::newRow("stray argument") << QStringList{"stray"} << QString() << "zelvane: unexpected argument 'stray'."
                                        << true;
        QTest::newRow("site address of another scheme")
            << QStringList{"--site-url", "ftp://x"} << QString()
            << "zelvane: --site-url: not an http or https address with a host: ftp://x" << false;
        // The scheme is accepted here but the host is empty, the other half of the address check;
        // the value is also joined with "=" instead of being its own argument.
        QTest::newRow("chat address without a host")
            << QStringList{"--chat-url=https://"} << QString()
            << "zelvane: --chat-url: not an http or https address with a host: https://" << false;
        // With no arguments at all, the message has to name the variable the address came from.
        QTest::newRow("bad address from the environment")
            << QStringList() << "file:///etc/passwd"
            << "zelvane: ZELVANE_SITE_URL: not an http or https address with a host: file:///etc/passwd" << false;
    }

    void badCommandLines()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, envSite);
        QFETCH(QString, message);
        QFETCH(bool, usage);
        QMap<QString, QString> env;
        // An empty column leaves the variable unset, which is not the same as setting it to an
        // empty text.
        if (!envSite.isEmpty())
            env.insert(QStringLiteral("ZELVANE_SITE_URL"), envSite);
        const Run result = run(arguments, env);
        QCOMPARE(result.exitCode, 2);
        QCOMPARE(result.out, QString());
        // The added newline makes the message the whole first line, so extra words after it fail
        // the row.
        QVERIFY2(result.err.startsWith(message + QLatin1Char('\n')), qPrintable(result.err));
        QCOMPARE(result.err.contains(QStringLiteral("Usage: zelvane [options]")), usage);
        // Required of every row, so a rejected address still points to --help although the usage
        // text is absent.
        QVERIFY(result.err.contains(QStringLiteral("--help")));
        QVERIFY(!result.err.contains(QStringLiteral("[left in home")));
    }
};

// Needs no GUI application: only the child process is told to use xcb.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
