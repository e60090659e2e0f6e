/*
 * Checks what a caller of the cast and network channels gets back before HostChannels::install,
 * after it, and once the window passed to it is gone. Calls go through the process-wide
 * ChannelMessenger, and outcomeOf turns the reply or the exception into a short text to compare.
 * Because the messenger outlives each test, init() empties both handlers before every test and
 * every data row.
 */
#include "host/hostchannels.h"

#include "core/channels/methodchannel.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QTest>

#include "support/testenv.h"

namespace {
// "false", "not implemented" or "missing handler": what a caller of the channel ends up with.
QString outcomeOf(const QString &channel, const QString &method)
{
    try {
        const QVariant value = runSync(ChannelMessenger::instance().invoke(channel, MethodCall{method, {}}));
        // Looks at the exact type, so a number 0 comes out as "value 0" and cannot pass for
        // "false".
        if (value.typeId() == QMetaType::Bool)
            return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        return QStringLiteral("value ") + value.toString();
    } catch (const ChannelException &e) {
        switch (e.kind()) {
        case ChannelException::Kind::NotImplemented:
            return QStringLiteral("not implemented");
        case ChannelException::Kind::MissingHandler:
            return QStringLiteral("missing handler");
        case ChannelException::Kind::PlatformError:
            return QStringLiteral("error ") + e.code();
        }
    }
    // Reached only for a kind outside the cases above; the empty text equals no expected outcome,
    // so the test fails.
    return {};
}
} // namespace

class TestHostChannels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The messenger is the process's one instance: every test starts with no host handlers.
    void init()
    {
        ChannelMessenger::instance().setHandler(HostChannels::cast, {});
        ChannelMessenger::instance().setHandler(HostChannels::network, {});
    }

    void answers_data()
    {
        QTest::addColumn<bool>("installed");
        QTest::addColumn<QString>("channel");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("expected");
        const QString cast = HostChannels::cast;
        const QString network = HostChannels::network;
        QTest::newRow("AirPlay support") << true << cast << "supportsAirPlay"
                                         << "false";
        QTest::newRow("AirPlay picker") << true << cast << "showAirPlayPicker"
                                        << "false";
        QTest::newRow("other cast method") << true << cast << "startCasting"
                                           << "not implemented";
        // Method names must match in case as well.
        QTest::newRow("cast method in other case") << true << cast << "SupportsAirPlay"
                                                   << "not implemented";
        QTest::newRow("cellular") << true << network << "isCellular"
                                  << "false";
        QTest::newRow("other network method") << true << network << "isMetered"
                                              << "not implemented";
        // Each channel answers only for its own methods, even with both handlers installed.
        QTest::newRow("cast method on the network channel") << true << network << "supportsAirPlay"
                                                            << "not implemented";
        // With nothing installed, a method that is otherwise known must give "missing handler",
        // not "not implemented".
        QTest::newRow("cast before install") << false << cast << "supportsAirPlay"
                                             << "missing handler";
        QTest::newRow("network before install") << false << network << "isCellular"
                                                << "missing handler";
    }

    void answers()
    {
        QFETCH(bool, installed);
        QFETCH(QString, channel);
        QFETCH(QString, method);
        QFETCH(QString, expected);
        // Declared outside the if so that it outlives the call below; the handlers left behind are
        // emptied by the next init().
        QQuickWindow appView;
        if (installed)
            HostChannels::install(ChannelMessenger::instance(), &appView);
        QCOMPARE(outcomeOf(channel, method), expected);
    }

    // The cast handler keeps only a weak hold on the view: a call after the window has gone still
    // gets its answer rather than touching a dead window.
    void answersAfterTheViewIsGone()
    {
        // On the heap, so that it can be destroyed while the handlers stay registered.
        auto *appView = new QQuickWindow;
        HostChannels::install(ChannelMessenger::instance(), appView);
        delete appView;
        QCOMPARE(outcomeOf(HostChannels::cast, QStringLiteral("showAirPlayPicker")), QStringLiteral("false"));
        QCOMPARE(outcomeOf(HostChannels::network, QStringLiteral("isCellular")), QStringLiteral("false"));
    }
};

// QQuickWindow needs a GUI application, which the guiless main would not create.
QTEST_MAIN(TestHostChannels)
#include "tst_hostchannels.moc"
