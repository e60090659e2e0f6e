// The video surface: frames of each layout drawn in their colours, placed by the fill mode, on the
// window's renderer (OpenGL under Xvfb) and on the software renderer.
#include "design/video/videoframeimage.h"
#include "design/video/zvvideosurface.h"

#include <QMediaCaptureSession>
#include <QMediaPlayer>
#include <QQuickView>
#include <QSignalSpy>
#include <QSGRendererInterface>
#include <QTest>
#include <QVideoFrame>
#include <QVideoFrameFormat>
#include <QVideoSink>

namespace {

using Format = QVideoFrameFormat::PixelFormat;

// A frame of one colour: `sample` holds the bytes of one pixel for each plane (Y; U, V; or B, G, R, A).
QVideoFrame solidFrame(Format pixelFormat, QSize size, QList<uchar> sample,
                       QVideoFrameFormat::ColorSpace space = QVideoFrameFormat::ColorSpace_BT709,
                       QVideoFrameFormat::ColorRange range = QVideoFrameFormat::ColorRange_Video)
{
    QVideoFrameFormat format(size, pixelFormat);
    format.setColorSpace(space);
    format.setColorRange(range);
    QVideoFrame frame(format);
    if (!frame.map(QVideoFrame::WriteOnly))
        return {};
    const auto fill = [&](int plane, QList<uchar> pattern) {
        uchar *bits = frame.bits(plane);
        for (int i = 0; i < frame.mappedBytes(plane); ++i)
            bits[i] = pattern[i % pattern.size()];
    };
    switch (pixelFormat) {
    case Format::Format_YUV420P:
    case Format::Format_YUV422P:
        fill(0, {sample[0]});
        fill(1, {sample[1]});
        fill(2, {sample[2]});
        break;
    case Format::Format_YV12:
        fill(0, {sample[0]});
        fill(1, {sample[2]});
        fill(2, {sample[1]});
        break;
    case Format::Format_NV12:
        fill(0, {sample[0]});
        fill(1, {sample[1], sample[2]});
        break;
    case Format::Format_NV21:
        fill(0, {sample[0]});
        fill(1, {sample[2], sample[1]});
        break;
    case Format::Format_UYVY:
        fill(0, {sample[1], sample[0], sample[2], sample[0]});
        break;
    default:
        fill(0, sample);
    }
    frame.unmap();
    return frame;
}

// A frame whose top left quarter (as stored: the first rows, the first columns) is red and the rest
// green, in I420 or BGRA, turned as asked.
QVideoFrame markedFrame(Format pixelFormat, bool formatMirrored, bool bottomUp, bool frameMirrored, int rotation)
{
    const QSize size(64, 32);
    QVideoFrameFormat format(size, pixelFormat);
    format.setMirrored(formatMirrored);
    format.setScanLineDirection(bottomUp ? QVideoFrameFormat::BottomToTop : QVideoFrameFormat::TopToBottom);
    QVideoFrame frame(format);
    if (!frame.map(QVideoFrame::WriteOnly))
        return {};
    const auto marked = [&](int x, int y) { return x < size.width() / 2 && y < size.height() / 2; };
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const bool red = marked(x, y);
            if (pixelFormat == Format::Format_BGRA8888) {
                uchar *p = frame.bits(0) + y * frame.bytesPerLine(0) + 4 * x;
                p[0] = 0;
                p[1] = red ? 0 : 255;
                p[2] = red ? 255 : 0;
                p[3] = 255;
                continue;
            }
            // BT.709 video range: red Y 63, U 102, V 240; green Y 173, U 42, V 26.
            frame.bits(0)[y * frame.bytesPerLine(0) + x] = red ? 63 : 173;
            if (x % 2 == 0 && y % 2 == 0) {
                frame.bits(1)[y / 2 * frame.bytesPerLine(1) + x / 2] = red ? 102 : 42;
                frame.bits(2)[y / 2 * frame.bytesPerLine(2) + x / 2] = red ? 240 : 26;
            }
        }
    }
    frame.unmap();
    frame.setMirrored(frameMirrored);
    frame.setRotationAngle(QVideoFrame::RotationAngle(rotation));
    return frame;
}

bool near(QColor seen, QColor wanted, int within)
{
    return qAbs(seen.red() - wanted.red()) <= within && qAbs(seen.green() - wanted.green()) <= within
        && qAbs(seen.blue() - wanted.blue()) <= within;
}

