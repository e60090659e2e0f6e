// Reads the X screen's pixels after a click, as a viewer's eyes would: moves the pointer to a place,
// clicks there with xdotool and grabs the region of the video's picture from the root window over and
// over until it shows the dev service's test pattern (its six colour bars) and then a different
// picture of it (the first moving picture). The clock starts when xdotool has sent the click; each
// time is that of the grab that first saw it. With ZELVANE_SCREEN_TRACE set it prints every grab
// ("screen: at <ms> ms <bars> bars [in place]"), to lay beside the program's own trace.
// usage: bench_screen_read <x> <y> <picture x> <picture y> <picture width> <picture height> [seconds]
// prints: screen: first picture after <ms> ms / screen: first moving picture after <ms> ms /
//         screen: <n> grabs, one every <ms> ms
// The start of a program (bench/screen_start.sh): starts it and reads the region until it shows the
// colour (most of it within a few steps of #rrggbb) or, with "bright", a drawing in light tones
// (2% of it), then ends the program.
// usage: bench_screen_read --start <#rrggbb|bright> <x> <y> <width> <height> <program> [arguments...]
// prints: screen: first frame after <ms> ms
#include <QColor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QThread>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// The bars of the test pattern (ffmpeg's testsrc2), left to right.
constexpr QRgb bars[6] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(255, 255, 0),
                          qRgb(0, 0, 255), qRgb(255, 0, 255), qRgb(0, 255, 255)};

bool near(QRgb a, QRgb b, int tolerance)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
        && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// A pixel of the bar's colour, also where a scrim darkens the picture: its full channels bright, its
// empty ones dark beside them.
bool ofBar(QRgb pixel, QRgb bar)
{
    const int top = std::max({qRed(pixel), qGreen(pixel), qBlue(pixel)});
    if (top < 60)
        return false;
    const int channels[3] = {qRed(pixel), qGreen(pixel), qBlue(pixel)};
    const int wanted[3] = {qRed(bar), qGreen(bar), qBlue(bar)};
    for (int c = 0; c < 3; ++c)
        if (wanted[c] ? channels[c] * 10 < top * 7 : channels[c] * 10 > top * 4)
            return false;
    return true;
}

// How many of the test pattern's bars hold their colour down most of their middle column.
int barsShown(const QImage &image)
{
    int shown = 0;
    for (int bar = 0; bar < 6; ++bar) {
        const int x = (2 * bar + 1) * image.width() / 12;
        int matching = 0;
        int samples = 0;
        for (int y = image.height() / 20; y < image.height() * 19 / 20; y += std::max(1, image.height() / 40)) {
            ++samples;
            matching += ofBar(image.pixel(x, y), bars[bar]) ? 1 : 0;
        }
        if (matching * 2 >= samples)
            ++shown;
    }
    return shown;
}

// The bars' borders where the picture has them: a picture still moving into its place (a page
// sliding in) has them elsewhere.
bool inPlace(const QImage &image)
{
    int borders = 0;
    for (int border = 1; border < 6; ++border) {
        const int x = border * image.width() / 6;
        const int left = std::max(0, x - 4), right = std::min(image.width() - 1, x + 4);
        for (const int y : {image.height() * 3 / 10, image.height() * 7 / 10}) {
            if (ofBar(image.pixel(left, y), bars[border - 1]) && ofBar(image.pixel(right, y), bars[border])) {
                ++borders;
                break;
            }
        }
    }
    return borders >= 4;
}

// The test pattern in full, in its place.
bool showsPattern(const QImage &image)
{
    return barsShown(image) == 6 && inPlace(image);
}

std::vector<QRgb> sample(const QImage &image)
{
    std::vector<QRgb> out;
    for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4)
            out.push_back(image.pixel(x, y));
    return out;
}

// Another picture: enough of the samples changed clearly (the pattern's noise squares change in every
// frame, some 5% of the picture).
bool differs(const std::vector<QRgb> &a, const std::vector<QRgb> &b)
{
    size_t changed = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (!near(a[i], b[i], 48))
            ++changed;
    return changed * 200 > a.size();
}

