// Search as you type against the dev service with 2,000 sample channels, or as many as the first
// argument says (bench/scale.sh runs it with 140 and 2,000).
//
// For each query a "user" types one key every `keyGap` ms (with the real 350 ms pause of the page),
// and the time from the last key to the results of that query on screen is measured. The bare
// reference is the same search request sent straight through the API client, in the same run.
// A second pass presses Enter after every key, so several searches overlap, and counts every time
// the page showed results that were not the answer to the text in the field at that moment.
#include "core/net/apiclient.h"
#include "discovery/streamsservice.h"
#include "discovery/ui/searchscreenmodel.h"
#include "support/devserviceprocess.h"
#include "support/testenv.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <QUrlQuery>
#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

void spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

QStringList names(const QList<ZvUser> &users)
{
    QStringList out;
    for (const ZvUser &u : users)
        out << u.username();
    return out;
}

QStringList answerFor(ApiClient &client, const QString &query, double *ms)
{
    QElapsedTimer timer;
    timer.start();
    const ApiReply reply = runSync(client.mobileGet(QStringLiteral("search"), {{QStringLiteral("q"), query}}));
    if (ms)
        *ms = timer.nsecsElapsed() / 1e6;
    QStringList out;
    for (const QJsonValue &u : reply.body.toObject().value(QLatin1String("users")).toArray())
        out << u.toObject().value(QLatin1String("username")).toString();
    return out;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

// The CPU time of the calling thread.
double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const int channels = arguments.size() > 1 ? arguments.at(1).toInt() : 2000;
    if (channels <= 0) {
        std::fprintf(stderr, "usage: bench_search_typing [channels]\n");
        return 1;
    }
    DevServiceProcess service;
    if (!service.start(QStringLiteral(ZV_DEVSERVICE), {QStringLiteral("--channels"), QString::number(channels)})) {
        std::fprintf(stderr, "the dev service did not start\n");
        return 1;
    }
    TestEnv env(service.siteUrl);
    ApiClient client;
    runSync(client.init());

    const QStringList queries{QStringLiteral("sara"), QStringLiteral("alipl"), QStringLiteral("رضا"),
                              QStringLiteral("ranked"), QStringLiteral("۲۰"), QStringLiteral("minatv"),
                              QStringLiteral("night"), QStringLiteral("آشپز")};
    const int keyGap = 90;

    QList<double> bare, shown;
    int stale = 0, wrong = 0;
    // The live lists the page loaded while it searched (beside the one each page opens with).
    int liveReloads = 0;
    bool typing = false;
    QObject::connect(client.network(), &QNetworkAccessManager::finished, [&](QNetworkReply *reply) {
        if (typing && QUrlQuery(reply->url()).queryItemValue(QStringLiteral("action")) == QLatin1String("live"))
            ++liveReloads;
    });
    for (int round = 0; round < 3; ++round) {
        for (const QString &query : queries) {
            double ms = 0;
            const QStringList expected = answerFor(client, query, &ms);
            bare << ms;

            SearchScreenModel model({zvQtTimerFactory(), &client});
            runSync(model.reloadLive());
            typing = true;
            for (int i = 1; i <= query.size(); ++i) {
                model.setText(query.left(i));
                if (i < query.size())
                    spin(keyGap);
            }
            QElapsedTimer sinceLastKey;
            sinceLastKey.start();
            while (!(model.searchPending() == false && !model.loading() && model.query() == query
                     && names(model.results()) == expected)) {
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
                if (sinceLastKey.elapsed() > 10000)
                    break;
            }
            shown << sinceLastKey.nsecsElapsed() / 1e6;
            wrong += names(model.results()) != expected;
            // A reload still on its way when the answer showed counts too.
            spin(50);
            typing = false;
        }
    }

    // Enter after every key: overlapping searches; any shown answer must be the field's.
    QHash<QString, QStringList> answers;
    for (const QString &query : queries) {
        for (int i = 1; i <= query.size(); ++i)
            answers.insert(query.left(i).trimmed(), answerFor(client, query.left(i).trimmed(), nullptr));
    }
    int shownAnswers = 0;
    for (const QString &query : queries) {
        SearchScreenModel model({zvQtTimerFactory(), &client});
        // An answer lands when loading ends; other changes (keys, the live list) show no new answer.
        bool wasLoading = false;
        QObject::connect(&model, &SearchScreenModel::changed, [&] {
            const bool landed = wasLoading && !model.loading();
            wasLoading = model.loading();
            if (!landed || !model.error().isEmpty())
                return;
            ++shownAnswers;
            if (names(model.results()) != answers.value(model.query()))
                ++stale;
        });
        for (int i = 1; i <= query.size(); ++i) {
            model.setText(query.left(i));
            model.submit();
            spin(15);
        }
        spin(600);
    }

    // One load of the live list the page matches locally: its cost, for comparison, and the CPU time
    // this (the GUI) thread spent on it, which the search's results and the frames wait behind.
    QList<double> liveList, liveGui;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer timer;
        timer.start();
        const double guiBefore = threadCpuMs();
        StreamsService service(client);
        runSync(service.fetchLive());
        liveGui << threadCpuMs() - guiBefore;
        liveList << timer.nsecsElapsed() / 1e6;
    }

    const double bareMs = median(bare), shownMs = median(shown);
    std::printf("search as you type, %d channels, key every %d ms, %lld searches\n", channels, keyGap,
                qlonglong(shown.size()));
    std::printf("  bare search request (median):          %8.2f ms\n", bareMs);
    std::printf("  last key to results shown (median):    %8.2f ms  (includes the %lld ms pause)\n", shownMs,
                qlonglong(SearchScreenModel::pause.count()));
    std::printf("  shown minus pause, as ratio to bare:   %8.2f\n", (shownMs - SearchScreenModel::pause.count()) / bareMs);
    std::printf("  one live list reload (median):         %8.2f ms\n", median(liveList));
    std::printf("  its time on the GUI thread (median):   %8.2f ms CPU\n", median(liveGui));
    std::printf("  live list reloads while searching:     %8.2f per search\n", double(liveReloads) / shown.size());
    std::printf("  final results not the query's answer:  %d\n", wrong);
    std::printf("  overlapping pass: %d answers shown, %d stale\n", shownAnswers, stale);
    return wrong == 0 && stale == 0 ? 0 : 2;
}