QString describe(QColor c)
{
    return QStringLiteral("(%1, %2, %3)").arg(c.red()).arg(c.green()).arg(c.blue());
}

} // namespace

class TestVideoSurface : public QObject
{
    Q_OBJECT

    std::unique_ptr<QQuickView> m_view;
    ZvVideoSurface *m_surface = nullptr;

    bool onGpu() const
    {
        return QSGRendererInterface::isApiRhiBased(m_view->rendererInterface()->graphicsApi());
    }

    QImage show(const QVideoFrame &frame)
    {
        m_surface->videoSink()->setVideoFrame(frame);
        // On the software renderer the picture is made on a thread of its own, and drawn once it is
        // there (it comes back through this thread's events: nothing is missed by listening now). An
        // empty frame (the end) has no picture: it shows nothing at once.
        for (QObject *child : m_surface->children()) {
            if (frame.isValid() && child->inherits("VideoPictureMaker")) {
                QSignalSpy made(child, SIGNAL(pictureMade()));
                made.wait(5000);
            }
        }
        return m_view->grabWindow();
    }

private Q_SLOTS:
    void init()
    {
        m_view = std::make_unique<QQuickView>();
        m_view->setColor(Qt::black);
        m_view->resize(160, 90);
        m_surface = new ZvVideoSurface(m_view->contentItem());
        m_surface->setSize(QSizeF(160, 90));
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    }
    void cleanup() { m_view.reset(); }

