/*
 * Checks the arithmetic behind the glass surfaces, without a window or a shader. One group of
 * tests fixes the opacities, colours, blur and shadow that GlassLooks derives from intensity and
 * theme. Another follows a sigma through GlassBackdrop and GlassKernel: it selects a level, the
 * level selects a step, and two blur stages must add up to the sigma asked for. The last group
 * covers geometry: wanted() widens a surface by the reach of the blur, and captureFor() turns the
 * needed area into a capture, optionally starting from the previous one so that its size can stay.
 */
#include "design/glass/glassbackdrop.h"
#include "design/glass/glasslook.h"

#include <QTest>

namespace {
// Wide enough for the rounding of QColor, which keeps a channel in 16 bits and so may be off by
// about 0.00001, yet far below the steps between the rows.
constexpr double eps = 1e-4;

bool near(double a, double b)
{
    return std::abs(a - b) < eps;
}

QList<double> alphas(const QList<QColor> &colours)
{
    QList<double> out;
    for (const QColor &c : colours)
        out << c.alphaF();
    return out;
}
} // namespace

class TestGlassLook : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Both surfaces at a few intensities in both themes: every number of the look.
    void surfaces_data()
    {
        QTest::addColumn<bool>("box");
        QTest::addColumn<double>("intensity");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<double>("option"); // the panel's opacity, the box's extra blur
        QTest::addColumn<double>("sigma");
        QTest::addColumn<double>("fill");
        QTest::addColumn<double>("border");
        QTest::addColumn<QList<double>>("gradient");
        QTest::addColumn<double>("shadow"); // opacity, 0 = none
        QTest::addColumn<double>("shadowRadius");

        using L = QList<double>;
        // The dark panel rows follow straight lines over the intensity: sigma 10 + 12i, fill (0.06
        // + 0.12i) times the opacity, border 0.14 + 0.12i. At 0.4 that gives 14.8, 0.108 and
        // 0.188. The gradient does not move.
        QTest::newRow("panel dark 0") << false << 0.0 << true << 0.55 << 10.0 << 0.06 * 0.55 << 0.14 << L{0.12, 0.03} << 0.0 << 0.0;
        QTest::newRow("panel dark 0.4") << false << 0.4 << true << 0.55 << 14.8 << 0.108 * 0.55 << 0.188 << L{0.12, 0.03} << 0.0 << 0.0;
        QTest::newRow("panel dark 2/3 reaches the bound") << false << 2.0 / 3 << true << 0.55 << 18.0 << 0.14 * 0.55 << 0.22 << L{0.12, 0.03} << 0.0 << 0.0;
        // The sigma would be 22 and is cut to 18, but fill and border keep growing, so only the
        // blur is bounded.
        QTest::newRow("panel dark 1 cut to 18") << false << 1.0 << true << 0.55 << 18.0 << 0.18 * 0.55 << 0.26 << L{0.12, 0.03} << 0.0 << 0.0;
        // In the light theme the fill is 0.35 + 0.35i, here 0.49, while the border stays at 0.45
        // for both intensities.
        QTest::newRow("panel light 0.4") << false << 0.4 << false << 0.55 << 14.8 << 0.49 * 0.55 << 0.45 << L{0.55, 0.22} << 0.0 << 0.0;
        QTest::newRow("panel light 1, border fixed") << false << 1.0 << false << 0.55 << 18.0 << 0.70 * 0.55 << 0.45 << L{0.55, 0.22} << 0.0 << 0.0;
        // Opacity is held between 0.2 and 1 before it scales the fill: 0.108 times 0.2 gives
        // 0.0216. Sigma and border do not depend on it.
        QTest::newRow("panel opacity 0.1 counts as 0.2") << false << 0.4 << true << 0.1 << 14.8 << 0.108 * 0.2 << 0.188 << L{0.12, 0.03} << 0.0 << 0.0;
        QTest::newRow("panel opacity 1.5 counts as 1") << false << 0.4 << false << 1.5 << 14.8 << 0.49 << 0.45 << L{0.55, 0.22} << 0.0 << 0.0;
        // The box has its own lines: sigma 10 + 14i, fill 0.04 + 0.18i, border 0.12 + 0.18i,
        // shadow opacity 0.25 + 0.20i and radius 18 + 12i. At 0.4 they give 15.6, 0.112, 0.192,
        // 0.33 and 22.8.
        QTest::newRow("box dark 0") << true << 0.0 << true << 0.0 << 10.0 << 0.04 << 0.12 << L{0.10, 0.03, 0.18} << 0.25 << 18.0;
        QTest::newRow("box dark 0.4") << true << 0.4 << true << 0.0 << 15.6 << 0.112 << 0.192 << L{0.14, 0.03, 0.228} << 0.33 << 22.8;
        // The intensity at which the box meets its bound: 10 + 14 times 5/7 is exactly 20.
        QTest::newRow("box dark 5/7 reaches the bound") << true << 5.0 / 7 << true << 0.0 << 20.0 << 0.04 + 0.18 * 5 / 7 << 0.12 + 0.18 * 5 / 7 << L{0.10 + 0.10 * 5 / 7, 0.03, 0.18 + 0.12 * 5 / 7} << 0.25 + 0.20 * 5 / 7 << 18 + 12.0 * 5 / 7;
        QTest::newRow("box dark 1: 24 cut to 20") << true << 1.0 << true << 0.0 << 20.0 << 0.22 << 0.30 << L{0.20, 0.03, 0.30} << 0.45 << 30.0;
        // In the light theme only the first of the three gradient stops moves with the intensity,
        // from 0.828 here to 0.90 at 1.
        QTest::newRow("box light 0.4") << true << 0.4 << false << 0.0 << 15.6 << 0.53 << 0.55 << L{0.828, 0.48, 0.28} << 0.092 << 22.8;
        QTest::newRow("box light 1") << true << 1.0 << false << 0.0 << 20.0 << 0.80 << 0.70 << L{0.90, 0.48, 0.28} << 0.14 << 30.0;
        QTest::newRow("box extra blur adds before the bound") << true << 0.4 << true << 3.0 << 18.6 << 0.112 << 0.192 << L{0.14, 0.03, 0.228} << 0.33 << 22.8;
        // 15.6 + 10 would be 25.6 and is held at 20, so extra blur cannot lift a box past its
        // bound.
        QTest::newRow("box extra blur still bounded") << true << 0.4 << true << 10.0 << 20.0 << 0.112 << 0.192 << L{0.14, 0.03, 0.228} << 0.33 << 22.8;
        // All values equal those of the row for intensity 1, so the intensity itself is limited,
        // not just the sigma.
        QTest::newRow("intensity beyond 1 is held") << true << 1.7 << true << 0.0 << 20.0 << 0.22 << 0.30 << L{0.20, 0.03, 0.30} << 0.45 << 30.0;
    }

    void surfaces()
    {
        QFETCH(bool, box);
        QFETCH(double, intensity);
        QFETCH(bool, dark);
        QFETCH(double, option);
        QFETCH(double, sigma);
        QFETCH(double, fill);
        QFETCH(double, border);
        QFETCH(QList<double>, gradient);
        QFETCH(double, shadow);
        QFETCH(double, shadowRadius);

        // The option column changes meaning with the surface, so each row has to be read together
        // with its box flag.
        const GlassLook look = box ? GlassLooks::forBox(intensity, dark, option) : GlassLooks::forPanel(intensity, dark, option);
        QVERIFY2(near(look.blurSigma, sigma), qPrintable(QString::number(look.blurSigma)));
        QVERIFY2(near(look.fillOpacity, fill), qPrintable(QString::number(look.fillOpacity)));
        // rgb() reports the colour as opaque, which is why it can be compared with qRgb; the
        // translucency is checked separately.
        QCOMPARE(look.border.rgb(), qRgb(255, 255, 255));
        QVERIFY2(near(look.border.alphaF(), border), qPrintable(QString::number(look.border.alphaF())));

        const QList<double> got = alphas(look.gradient);
        // Must come before the loops: a failed QCOMPARE leaves the function, so the indexing below
        // never runs past the shorter list.
        QCOMPARE(got.size(), gradient.size());
        for (qsizetype i = 0; i < got.size(); ++i)
            QVERIFY2(near(got[i], gradient[i]), qPrintable(QStringLiteral("stop %1: %2").arg(i).arg(got[i])));
        // Only the dark box's last stop is black.
        for (qsizetype i = 0; i < got.size(); ++i) {
            const bool black = box && dark && i == got.size() - 1;
            QCOMPARE(look.gradient[i].rgb(), black ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
        }

        QCOMPARE(look.hasShadow, shadow > 0);
        if (look.hasShadow) {
            QCOMPARE(look.shadow.rgb(), qRgb(0, 0, 0));
            QVERIFY(near(look.shadow.alphaF(), shadow));
            QVERIFY(near(look.shadowBlurRadius, shadowRadius));
            QCOMPARE(look.shadowOffsetY, 8.0);
            // Turns a blur radius into a Gaussian sigma: a radius of 18 gives 18 * 0.57735 + 0.5 =
            // 10.8923.
            QVERIFY(near(look.shadowSigma(), shadowRadius * 0.57735 + 0.5));
        } else {
            // Without a shadow the sigma must be 0, not the 0.5 that the formula would give for a
            // radius of 0.
            QCOMPARE(look.shadowSigma(), 0.0);
        }
    }

    void iconButton_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QColor>("fill");
        QTest::addColumn<double>("border");
        QTest::newRow("dark: light translucent fill") << true << QColor::fromRgbF(1, 1, 1, 0.12f) << 0.18;
        QTest::newRow("light: dark translucent fill") << false << QColor::fromRgbF(0, 0, 0, 0.28f) << 0.35;
    }

    void iconButton()
    {
        QFETCH(bool, dark);
        QFETCH(QColor, fill);
        QFETCH(double, border);
        const GlassIconLook look = GlassLooks::forIconButton(dark);
        QCOMPARE(look.diameter, 42.0);
        // An exact comparison, unlike near(): both colours must round to the same stored channels.
        QCOMPARE(look.fill, fill);
        QCOMPARE(look.border.rgb(), qRgb(255, 255, 255));
        QVERIFY(near(look.border.alphaF(), border));
        QCOMPARE(look.icon, QColor(Qt::white));
        // 18.9 is 0.45 of the diameter of 42.
        QVERIFY(near(look.iconSize, 18.9));
    }

    void levels_data()
    {
        QTest::addColumn<double>("sigma");
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("step");
        QTest::newRow("light blur: full resolution") << 3.0 << 1 << 1;
        QTest::newRow("medium: halved") << 5.0 << 2 << 1;
        // At level 4 with step 2 the page is captured at half resolution and blurred at a quarter;
        // capture_data shows the resulting sizes.
        QTest::newRow("the weakest glass") << 10.0 << 4 << 2;
        QTest::newRow("the strongest glass") << 20.0 << 4 << 2;
    }

    void levels()
    {
        QFETCH(double, sigma);
        QFETCH(int, level);
        QFETCH(int, step);
        QCOMPARE(GlassBackdrop::levelFor(sigma), level);
        // Takes the level of the row, not the result of levelFor, so the two functions are tested
        // independently.
        QCOMPARE(GlassBackdrop::stepFor(level), step);
    }

    // The two stages add up (in variance) to the sigma asked for, for every sigma the surfaces use,
    // and the coarse one stays within its kernel's reach.
    void stagesAddUpToTheSigma()
    {
        // The bound sits slightly above 20 because repeated adding of 0.2 gathers rounding errors,
        // which could otherwise drop the last value.
        for (double sigma = 10; sigma <= 20.001; sigma += 0.2) {
            const int level = GlassBackdrop::levelFor(sigma);
            // Each stage measures its sigma in its own texels. A prefilter texel spans step
            // logical pixels and a coarse one spans level, so both are scaled before they are
            // joined.
            const double first = GlassBackdrop::prefilterSigma(level) * GlassBackdrop::stepFor(level); // logical
            const double coarse = GlassBackdrop::coarseSigma(sigma, level) * level; // logical
            // Blurring twice adds the variances, so the total is the root of the summed squares,
            // not the sum of the sigmas.
            QVERIFY2(std::abs(std::hypot(first, coarse) - sigma) < 1e-9, qPrintable(QString::number(sigma)));
            // The strongest glass needs at most 20 / 4 = 5 coarse texels, and the share of the
            // prefilter lowers that further.
            QVERIFY(GlassBackdrop::coarseSigma(sigma, level) <= GlassKernel::maximumSigma);
            QVERIFY(GlassBackdrop::coarseSigma(sigma, level) >= 2); // smooth enough to upscale
        }
    }

    // The paired fetches read exactly the discrete Gaussian: a linearly filtered fetch at offset o
    // between texels i and i+1 gives them (i+1-o) and (o-i) of its weight.
    void kernelIsTheDiscreteGaussian_data()
    {
        QTest::addColumn<double>("sigma");
        QTest::newRow("2 texels") << 2.0;
        // A fractional sigma whose reach is odd, 11 texels, unlike the even 6 of the first row, so
        // the last pair is only half used.
        QTest::newRow("3.56 texels") << 3.5623;
        QTest::newRow("5 texels, the most") << 5.0;
    }

    void kernelIsTheDiscreteGaussian()
    {
        QFETCH(double, sigma);
        // The kernel holds the centre weight and eight paired fetches for one side, packed into
        // four-component vectors; they are unpacked below in the order A, then B.
        const GlassKernel k = GlassKernel::gaussian(sigma);
        const float offsets[8] = {k.offsetsA.x(), k.offsetsA.y(), k.offsetsA.z(), k.offsetsA.w(),
                                  k.offsetsB.x(), k.offsetsB.y(), k.offsetsB.z(), k.offsetsB.w()};
        const float weights[8] = {k.weightsA.x(), k.weightsA.y(), k.weightsA.z(), k.weightsA.w(),
                                  k.weightsB.x(), k.weightsB.y(), k.weightsB.z(), k.weightsB.w()};
        // One side of the kernel, with the centre at index 0. Eighteen slots hold the 15 texels of
        // the widest row and leave room for checking that nothing lies beyond.
        QList<double> texel(18, 0.0);
        texel[0] = k.centre;
        double sum = k.centre;
        for (int p = 0; p < 8; ++p) {
            // A weight of 0 marks an unused fetch, so its offset is not looked at.
            if (weights[p] == 0)
                continue;
            // Splits a fetch back into its two texels. An offset of 1.4 with weight 0.2 would put
            // 0.12 on texel 1 and 0.08 on texel 2.
            const int i = int(std::floor(offsets[p]));
            const double f = offsets[p] - i;
            texel[i] += weights[p] * (1 - f);
            texel[i + 1] += weights[p] * f;
            // Counted twice because the kernel is symmetric and the weights describe one side
            // only; the centre was counted once at the start.
            sum += 2 * weights[p];
        }
        QVERIFY(std::abs(sum - 1) < 1e-5);
        // The Gaussian is cut at three sigma, rounded up: 6 texels for 2, 11 for 3.5623 and 15 for
        // 5.
        const int reach = int(std::ceil(3 * sigma));
        // Starts at 1 for the unscaled centre. Dividing by this total makes the truncated Gaussian
        // sum to 1, so the blur neither brightens nor darkens.
        double total = 1;
        for (int i = 1; i <= reach; ++i)
            total += 2 * std::exp(-0.5 * i * i / (sigma * sigma));
        for (int i = 0; i < 18; ++i) {
            const double expected = i <= reach ? std::exp(-0.5 * i * i / (sigma * sigma)) / total : 0.0;
            QVERIFY2(std::abs(texel[i] - expected) < 1e-5, qPrintable(QStringLiteral("texel %1: %2 vs %3").arg(i).arg(texel[i]).arg(expected)));
        }
    }

    void kernelOfNothingPassesThrough()
    {
        // A sigma of 0 would divide by zero in the Gaussian, so it must give a kernel that reads
        // the centre alone.
        const GlassKernel k = GlassKernel::gaussian(0);
        QCOMPARE(k.centre, 1.0);
        QCOMPARE(k.weightsA, QVector4D());
        QCOMPARE(k.weightsB, QVector4D());
        // A light kernel leaves the far fetches unused: the shader stops at the first zero.
        const GlassKernel light = GlassKernel::gaussian(2);
        // A sigma of 2 reaches 6 texels, which three paired fetches cover, so the fourth weight
        // and the whole second vector must be 0.
        QCOMPARE(light.weightsA.w(), 0.0f);
        QCOMPARE(light.weightsB, QVector4D());
    }

    void wanted()
    {
        const QRectF page(0, 0, 1000, 800);
        // Each side grows by three sigma, here 30: x goes from 300 to 270 and the width from 200
        // to 260.
        QCOMPARE(GlassBackdrop::wanted(QRectF(300, 300, 200, 100), page, 10), QRectF(270, 270, 260, 160));
        // Widened, this would run from -20, -35 to 240, 125; clipping to the page moves the corner
        // to the origin and keeps the far edges.
        QCOMPARE(GlassBackdrop::wanted(QRectF(10, -5, 200, 100), page, 10), QRectF(0, 0, 240, 125));
        // An empty surface must stay empty rather than grow into an area of the reach alone.
        QCOMPARE(GlassBackdrop::wanted(QRectF(), page, 10), QRectF());
        // Without blur nothing is wanted, even for a surface that lies within the page.
        QCOMPARE(GlassBackdrop::wanted(QRectF(0, 0, 10, 10), page, 0), QRectF());
    }

    // The shared capture around what the surfaces need.
    void capture_data()
    {
        QTest::addColumn<QRectF>("needed");
        QTest::addColumn<int>("level");
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("blurSize");

        // The width 260 goes up to 288, the next multiple of 32, and 14 are added on each side;
        // the height 160 already fits. Level 4 then gives half the size for the capture, 144 by
        // 80, and a quarter for the blur, 72 by 40.
        QTest::newRow("rounded up to the quantum, centred")
            << QRectF(270, 270, 260, 160) << 4 << QRectF(256, 270, 288, 160) << QSize(144, 80) << QSize(72, 40);
        // 200 by 100 becomes 224 by 128. Centred, it would start at -12, -14, so it is moved to
        // the origin instead of being cut smaller.
        QTest::newRow("at the corner: slid inside")
            << QRectF(0, 0, 200, 100) << 4 << QRectF(0, 0, 224, 128) << QSize(112, 64) << QSize(56, 32);
        // Rounding 1000 up would give 1024, more than the page has, so the full page width is
        // taken as it is.
        QTest::newRow("as wide as the backdrop: the backdrop")
            << QRectF(0, 270, 1000, 160) << 4 << QRectF(0, 270, 1000, 160) << QSize(500, 80) << QSize(250, 40);
        QTest::newRow("a light blur: one texel per pixel")
            << QRectF(270, 270, 260, 160) << 1 << QRectF(256, 270, 288, 160) << QSize(288, 160) << QSize(288, 160);
    }

    void capture()
    {
        QFETCH(QRectF, needed);
        QFETCH(int, level);
        QFETCH(QRectF, rect);
        QFETCH(QSize, size);
        QFETCH(QSize, blurSize);
        const QRectF page(0, 0, 1000, 800);
        const GlassBackdrop::Capture c = GlassBackdrop::captureFor(needed, page, level);
        QCOMPARE(c.rect, rect);
        QCOMPARE(c.size, size);
        QCOMPARE(c.blurSize, blurSize);
        QCOMPARE(c.level, level);
        // The two rules for any capture: it covers everything the surfaces need and never reaches
        // outside the page.
        QVERIFY(c.rect.contains(needed));
        QVERIFY(page.contains(c.rect));
    }

    // Surfaces moving within the capture (a list scrolling under a sheet) keep its textures; only a
    // clear change of size makes new ones.
    void captureKeepsItsSizeWhileTheSurfacesMove()
    {
        const QRectF page(0, 0, 420, 4000);
        GlassBackdrop::Capture c = GlassBackdrop::captureFor(QRectF(0, 0, 420, 150), page, 4);
        const QSize first = c.size;
        // The odd step puts the surface at fractional positions that fall differently against the
        // texels each time, and the bound keeps its lower edge inside the page.
        for (double y = 0.25; y < 3800; y += 37.3) {
            // The previous capture is passed back in so its size can be kept. Equal sizes are what
            // let the textures be reused from frame to frame.
            c = GlassBackdrop::captureFor(QRectF(0, y, 420, 150), page, 4, c);
            QCOMPARE(c.size, first);
            QVERIFY(c.rect.contains(QRectF(0, y, 420, 150)));
        }
        // A little smaller still fits; much smaller gets a smaller capture.
        c = GlassBackdrop::captureFor(QRectF(0, 100, 420, 130), page, 4, c);
        QCOMPARE(c.size, first);
        // Checks only that the height drops, not the exact new size. Without shrinking, one tall
        // moment would keep large textures for good.
        c = GlassBackdrop::captureFor(QRectF(0, 100, 420, 60), page, 4, c);
        QVERIFY(c.size.height() < first.height());
        // Growing past it makes a bigger one.
        c = GlassBackdrop::captureFor(QRectF(0, 100, 420, 300), page, 4, c);
        QVERIFY(c.rect.height() >= 300);
    }

    void nothingToCapture()
    {
        // An empty area or an empty page gives an empty capture, which callers can tell by
        // isEmpty().
        QVERIFY(GlassBackdrop::captureFor(QRectF(), QRectF(0, 0, 100, 100), 4).isEmpty());
        QVERIFY(GlassBackdrop::captureFor(QRectF(0, 0, 10, 10), QRectF(), 4).isEmpty());
    }
};

// Colours, rectangles and vectors need no GUI application, so the tests run without a display.
QTEST_GUILESS_MAIN(TestGlassLook)
#include "tst_glasslook.moc"
