// Time to read the live list the home screen asks for: the reply's bytes decoded as the API client
// decodes them, then every card and category built. 500 cards is well above a busy evening.
#include "core/json/jsonreader.h"
#include "discovery/livestreamspayload.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <benchmark/benchmark.h>

namespace {

// Builds a reply of made-up cards as JSON bytes, the input both benchmarks share. Each value comes
// from the card's index alone, so a given count yields the same bytes on every run and timings
// stay comparable.
QByteArray liveList(int cards)
{
    // Persian and Latin text are mixed so that decoding meets multi-byte UTF-8 as well as plain
    // ASCII.
    const QStringList titles{
        QStringLiteral("رنک‌آپ والورانت تا ایمورتال، امشب با تیم"),
        QStringLiteral("CS2 Premier grind — road to 20k rating"),
        QStringLiteral("قورمه‌سبزی جاافتاده برای شام جمعه"),
        QStringLiteral("Drawing Persian miniatures on a tablet, chill stream"),
    };
    const QStringList categories{QStringLiteral("Valorant"), QStringLiteral("Counter-Strike 2"),
                                 QStringLiteral("آشپزی"), QStringLiteral("هنر و طراحی")};
    QJsonArray list;
    // Category and slug both cycle by four and so stay paired: card 5 gets "Counter-Strike 2" and
    // "slug-1". A fifth category would break that pairing unless the slug's modulus changed too.
    for (int i = 0; i < cards; ++i) {
        const QString name = QStringLiteral("channel_%1").arg(i);
        const QString site = QStringLiteral("https://zelvane.example");
        list.append(QJsonObject{
            {"username", name},
            {"display_name", i % 2 ? QStringLiteral("کانال %1").arg(i) : QStringLiteral("Channel %1").arg(i)},
            {"title", titles[i % titles.size()]},
            {"category", categories[i % categories.size()]},
            {"category_slug", QStringLiteral("slug-%1").arg(i % 4)},
            {"viewers", 17 * i + 3},
            {"thumbnail", site + "/thumbs/" + name + ".jpg"},
            {"avatar", site + "/uploads/avatars/" + name + ".png"},
            {"category_image_url", site + "/uploads/categories/slug.png"},
            {"hls_url", site + "/hls/" + name + "/master.m3u8"},
            {"watch_url", site + "/" + name + "/live"},
            {"platform", "zelo"},
            {"platforms", QJsonObject{{"zelo", QJsonObject{{"url", site + "/" + name + "/live"}}}}},
            {"is_live", true},
            {"is_verified", i % 3 == 0},
            {"is_partner", i % 5 == 0},
            {"is_streamer", true},
            {"user_id", 1000 + i},
            {"stream_id", 50000 + i},
        });
    }
    // The division is whole: 500 cards give 125 per category, matching the list, while 10 would
    // give 2 each although the first two categories hold 3.
    QJsonArray cats;
    for (int i = 0; i < categories.size(); ++i)
        cats.append(QJsonObject{{"name", categories[i]}, {"count", cards / 4}, {"image", "https://zelvane.example/c.png"}});
    return QJsonDocument(QJsonObject{{"success", true}, {"cards", list}, {"categories", cats}}).toJson(QJsonDocument::Compact);
}

void readLiveList(benchmark::State &state)
{
    // Built before the loop, so making the reply is not timed.
    const QByteArray bytes = liveList(int(state.range(0)));
    for (auto _ : state) {
        const LiveStreamsPayload page = LiveStreamsPayload::fromJson(JsonReader::parse(bytes).toObject());
        // Using the count keeps the compiler from dropping the work as unused.
        benchmark::DoNotOptimize(page.cards().size());
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
    // kIsRate divides the total by the elapsed time: 100 iterations of 500 cards count as 50000
    // cards over that time.
    state.counters["cards/s"] = benchmark::Counter(double(state.iterations() * state.range(0)), benchmark::Counter::kIsRate);
}

// Decodes once, outside the timed loop; the gap between this time and readLiveList's is roughly
// the cost of parsing.
void buildModelsOnly(benchmark::State &state)
{
    const QJsonObject decoded = JsonReader::parse(liveList(int(state.range(0)))).toObject();
    for (auto _ : state) {
        const LiveStreamsPayload page = LiveStreamsPayload::fromJson(decoded);
        benchmark::DoNotOptimize(page.cards().size());
    }
}

} // namespace

// Arg is what state.range(0) returns; give both benchmarks the same count, or their times cannot
// be compared.
BENCHMARK(readLiveList)->Arg(500)->Unit(benchmark::kMicrosecond);
BENCHMARK(buildModelsOnly)->Arg(500)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