    void colours_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QList<uchar>>("sample");
        QTest::addColumn<int>("space");
        QTest::addColumn<int>("range");
        QTest::addColumn<QColor>("wanted");
        const int bt709 = QVideoFrameFormat::ColorSpace_BT709;
        const int video = QVideoFrameFormat::ColorRange_Video;
        const QColor red(255, 0, 0);
        // BT.709, video range: red is Y 63, U 102, V 240; green Y 173, U 42, V 26.
        QTest::newRow("I420 red") << int(Format::Format_YUV420P) << QList<uchar>{63, 102, 240} << bt709 << video << red;
        QTest::newRow("I420 green") << int(Format::Format_YUV420P) << QList<uchar>{173, 42, 26} << bt709 << video
                                    << QColor(0, 255, 0);
        QTest::newRow("I420 mid grey") << int(Format::Format_YUV420P) << QList<uchar>{126, 128, 128} << bt709 << video
                                       << QColor(128, 128, 128);
        QTest::newRow("YV12 red") << int(Format::Format_YV12) << QList<uchar>{63, 102, 240} << bt709 << video << red;
        QTest::newRow("4:2:2 red") << int(Format::Format_YUV422P) << QList<uchar>{63, 102, 240} << bt709 << video << red;
        QTest::newRow("NV12 red") << int(Format::Format_NV12) << QList<uchar>{63, 102, 240} << bt709 << video << red;
        QTest::newRow("NV21 red") << int(Format::Format_NV21) << QList<uchar>{63, 102, 240} << bt709 << video << red;
        // BT.601 full range (cameras, JPEG): red is Y 76, U 85, V 255.
        QTest::newRow("I420 BT.601 full red")
            << int(Format::Format_YUV420P) << QList<uchar>{76, 85, 255} << int(QVideoFrameFormat::ColorSpace_BT601)
            << int(QVideoFrameFormat::ColorRange_Full) << red;
        // Layouts the shaders do not read are converted first.
        QTest::newRow("BGRA blue") << int(Format::Format_BGRA8888) << QList<uchar>{255, 0, 0, 255} << bt709 << video
                                   << QColor(0, 0, 255);
        QTest::newRow("UYVY mid grey") << int(Format::Format_UYVY) << QList<uchar>{126, 128, 128} << bt709 << video
                                       << QColor(128, 128, 128);
    }
    void colours()
    {
        QFETCH(int, format);
        QFETCH(QList<uchar>, sample);
        QFETCH(int, space);
        QFETCH(int, range);
        QFETCH(QColor, wanted);
        const QVideoFrame frame = solidFrame(Format(format), QSize(64, 36), sample, QVideoFrameFormat::ColorSpace(space),
                                             QVideoFrameFormat::ColorRange(range));
        QVERIFY(frame.isValid());
        const QImage shown = show(frame);
        const QColor seen = shown.pixelColor(shown.width() / 2, shown.height() / 2);
        // The layouts Qt converts come out a little off on the software renderer.
        const bool convertedByQt = format == int(Format::Format_BGRA8888) || format == int(Format::Format_UYVY);
        const int within = onGpu() || !convertedByQt ? 4 : 12;
        QVERIFY2(near(seen, wanted, within), qPrintable(describe(seen) + QStringLiteral(" for ") + describe(wanted)));
        QCOMPARE(m_surface->frameSize(), QSize(64, 36));
    }

    // Frames that come faster than they are drawn: the newest is what shows, none is left waiting.
    void newestFrameShows()
    {
        const QVideoFrame red = solidFrame(Format::Format_YUV420P, QSize(64, 36), {63, 102, 240});
        const QVideoFrame green = solidFrame(Format::Format_YUV420P, QSize(64, 36), {173, 42, 26});
        for (int i = 0; i < 5; ++i)
            m_surface->videoSink()->setVideoFrame(i % 2 ? red : green);
        m_surface->videoSink()->setVideoFrame(green);
        QTRY_VERIFY(near(m_view->grabWindow().pixelColor(80, 45), QColor(0, 255, 0), 4));
    }

    void placement_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QRectF>("target");
        QTest::addColumn<QRectF>("source");
        // A 16:9 frame in a 100 x 100 box.
        QTest::newRow("fit") << int(ZvVideoSurface::PreserveAspectFit) << QRectF(0, 21.875, 100, 56.25)
                             << QRectF(0, 0, 1, 1);
        QTest::newRow("crop") << int(ZvVideoSurface::PreserveAspectCrop) << QRectF(0, 0, 100, 100)
                              << QRectF(0.21875, 0, 0.5625, 1);
        QTest::newRow("stretch") << int(ZvVideoSurface::Stretch) << QRectF(0, 0, 100, 100) << QRectF(0, 0, 1, 1);
    }
    void placement()
    {
        QFETCH(int, mode);
        QFETCH(QRectF, target);
        QFETCH(QRectF, source);
        const auto placed = ZvVideoSurface::place(QSizeF(1280, 720), QRectF(0, 0, 100, 100),
                                                  ZvVideoSurface::FillMode(mode));
        QCOMPARE(placed.target, target);
        QCOMPARE(placed.source, source);
    }

    // On screen: a fitted frame leaves the bars beside it empty; cropped, it fills them.
    void fitLeavesBarsCropFills()
    {
        const QVideoFrame square = solidFrame(Format::Format_YUV420P, QSize(36, 36), {63, 102, 240});
        QImage shown = show(square);
        QVERIFY(near(shown.pixelColor(5, 45), Qt::black, 2));
        QVERIFY(near(shown.pixelColor(80, 45), Qt::red, 4));
        m_surface->setFillMode(ZvVideoSurface::PreserveAspectCrop);
        shown = m_view->grabWindow();
        QVERIFY(near(shown.pixelColor(5, 45), Qt::red, 4));
    }

    // A frame is shown upright: rotated clockwise by its rotation, then mirrored as shown by its own
    // mirroring or its format's (both: not at all), its rows read in their order. `quarter` is where the frame's top
    // left quarter shows: 0 top left, 1 top right, 2 bottom left, 3 bottom right.
    void turnedUpright_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<bool>("formatMirrored");
        QTest::addColumn<bool>("bottomUp");
        QTest::addColumn<bool>("frameMirrored");
        QTest::addColumn<int>("rotation");
        QTest::addColumn<int>("quarter");
        for (const int format : {int(Format::Format_YUV420P), int(Format::Format_BGRA8888)}) {
            const QByteArray name = format == int(Format::Format_YUV420P) ? "I420 " : "BGRA ";
            QTest::newRow(name + "as stored") << format << false << false << false << 0 << 0;
            QTest::newRow(name + "turned 90") << format << false << false << false << 90 << 1;
            QTest::newRow(name + "turned 180") << format << false << false << false << 180 << 3;
            QTest::newRow(name + "turned 270") << format << false << false << false << 270 << 2;
            QTest::newRow(name + "frame mirrored") << format << false << false << true << 0 << 1;
            QTest::newRow(name + "format mirrored") << format << true << false << false << 0 << 1;
            QTest::newRow(name + "mirrored twice") << format << true << false << true << 0 << 0;
            QTest::newRow(name + "bottom up") << format << false << true << false << 0 << 2;
            QTest::newRow(name + "mirrored, turned 90") << format << false << false << true << 90 << 0;
        }
        // Not for the layouts Qt converts: its conversion on the GPU reverses the rows after turning
        // the picture, its conversion on the CPU before (such frames are rare: stored bottom up and turned).
        QTest::newRow("I420 bottom up, turned 90") << int(Format::Format_YUV420P) << false << true << false << 90 << 0;
    }
    void turnedUpright()
    {
        QFETCH(int, format);
        QFETCH(bool, formatMirrored);
        QFETCH(bool, bottomUp);
        QFETCH(bool, frameMirrored);
        QFETCH(int, rotation);
        QFETCH(int, quarter);
        m_surface->setFillMode(ZvVideoSurface::Stretch);
        const QImage shown = show(markedFrame(Format(format), formatMirrored, bottomUp, frameMirrored, rotation));
        QCOMPARE(m_surface->frameSize(), rotation % 180 ? QSize(32, 64) : QSize(64, 32));
        for (int q = 0; q < 4; ++q) {
            const QColor seen = shown.pixelColor(q % 2 ? 120 : 40, q / 2 ? 68 : 22);
            const QColor wanted = q == quarter ? QColor(255, 0, 0) : QColor(0, 255, 0);
            QVERIFY2(near(seen, wanted, 12), qPrintable(QStringLiteral("quarter %1: ").arg(q) + describe(seen)));
        }
    }

    // On the software renderer a frame shown smaller than it is becomes a picture of the size shown
    // (upright), never a larger one, with its parts in place.
    void madeAtTheSizeShown_data()
    {
        QTest::addColumn<int>("rotation");
        QTest::addColumn<QSize>("shownAt");
        QTest::addColumn<QSize>("made");
        QTest::addColumn<int>("quarter");
        QTest::newRow("half size") << 0 << QSize(32, 16) << QSize(32, 16) << 0;
        QTest::newRow("half size, turned 90") << 90 << QSize(16, 32) << QSize(16, 32) << 1;
        QTest::newRow("shown larger") << 0 << QSize(128, 64) << QSize(64, 32) << 0;
        QTest::newRow("narrower only") << 0 << QSize(40, 32) << QSize(40, 32) << 0;
        QTest::newRow("no size given") << 0 << QSize() << QSize(64, 32) << 0;
    }
    void madeAtTheSizeShown()
    {
        QFETCH(int, rotation);
        QFETCH(QSize, shownAt);
        QFETCH(QSize, made);
        QFETCH(int, quarter);
        const QImage picture =
            videoFrameImage(markedFrame(Format::Format_YUV420P, false, false, false, rotation), {}, shownAt);
        QCOMPARE(picture.size(), made);
        for (int q = 0; q < 4; ++q) {
            const QColor seen = picture.pixelColor(made.width() * (q % 2 ? 3 : 1) / 4, made.height() * (q / 2 ? 3 : 1) / 4);
            const QColor wanted = q == quarter ? QColor(255, 0, 0) : QColor(0, 255, 0);
            QVERIFY2(near(seen, wanted, 12), qPrintable(QStringLiteral("quarter %1: ").arg(q) + describe(seen)));
        }
    }

    // Players and capture sessions (the story camera's preview) find the surface's sink.
    void takenByPlayersAndCaptureSessions()
    {
        QMediaPlayer player;
        player.setVideoOutput(m_surface);
        QCOMPARE(player.videoSink(), m_surface->videoSink());
        QMediaCaptureSession session;
        session.setVideoOutput(m_surface);
        QCOMPARE(session.videoSink(), m_surface->videoSink());
    }

    // A frame bigger than the last (a quality step-up) is drawn whole at its new size; an empty
    // frame (a stop) clears the surface.
    void newSizeThenStop()
    {
        show(solidFrame(Format::Format_YUV420P, QSize(32, 18), {63, 102, 240}));
        const QImage bigger = show(solidFrame(Format::Format_NV12, QSize(1280, 720), {173, 42, 26}));
        QVERIFY(near(bigger.pixelColor(150, 80), QColor(0, 255, 0), 12));
        QCOMPARE(m_surface->frameSize(), QSize(1280, 720));
        const QImage stopped = show(QVideoFrame());
        QVERIFY(near(stopped.pixelColor(80, 45), Qt::black, 2));
    }
};

QTEST_MAIN(TestVideoSurface)
#include "tst_videosurface.moc"
