// Reads the X screen's pixels after a click, as a viewer's eyes would: moves the pointer to a place,
// clicks there (an XTest press of its own) and grabs the region of the video's picture from the root
// window over and over until it shows the dev service's test pattern (its six colour bars) and then a
// different picture of it (the first moving picture). The clock starts at the press; each
// time is that of the grab that first saw it. With ZELVANE_SCREEN_TRACE set it prints every grab
// ("screen: at <ms> ms <bars> bars [in place]"), to lay beside the program's own trace.
// usage: bench_screen_read [--switch] <x> <y> <picture x> <picture y> <picture width> <picture height> [seconds]
// prints: screen: first picture after <ms> ms / screen: first moving picture after <ms> ms /
//         screen: <n> grabs, one every <ms> ms
// With --switch first (bench/screen_quality.sh: a quality picked while the picture plays) the pattern
// may show before the click: the picture must first leave its place (no bar left: the player's waiting
// view) and the times are those of the pattern coming back and then moving (read in the picture's
// middle band, at even brightness: the screen's own controls and dimming change over it), counted
// from the press (see Click); it also prints "screen: picture gone
// after <ms> ms".
// The start of a program (bench/screen_start.sh): starts it and reads the region until it shows the
// colour (most of it within a few steps of #rrggbb) or, with "bright", a drawing in light tones
// (2% of it), then ends the program.
// usage: bench_screen_read --start <#rrggbb|bright> <x> <y> <width> <height> <program> [arguments...]
// prints: screen: first frame after <ms> ms
// A tab's first visit (bench/clips_tab.sh): clicks there and reads the tab's mark until it shows in
// the selected blue and the page's region until it shows a spinner (a little light on black).
// usage: bench_screen_read --tab <x> <y> <tab x> <tab y> <tab w> <tab h> <page x> <page y> <page w> <page h> [seconds]
// prints: screen: tab selected after <ms> ms / screen: spinner after <ms> ms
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
#include <memory>
#include <vector>

// After Qt's headers: Xlib defines macros (Bool, None, Status) that Qt's would trip over.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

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