// A region showing the colour, or some light drawing when the colour is invalid.
bool showsStart(const QImage &image, const QColor &colour)
{
    int matching = 0;
    int samples = 0;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2) {
            const QRgb pixel = image.pixel(x, y);
            ++samples;
            if (colour.isValid() ? near(pixel, colour.rgb(), 6) : std::max({qRed(pixel), qGreen(pixel), qBlue(pixel)}) > 200)
                ++matching;
        }
    return colour.isValid() ? matching * 10 >= samples * 9 : matching * 50 >= samples;
}

int readStart(int argc, char *argv[])
{
    if (argc < 8)
        return 2;
    const QColor colour = QString::fromLatin1(argv[2]) == QLatin1String("bright") ? QColor() : QColor(QString::fromLatin1(argv[2]));
    const QRect region(std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]), std::atoi(argv[6]));
    QStringList arguments;
    for (int i = 8; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return 2;
    QProcess program;
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    QElapsedTimer clock;
    clock.start();
    program.start(QString::fromLocal8Bit(argv[7]), arguments);
    int code = 1;
    while (clock.elapsed() < 30000) {
        const qint64 at = clock.elapsed();
        const QImage image = screen->grabWindow(0, region.x(), region.y(), region.width(), region.height()).toImage()
                                 .convertToFormat(QImage::Format_RGB32);
        if (showsStart(image, colour)) {
            std::fprintf(stderr, "screen: first frame after %lld ms\n", static_cast<long long>(at));
            code = 0;
            break;
        }
        QThread::msleep(1);
    }
    if (code)
        std::fprintf(stderr, "screen: no first frame in 30 s\n");
    // Its own lines up to here are what the bench reads: a moment for them, then it ends.
    program.waitForFinished(300);
    program.terminate();
    if (!program.waitForFinished(3000))
        program.kill();
    program.waitForFinished(3000);
    return code;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    if (argc > 1 && QByteArray(argv[1]) == "--start")
        return readStart(argc, argv);
    if (argc < 7) {
        std::fprintf(stderr, "usage: %s <x> <y> <picture x> <picture y> <picture width> <picture height> [seconds]\n",
                     argv[0]);
        return 2;
    }
    const QString x = QString::fromLatin1(argv[1]);
    const QString y = QString::fromLatin1(argv[2]);
    const int px = std::atoi(argv[3]), py = std::atoi(argv[4]), pw = std::atoi(argv[5]), ph = std::atoi(argv[6]);
    const int seconds = argc > 7 ? std::atoi(argv[7]) : 20;
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen || pw <= 0 || ph <= 0)
        return 2;
    auto grab = [&] { return screen->grabWindow(0, px, py, pw, ph).toImage().convertToFormat(QImage::Format_RGB32); };

    if (QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--sync"), x, y}) != 0) {
        std::fprintf(stderr, "screen: xdotool did not move the pointer\n");
        return 1;
    }
    // The picture there before the click, for the record: a test pattern already showing is no start.
    if (showsPattern(grab())) {
        std::fprintf(stderr, "screen: the picture shows before the click\n");
        return 1;
    }
    if (QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("click"), QStringLiteral("1")}) != 0) {
        std::fprintf(stderr, "screen: xdotool did not click\n");
        return 1;
    }
    QElapsedTimer clock;
    clock.start();
    std::vector<QRgb> first;
    qint64 firstAt = -1;
    int grabs = 0;
    const bool trace = qEnvironmentVariableIsSet("ZELVANE_SCREEN_TRACE");
    while (clock.elapsed() < seconds * 1000) {
        const qint64 at = clock.elapsed();
        const QImage image = grab();
        ++grabs;
        if (trace)
            std::fprintf(stderr, "screen: at %lld ms %d bars%s\n", static_cast<long long>(at), barsShown(image),
                         inPlace(image) ? " in place" : "");
        if (showsPattern(image)) {
            if (firstAt < 0) {
                firstAt = at;
                first = sample(image);
                std::fprintf(stderr, "screen: first picture after %lld ms\n", static_cast<long long>(at));
            } else if (differs(first, sample(image))) {
                std::fprintf(stderr, "screen: first moving picture after %lld ms\n", static_cast<long long>(at));
                std::fprintf(stderr, "screen: %d grabs, one every %.1f ms\n", grabs, double(at) / grabs);
                return 0;
            }
        }
        QThread::msleep(1);
    }
    std::fprintf(stderr, "screen: no %spicture in %d s\n", firstAt < 0 ? "" : "moving ", seconds);
    return 1;
}