// The samples of the picture's middle band: a switch's screen shows its controls again over the new
// picture (a row of buttons along its top and its bottom, fading in), which is no motion of the video.
std::vector<QRgb> sampleMiddle(const QImage &image)
{
    std::vector<QRgb> out;
    for (int y = image.height() * 15 / 100; y < image.height() * 85 / 100; y += 4)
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

// The same as differs, but for a change of the whole picture's brightness, which a switch's screen
// makes while the quality sheet's dimming fades out over the new picture: each side is taken at the
// same mean brightness first.
bool differsUnshaded(const std::vector<QRgb> &a, const std::vector<QRgb> &b)
{
    auto mean = [](const std::vector<QRgb> &samples) {
        double sum = 0;
        for (const QRgb pixel : samples)
            sum += qRed(pixel) + qGreen(pixel) + qBlue(pixel);
        return samples.empty() ? 1.0 : std::max(1.0, sum / (3.0 * double(samples.size())));
    };
    const double scale = mean(a) / mean(b);
    auto scaled = [scale](QRgb pixel) {
        auto channel = [scale](int value) { return std::clamp(int(value * scale + 0.5), 0, 255); };
        return qRgb(channel(qRed(pixel)), channel(qGreen(pixel)), channel(qBlue(pixel)));
    };
    size_t changed = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (!near(a[i], scaled(b[i]), 48))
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

// Presses and releases the first button where the pointer is, through the X server's XTest extension,
// from this process: the clock started just before holds the press itself, not a helper program's
// start and exit (xdotool's return came some 100 ms after its press on a busy machine).
struct Click
{
    Display *display = XOpenDisplay(nullptr);
    bool sent = false;
    Click()
    {
        if (!display)
            return;
        sent = XTestFakeButtonEvent(display, 1, True, CurrentTime) && XTestFakeButtonEvent(display, 1, False, CurrentTime);
        XFlush(display);
    }
    ~Click()
    {
        if (display)
            XCloseDisplay(display);
    }
    bool clicked() const { return sent; }
};

// The clips tab's waiting view: a light drawing (the spinner's ring of dots) on a black page.
bool showsSpinner(const QImage &image)
{
    int dark = 0, light = 0, samples = 0;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2) {
            const QRgb pixel = image.pixel(x, y);
            const int top = std::max({qRed(pixel), qGreen(pixel), qBlue(pixel)});
            ++samples;
            dark += top < 30 ? 1 : 0;
            light += top > 170 ? 1 : 0;
        }
    return dark * 10 >= samples * 7 && light * 200 >= samples;
}

// A tab's mark in the selected tab's blue.
bool showsTabLit(const QImage &image)
{
    int lit = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            lit += near(image.pixel(x, y), qRgb(0x1E, 0x56, 0xF5), 40) ? 1 : 0;
    return lit >= 12;
}

// A tab's first visit (bench/clips_tab.sh): clicks the tab and grabs the screen until the tab shows
// selected and its page's region shows the spinner. With ZELVANE_SCREEN_SHOTS=<folder> the whole
// screen is kept there about once each 100 ms (and just after each finding), named by its time.
int readTab(int argc, char *argv[])
{
    if (argc < 12)
        return 2;
    const QString x = QString::fromLatin1(argv[2]);
    const QString y = QString::fromLatin1(argv[3]);
    const QRect tab(std::atoi(argv[4]), std::atoi(argv[5]), std::atoi(argv[6]), std::atoi(argv[7]));
    const QRect page(std::atoi(argv[8]), std::atoi(argv[9]), std::atoi(argv[10]), std::atoi(argv[11]));
    const int seconds = argc > 12 ? std::atoi(argv[12]) : 5;
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return 2;
    const QString shots = qEnvironmentVariable("ZELVANE_SCREEN_SHOTS");
    if (QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--sync"), x, y}) != 0)
        return 1;
    auto whole = [&] { return screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32); };
    if (showsTabLit(whole().copy(tab))) {
        std::fprintf(stderr, "screen: the tab shows selected before the click\n");
        return 1;
    }
    QElapsedTimer clock;
    clock.start();
    Click click;
    qint64 litAt = -1, spinnerAt = -1, savedAt = -1000;
    QList<std::pair<qint64, QImage>> kept;
    auto part = [&](const QRect &r) {
        return screen->grabWindow(0, r.x(), r.y(), r.width(), r.height()).toImage().convertToFormat(QImage::Format_RGB32);
    };
    while (clock.elapsed() < seconds * 1000) {
        const qint64 at = clock.elapsed();
        // The two regions alone, grabbed quickly; the whole screen only for the record.
        const bool keep = !shots.isEmpty() && at - savedAt >= 100;
        const QImage image = keep ? whole() : QImage();
        const QImage tabImage = keep ? image.copy(tab) : part(tab);
        const QImage pageImage = keep ? image.copy(page) : part(page);
        bool news = false;
        if (litAt < 0 && showsTabLit(tabImage)) {
            litAt = at;
            news = true;
            std::fprintf(stderr, "screen: tab selected after %lld ms\n", static_cast<long long>(at));
        }
        if (spinnerAt < 0 && showsSpinner(pageImage)) {
            spinnerAt = at;
            news = true;
            std::fprintf(stderr, "screen: spinner after %lld ms\n", static_cast<long long>(at));
        }
        if (keep) {
            kept.append({at, image});
            savedAt = at;
        } else if (news && !shots.isEmpty()) {
            kept.append({at, whole()});
        }
        // A moment more of pictures after both, for the record.
        if (litAt >= 0 && spinnerAt >= 0 && at > std::max(litAt, spinnerAt) + 500)
            break;
        QThread::msleep(1);
    }
    if (!click.clicked()) {
        std::fprintf(stderr, "screen: the click could not be sent\n");
        return 1;
    }
    for (const auto &[at, image] : kept)
        image.save(QStringLiteral("%1/%2ms.png").arg(shots).arg(at, 5, 10, QLatin1Char('0')));
    if (litAt < 0)
        std::fprintf(stderr, "screen: the tab did not show selected in %d s\n", seconds);
    if (spinnerAt < 0)
        std::fprintf(stderr, "screen: no spinner in %d s\n", seconds);
    return litAt >= 0 ? 0 : 1;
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
        const QImage image = screen->grabWindow(0, region.x(), region.y(), region.width(), region.height()).toImage().convertToFormat(QImage::Format_RGB32);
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
    if (argc > 1 && QByteArray(argv[1]) == "--tab")
        return readTab(argc, argv);
    const char *program = argv[0];
    const bool switching = argc > 1 && QByteArray(argv[1]) == "--switch";
    if (switching) {
        --argc;
        ++argv;
    }
    if (argc < 7) {
        std::fprintf(stderr, "usage: %s [--switch] <x> <y> <picture x> <picture y> <picture width> <picture height> [seconds]\n",
                     program);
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
    const bool shownBefore = showsPattern(grab());
    if (switching)
        std::fprintf(stderr, "screen: the picture %s before the click\n", shownBefore ? "shows" : "does not show");
    else if (shownBefore) {
        std::fprintf(stderr, "screen: the picture shows before the click\n");
        return 1;
    }
    QElapsedTimer clock;
    // Counted from the press (see Click).
    clock.start();
    const Click click;
    if (!click.clicked()) {
        std::fprintf(stderr, "screen: the click could not be sent\n");
        return 1;
    }
    std::vector<QRgb> first, candidate;
    qint64 firstAt = -1, candidateAt = -1;
    int grabs = 0;
    const bool trace = qEnvironmentVariableIsSet("ZELVANE_SCREEN_TRACE");
    // A switch counts from the picture's return: the old one is still in place right after the click.
    bool gone = !switching;
    while (clock.elapsed() < seconds * 1000) {
        const qint64 at = clock.elapsed();
        const QImage image = grab();
        ++grabs;
        if (trace)
            std::fprintf(stderr, "screen: at %lld ms %d bars%s\n", static_cast<long long>(at), barsShown(image),
                         inPlace(image) ? " in place" : "");
        const bool pattern = showsPattern(image);
        if (!gone) {
            // Gone means no bar at all (the waiting view, or nothing): a picture still there under the
            // sheet's dimming and the controls' shade keeps some bars.
            if (barsShown(image) == 0) {
                gone = true;
                std::fprintf(stderr, "screen: picture gone after %lld ms\n", static_cast<long long>(at));
            }
        } else if (pattern) {
            if (firstAt < 0 && switching) {
                // A switch's picture counts once the next grab shows the same: a grab taken while the
                // window was being drawn holds part of the waiting view, and the whole picture
                // after it would pass for a moving one.
                std::vector<QRgb> now = sampleMiddle(image);
                if (candidateAt >= 0 && !differsUnshaded(candidate, now)) {
                    firstAt = candidateAt;
                    first = std::move(candidate);
                    std::fprintf(stderr, "screen: first picture after %lld ms\n", static_cast<long long>(firstAt));
                } else {
                    candidateAt = at;
                    candidate = std::move(now);
                }
            } else if (firstAt < 0) {
                firstAt = at;
                first = sample(image);
                std::fprintf(stderr, "screen: first picture after %lld ms\n", static_cast<long long>(at));
            } else if (switching ? differsUnshaded(first, sampleMiddle(image)) : differs(first, sample(image))) {
                std::fprintf(stderr, "screen: first moving picture after %lld ms\n", static_cast<long long>(at));
                std::fprintf(stderr, "screen: %d grabs, one every %.1f ms\n", grabs, double(at) / grabs);
                return 0;
            }
        }
        QThread::msleep(1);
    }
    if (!gone)
        std::fprintf(stderr, "screen: the picture did not leave in %d s\n", seconds);
    else
        std::fprintf(stderr, "screen: no %spicture in %d s\n", firstAt < 0 ? "" : "moving ", seconds);
    return 1;
}
