// The position gauge: defaults, setter rules, the repaint timer, seeking by click, the marker
// under the mouse and the painted image (played part, grid, marker, text).
#include "PaintCounter.h"

#include "ui/widgets/SPGauge.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <set>
#include <vector>

using namespace av;

namespace {

// Formats only red, green and blue as "(r,g,b)", so failure messages are readable and the string
// comparison in the no-length check ignores alpha.
std::string Rgb(const QColor& c) {
    return QStringLiteral("(%1,%2,%3)").arg(c.red()).arg(c.green()).arg(c.blue()).toStdString();
}

// A QColor built from a QRgb drops alpha and treats it as opaque, and toRgb gives the RGB spec, so
// the result compares equal with the colour constants below, which are built from RGB components
// too.
QColor PixelAt(const QImage& image, int x, int y) {
    return QColor(image.pixel(x, y)).toRgb();
}

// Flips the 24 colour bits, and fromRgb makes the result opaque: Back (220,220,220) becomes
// (35,35,35) and Fore (0,0,255) becomes (255,255,0).
QColor Inverse(const QColor& c) {
    return QColor::fromRgb(c.rgb() ^ 0xFFFFFF);
}

// Colours that tell every element of the picture apart.
const QColor Back(220, 220, 220);
const QColor BackBorder(120, 120, 120);
const QColor Fore(0, 0, 255);
const QColor ForeBorder(0, 0, 128);
// Grid and GridOver differ so that a mark's colour tells whether it lies over the empty part or
// the played part.
const QColor Grid(255, 0, 0);
const QColor GridOver(0, 255, 0);
const QColor NewPosColor(255, 255, 255);
// Black text: neither Inverse(Fore) nor Inverse(Back) equals it, so inverted ink and plain ink can
// be told apart.
const QColor TextColor(0, 0, 0);

// Crisp glyphs, so that every text pixel has exactly the text colour.
QFont TestFont() {
    QFont font(QStringLiteral("DejaVu Sans"));
    // A pixel size, not a point size, keeps glyph heights independent of the screen's resolution,
    // so the centring checks see the same metrics everywhere.
    font.setPixelSize(12);
    font.setBold(true);
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

// Every colour and the font are set explicitly, because several defaults come from the platform
// palette and the application font; with this look every painted pixel has a known colour.
void UseTestLook(TSPGauge& gauge) {
    gauge.SetColorBack(Back);
    gauge.SetColorBackBorder(BackBorder);
    gauge.SetColorFore(Fore);
    gauge.SetColorForeBorder(ForeBorder);
    gauge.SetColorGrid(Grid);
    gauge.SetColorGridOver(GridOver);
    gauge.SetColorNewPos(NewPosColor);
    gauge.SetColorText(TextColor);
    gauge.SetFont(TestFont());
}

// A gauge of the given size and length, painted once so that it knows its scale.
struct TGaugeAt {
    // Declared before Image, so it is already constructed when the constructor paints it into
    // Image.
    TSPGauge Gauge;
    QImage Image;

    // The order matters: the look and size come first, the optional extra settings run before the
    // single paint so they show in Image, and that paint gives the gauge its scale, without which
    // clicks and mouse movement do nothing.
    TGaugeAt(QSize size, double posMax, const std::function<void(TSPGauge&)>& extra = {}) {
        UseTestLook(Gauge);
        Gauge.resize(size);
        Gauge.SetPosMax(posMax);
        if (extra)
            extra(Gauge);
        Paint();
    }

    // grab renders the widget off screen, so no window needs to be shown; RGB32 gives opaque
    // pixels for PixelAt.
    void Paint() { Image = Gauge.grab().toImage().convertToFormat(QImage::Format_RGB32); }
};

// The colour a pixel of the bar has without grid, marker and text, with `right` played columns.
QColor BarColor(QSize size, int right, int x, int y) {
    // The played part covers columns 0 to right - 1 and has its own ForeBorder frame on its first
    // and last columns and on the top and bottom rows; with right 61 on width 201, column 60 is
    // ForeBorder, column 61 is Back and column 200 is BackBorder.
    if (x < right)
        return x == 0 || x == right - 1 || y == 0 || y == size.height() - 1 ? ForeBorder : Fore;
    // A right of 0, as with no length, leaves the whole bar as background with a BackBorder frame
    // on all four sides.
    const bool edge = x == 0 || x == size.width() - 1 || y == 0 || y == size.height() - 1;
    return edge ? BackBorder : Back;
}

// Columns whose pixel in row y has the given colour.
std::set<int> ColumnsOf(const QImage& image, int y, const QColor& color) {
    // A set, so expectations compare column numbers regardless of order; only the one row is
    // scanned.
    std::set<int> columns;
    for (int x = 0; x < image.width(); ++x)
        if (PixelAt(image, x, y) == color)
            columns.insert(x);
    return columns;
}

// The smallest rectangle holding every pixel of the given colour.
QRect InkOf(const QImage& image, const QColor& color) {
    // Starts as a null rectangle, and uniting a null rectangle with another yields the other, so
    // the result stays empty when no pixel has the colour.
    QRect ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (PixelAt(image, x, y) == color)
                ink |= QRect(x, y, 1, 1);
    return ink;
}

// A mouse movement without a button held, as mouse tracking delivers it.
void MoveMouse(QWidget& widget, QPoint pos) {
    // sendEvent hands the event at once to the gauge's handler, without a shown window or a real
    // cursor.
    QMouseEvent move(QEvent::MouseMove, pos, widget.mapToGlobal(pos), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &move);
}

} // namespace

TEST(SPGauge, StartsWithItsDefaults) {
    TSPGauge gauge;
    const QPalette& colors = gauge.palette();
    // The remaining defaults come from the gauge's own palette and the application font, so those
    // expected values are read rather than fixed.
    const std::vector<std::pair<const char*, QVariant>> defaults = {
        {"PosMax", 0.0},
        {"PosCur", 0.0},
        {"PosNew", -1.0},
        {"Text", QString()},
        {"ShowGrid", false},
        {"ShowNewPos", false},
        {"ShowInvertedText", false},
        {"AutoUpdate", false},
        {"UpdateInterval", 100},
        {"ColorFore", QColor(0, 0, 255)},
        {"ColorForeBorder", QColor(0, 0, 128)},
        {"ColorBack", colors.color(QPalette::Button)},
        {"ColorBackBorder", colors.color(QPalette::Dark)},
        {"ColorNewPos", QColor(255, 255, 255)},
        {"ColorText", colors.color(QPalette::ButtonText)},
        {"ColorGrid", colors.color(QPalette::Dark)},
        {"ColorGridOver", QColor(0, 0, 128)},
        {"Font", QApplication::font()},
    };
    for (const auto& [name, value] : defaults)
        EXPECT_EQ(gauge.property(name), value) << name;
    EXPECT_EQ(gauge.size(), QSize(100, 100));
    // The scale is worked out while painting, so a gauge that was never painted has none.
    EXPECT_EQ(gauge.Scale(), 0);
    // No timer exists until AutoUpdate is switched on.
    EXPECT_EQ(gauge.findChild<QTimer*>(), nullptr);
    // The attribute tells Qt that the gauge fills all of its rectangle itself, so no background is
    // erased before each paint.
    EXPECT_TRUE(gauge.testAttribute(Qt::WA_OpaquePaintEvent));
}

TEST(SPGauge, PositionSettersStoreAndReportChanges) {
    using TSteps = std::vector<std::pair<const char*, double>>;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct TCase {
        const char* Name;
        bool ShowNewPos;
        TSteps Before;
        const char* Property;
        double Value;
        double Stored;
        bool Reported;
        // NewPos carries these three values in this order, each one read after the setter has run.
        std::array<double, 3> Args; // new, current, maximum as they stand after the set
    };
    // These are set before ShowNewPos is switched on and before the spies exist, so these steps
    // are neither reported nor counted.
    const TSteps playing = {{"PosMax", 100}, {"PosCur", 30}, {"PosNew", 20}};
    const TCase cases[] = {
        {"current changed", true, playing, "PosCur", 31, 31, true, {20, 31, 100}},
        {"current unchanged", true, playing, "PosCur", 30, 30, false, {}},
        {"maximum changed", true, playing, "PosMax", 200, 200, true, {20, 30, 200}},
        {"maximum unchanged", true, playing, "PosMax", 100, 100, false, {}},
        {"marker changed", true, playing, "PosNew", 55.5, 55.5, true, {55.5, 30, 100}},
        {"marker removed", true, playing, "PosNew", -1, -1, true, {-1, 30, 100}},
        {"marker unchanged", true, playing, "PosNew", 20, 20, false, {}},
        {"silent without ShowNewPos", false, playing, "PosCur", 31, 31, false, {}},
        {"negative maximum stored as given", true, {}, "PosMax", -5, -5, true, {-1, 0, -5}},
        {"current above maximum stored as given",
         true,
         playing,
         "PosCur",
         150,
         150,
         true,
         {20, 150, 100}},
        {"NaN ignored", true, playing, "PosCur", nan, 30, false, {}},
    };
    for (const TCase& c : cases) {
        TSPGauge gauge;
        for (const auto& [name, value] : c.Before)
            gauge.setProperty(name, value);
        // Reports of position changes depend on this flag: in the silent case a real change with
        // the flag off emits nothing.
        gauge.SetShowNewPos(c.ShowNewPos);
        QSignalSpy reports(&gauge, &TSPGauge::NewPos);
        QSignalSpy seeks(&gauge, &TSPGauge::ChangePos);
        gauge.setProperty(c.Property, c.Value);
        // An exact comparison holds: even the NaN case keeps the previous 30 rather than storing
        // NaN.
        EXPECT_EQ(gauge.property(c.Property).toDouble(), c.Stored) << c.Name;
        ASSERT_EQ(reports.count(), c.Reported ? 1 : 0) << c.Name;
        // No setter emits ChangePos; only a click does.
        EXPECT_EQ(seeks.count(), 0) << c.Name;
        if (c.Reported) {
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(reports.at(0).at(i).toDouble(), c.Args[i]) << c.Name << " arg " << i;
        }
    }
}

TEST(SPGauge, OtherSettersStoreAsGiven) {
    struct TCase {
        const char* Property;
        QVariant Value;
    };
    const TCase cases[] = {
        {"Text", QStringLiteral("10:00:05 / 00:05")},
        {"ShowGrid", true},
        {"ShowNewPos", true},
        {"ShowInvertedText", true},
        {"UpdateInterval", 0}, // kept; only the timer reads it as 100
        {"UpdateInterval", 250},
        {"ColorFore", QColor(1, 2, 3)},
        {"ColorForeBorder", QColor(4, 5, 6)},
        {"ColorBack", QColor(7, 8, 9)},
        {"ColorBackBorder", QColor(10, 11, 12)},
        {"ColorNewPos", QColor(13, 14, 15)},
        {"ColorText", QColor(16, 17, 18)},
        {"ColorGrid", QColor(19, 20, 21)},
        {"ColorGridOver", QColor(22, 23, 24)},
        {"Font", TestFont()},
    };
    for (const TCase& c : cases) {
        TSPGauge gauge;
        // Each value first differs from the default, so equality after the set proves the setter
        // stored it; both UpdateInterval rows differ from the default 100.
        EXPECT_NE(gauge.property(c.Property), c.Value) << c.Property;
        gauge.setProperty(c.Property, c.Value);
        EXPECT_EQ(gauge.property(c.Property), c.Value) << c.Property;
    }
}

// Only changes to the picture's look repaint at once; position changes wait for a repaint asked
// for elsewhere, such as the AutoUpdate timer.
TEST(SPGauge, PositionSettersLeaveRepaintingToOthers) {
    struct TCase {
        const char* Name;
        std::function<void(TSPGauge&)> Change;
        bool Painted;
    };
    const TCase cases[] = {
        {"current", [](TSPGauge& g) { g.SetPosCur(40); }, false},
        {"maximum", [](TSPGauge& g) { g.SetPosMax(50); }, false},
        {"marker", [](TSPGauge& g) { g.SetPosNew(10); }, false},
        {"text", [](TSPGauge& g) { g.SetText(QStringLiteral("x")); }, true},
        {"colour", [](TSPGauge& g) { g.SetColorFore(Qt::red); }, true},
        {"grid", [](TSPGauge& g) { g.SetShowGrid(true); }, true},
    };
    for (const TCase& c : cases) {
        TSPGauge gauge;
        gauge.SetPosMax(100);
        // The gauge is shown and settled before counting starts, so any paint counted afterwards
        // comes from the change.
        ASSERT_TRUE(avtest::ShowSettled(gauge));
        avtest::TPaintCounter counter(gauge);
        c.Change(gauge);
        // A change only queues a paint; processing events lets a queued paint arrive before the
        // count is read.
        QCoreApplication::processEvents();
        EXPECT_EQ(counter.Paints > 0, c.Painted) << c.Name;
    }
}

TEST(SPGauge, AutoUpdateOwnsOneTimerWhileOn) {
    struct TCase {
        int Interval;
        int TimerInterval;
    };
    // Intervals of zero or below give the timer 100 ms, while the stored value stays as given.
    for (const TCase& c : {TCase{100, 100}, TCase{0, 100}, TCase{-20, 100}, TCase{250, 250}}) {
        TSPGauge gauge;
        gauge.SetUpdateInterval(c.Interval);
        gauge.SetAutoUpdate(true);
        // The second call must not add a second timer.
        gauge.SetAutoUpdate(true);
        const QList<QTimer*> timers = gauge.findChildren<QTimer*>();
        ASSERT_EQ(timers.size(), 1) << c.Interval;
        EXPECT_TRUE(timers.at(0)->isActive()) << c.Interval;
        EXPECT_EQ(timers.at(0)->interval(), c.TimerInterval) << c.Interval;
        EXPECT_TRUE(gauge.AutoUpdate());
        gauge.SetAutoUpdate(false);
        EXPECT_FALSE(gauge.AutoUpdate());
        // Switching off removes the timer object itself, not only stops it.
        EXPECT_TRUE(gauge.findChildren<QTimer*>().isEmpty()) << c.Interval;
    }
}

TEST(SPGauge, AutoUpdateTickRepaintsAndRereadsTheInterval) {
    TSPGauge gauge;
    gauge.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&gauge));
    gauge.SetAutoUpdate(true);
    auto* timer = gauge.findChild<QTimer*>();
    ASSERT_NE(timer, nullptr);
    // Paints pending from showing and from switching on are handled before the counter is
    // attached.
    QCoreApplication::processEvents();
    avtest::TPaintCounter counter(gauge);
    // Nothing else asks for a paint, so paints now come from the timer.
    gauge.SetUpdateInterval(30);
    // The running timer takes the new interval on a later tick rather than at once, so the wait
    // polls for it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return timer->interval() == 30; }, 10000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return counter.Paints >= 2; }, 10000));
}

TEST(SPGauge, LeftClickAsksToSeek) {
    struct TCase {
        int Width;
        double PosMax;
        int X;
        double Expected;
    };
    // The seek position is x / scale, with scale = (width - 1) / PosMax: 200 / 100 = 2 pixels per
    // unit, so x 101 gives 50.5; 627 / 3600 maps x 209 to 1200; 100 / 500 = 0.2 maps x 50 to 250.
    const TCase cases[] = {
        {201, 100, 0, 0},       {201, 100, 1, 0.5},   {201, 100, 101, 50.5},
        {201, 100, 200, 100},   {628, 3600, 0, 0},    {628, 3600, 627, 3600},
        {628, 3600, 209, 1200}, {101, 500, 100, 500}, {101, 500, 50, 250},
    };
    for (const TCase& c : cases) {
        TGaugeAt g({c.Width, 17}, c.PosMax, [](TSPGauge& gauge) {
            gauge.SetShowNewPos(true);
            gauge.SetPosCur(12.5);
        });
        QSignalSpy seeks(&g.Gauge, &TSPGauge::ChangePos);
        QSignalSpy reports(&g.Gauge, &TSPGauge::NewPos);
        // Row 8 is the middle of the 17 rows; the press and release together yield one ChangePos.
        QTest::mouseClick(&g.Gauge, Qt::LeftButton, {}, QPoint(c.X, 8));
        ASSERT_EQ(seeks.count(), 1) << c.Width << " at " << c.X;
        EXPECT_DOUBLE_EQ(seeks.at(0).at(0).toDouble(), c.Expected) << c.Width << " at " << c.X;
        // ChangePos carries the requested position first, then the unchanged current position and
        // maximum.
        EXPECT_EQ(seeks.at(0).at(1).toDouble(), 12.5);
        EXPECT_EQ(seeks.at(0).at(2).toDouble(), c.PosMax);
        EXPECT_DOUBLE_EQ(g.Gauge.PosNew(), c.Expected);
        // The click moves the marker without reporting it.
        EXPECT_EQ(reports.count(), 0);
    }
}

TEST(SPGauge, ClicksThatDoNotSeek) {
    struct TCase {
        const char* Name;
        double PosMax;
        bool ShowNewPos;
        bool Painted;
        Qt::MouseButton Button;
    };
    // A length of zero or below leaves the scale at 0, and without a paint there is no scale at
    // all; in every case the click neither seeks nor places a marker.
    const TCase cases[] = {
        {"no length (scale 0)", 0, true, true, Qt::LeftButton},
        {"negative length", -10, true, true, Qt::LeftButton},
        {"without ShowNewPos", 100, false, true, Qt::LeftButton},
        {"never painted (no scale yet)", 100, true, false, Qt::LeftButton},
        {"right button", 100, true, true, Qt::RightButton},
    };
    for (const TCase& c : cases) {
        TSPGauge gauge;
        gauge.resize(201, 17);
        gauge.SetPosMax(c.PosMax);
        gauge.SetShowNewPos(c.ShowNewPos);
        if (c.Painted)
            gauge.grab();
        QSignalSpy seeks(&gauge, &TSPGauge::ChangePos);
        QTest::mouseClick(&gauge, c.Button, {}, QPoint(100, 8));
        EXPECT_EQ(seeks.count(), 0) << c.Name;
        EXPECT_EQ(gauge.PosNew(), -1) << c.Name;
    }
}

TEST(SPGaugeMouse, MarkerFollowsTheMouse) {
    TGaugeAt g({201, 17}, 100, [](TSPGauge& gauge) { gauge.SetShowNewPos(true); });
    QSignalSpy reports(&g.Gauge, &TSPGauge::NewPos);
    // At 2 pixels per unit, x 51 gives 25.5, and x 0 and x 200 give the two ends of the length.
    for (const auto& [x, expected] : {std::pair{50, 25.0}, {51, 25.5}, {0, 0.0}, {200, 100.0}}) {
        MoveMouse(g.Gauge, QPoint(x, 5));
        EXPECT_DOUBLE_EQ(g.Gauge.PosNew(), expected) << x;
        // Position setters do not repaint, so the picture is taken again after each move.
        g.Paint();
        // The marker's right column is the mouse's.
        EXPECT_EQ(ColumnsOf(g.Image, 8, NewPosColor), (std::set<int>{std::max(x - 1, 0), x})) << x;
    }
    // Movement is not reported.
    EXPECT_EQ(reports.count(), 0);
}

TEST(SPGaugeMouse, MovementWithoutShowNewPosLeavesTheMarker) {
    TGaugeAt g({201, 17}, 100);
    MoveMouse(g.Gauge, QPoint(50, 5));
    // The marker stays at its -1 default.
    EXPECT_EQ(g.Gauge.PosNew(), -1);
}

TEST(SPGaugeMouse, EnteringOrLeavingRemovesTheMarker) {
    TGaugeAt g({201, 17}, 100, [](TSPGauge& gauge) {
        gauge.SetShowNewPos(true);
        gauge.SetPosCur(30);
    });
    // x 50 at 2 pixels per unit places the marker at 25.
    MoveMouse(g.Gauge, QPoint(50, 5));
    ASSERT_EQ(g.Gauge.PosNew(), 25);
    QSignalSpy reports(&g.Gauge, &TSPGauge::NewPos);

    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&g.Gauge, &leave);
    EXPECT_EQ(g.Gauge.PosNew(), -1);
    // Through the setter: the owner hears of it and can clear its text.
    ASSERT_EQ(reports.count(), 1);
    EXPECT_EQ(reports.at(0).at(0).toDouble(), -1);
    // The report carries the current position 30 that was set before the first paint.
    EXPECT_EQ(reports.at(0).at(1).toDouble(), 30);
    g.Paint();
    EXPECT_TRUE(ColumnsOf(g.Image, 8, NewPosColor).empty());

    // With ShowNewPos on, this set is itself reported, which is why the spy is cleared next.
    g.Gauge.SetPosNew(70);
    reports.clear();
    // The local, scene and global positions; the marker is cleared whatever the position.
    QEnterEvent enter(QPointF(10, 5), QPointF(10, 5), g.Gauge.mapToGlobal(QPointF(10, 5)));
    QCoreApplication::sendEvent(&g.Gauge, &enter);
    EXPECT_EQ(g.Gauge.PosNew(), -1);
    EXPECT_EQ(reports.count(), 1);
}

TEST(SPGaugePainting, PlayedPartReachesItsPosition) {
    const QSize size(201, 17); // 2 pixels per unit over a length of 100
    struct TCase {
        double PosMax;
        double PosCur;
        int Right; // played columns
    };
    // Right is PosCur × scale with the fraction dropped, plus one, kept between 1 and the width:
    // 30 × 2 = 60 gives 61, 30.7 × 2 = 61.4 gives 62, 99.9 × 2 = 199.8 gives 200, 1845 × 200 /
    // 3600 = 102.5 gives 103, 150 gives 301 capped to 201 and -5 gives 1; a length of zero or
    // below gives 0, with no played part.
    const TCase cases[] = {
        {100, 30, 61},   {100, 30.7, 62}, {100, 0, 1},       {100, -5, 1},
        {100, 100, 201}, {100, 150, 201}, {100, 99.9, 200},  {0, 50, 0},
        {-10, 5, 0},     {0.3, 0.3, 201}, {3600, 1845, 103},
    };
    for (const TCase& c : cases) {
        const TGaugeAt g(size, c.PosMax, [&](TSPGauge& gauge) { gauge.SetPosCur(c.PosCur); });
        ASSERT_EQ(g.Image.size(), size);
        int wrong = 0;
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                if (PixelAt(g.Image, x, y) != BarColor(size, c.Right, x, y) && ++wrong < 4)
                    ADD_FAILURE() << c.PosMax << "/" << c.PosCur << " at " << x << "," << y << " "
                                  << Rgb(PixelAt(g.Image, x, y));
        EXPECT_EQ(wrong, 0) << c.PosMax << "/" << c.PosCur;
    }
}

TEST(SPGaugePainting, NoLengthDrawsOnlyTheBackground) {
    // With no length, ShowGrid, a marker position and a played position still draw nothing but the
    // background, and the scale stays 0 after painting.
    for (const double posMax : {0.0, -30.0}) {
        const TGaugeAt g({201, 17}, posMax, [](TSPGauge& gauge) {
            gauge.SetShowGrid(true);
            gauge.SetShowNewPos(true);
            gauge.SetPosCur(20);
        });
        for (int y = 0; y < 17; ++y)
            for (int x = 0; x < 201; ++x)
                ASSERT_EQ(Rgb(PixelAt(g.Image, x, y)), Rgb(BarColor({201, 17}, 0, x, y)))
                    << posMax << " at " << x << "," << y;
        EXPECT_EQ(g.Gauge.Scale(), 0);
    }
}

TEST(SPGaugePainting, GridMarksEveryTenUnitsSolidEveryMinute) {
    struct TCase {
        double PosMax;
        int Width;
        double PosCur;
        std::set<int> Over;  // mark columns over the played part
        std::set<int> Empty; // mark columns over the empty part
        std::set<int> Solid;
    };
    // Marks sit at trunc(i × 10 × scale) for each i from 1 while i × 10 does not exceed the
    // length, and every sixth is solid: 125 at 2 pixels per unit gives columns 20 to 240 with 120
    // and 240 solid; 0.75 pixel per unit gives 7, 15, 22 and so on; a length of 9.9 gives no mark.
    const TCase cases[] = {
        // 2 pixels per unit: a mark every 20 pixels, 10..120 s.
        {125, 251, 35, {20, 40, 60}, {80, 100, 120, 140, 160, 180, 200, 220, 240}, {120, 240}},
        // Five dotted marks, 10..50 s, none solid.
        {59, 119, 0, {}, {20, 40, 60, 80, 100}, {}},
        // A mark at the played second itself is not yet "over".
        {60, 121, 40.9, {20, 40, 60}, {80, 100, 120}, {120}},
        {60, 121, 41, {20, 40, 60, 80}, {100, 120}, {120}},
        // trunc(i * 10 * scale) at 0.75 pixel per unit.
        {120, 91, 0, {}, {7, 15, 22, 30, 37, 45, 52, 60, 67, 75, 82, 90}, {45, 90}},
        {9.9, 100, 0, {}, {}, {}},
    };
    for (const TCase& c : cases) {
        const TGaugeAt g({c.Width, 17}, c.PosMax, [&](TSPGauge& gauge) {
            gauge.SetShowGrid(true);
            gauge.SetPosCur(c.PosCur);
        });
        const std::string name = std::to_string(c.PosMax) + " at " + std::to_string(c.PosCur);
        // Every mark starts in row 1.
        EXPECT_EQ(ColumnsOf(g.Image, 1, GridOver), c.Over) << name;
        EXPECT_EQ(ColumnsOf(g.Image, 1, Grid), c.Empty) << name;
        // The top border row never carries a mark.
        EXPECT_TRUE(ColumnsOf(g.Image, 0, Grid).empty()) << name;
        std::set<int> marks = c.Over;
        marks.insert(c.Empty.begin(), c.Empty.end());
        for (const int x : marks) {
            const QColor color = c.Over.count(x) ? GridOver : Grid;
            // Solid marks run to the bottom row; dotted ones light every other row.
            for (int y = 1; y < 17; ++y) {
                // Dotted marks light the odd rows 1 to 15 and leave the bottom row 16 dark; solid
                // marks light every row from 1 to 16.
                const bool lit = c.Solid.count(x) || y % 2 == 1;
                EXPECT_EQ(PixelAt(g.Image, x, y) == color, lit) << name << " at " << x << "," << y;
            }
        }
    }
    // Without ShowGrid no marks.
    const TGaugeAt plain({251, 17}, 125, [](TSPGauge& gauge) { gauge.SetPosCur(35); });
    EXPECT_TRUE(ColumnsOf(plain.Image, 1, Grid).empty());
    EXPECT_TRUE(ColumnsOf(plain.Image, 1, GridOver).empty());
}

TEST(SPGaugePainting, MarkerIsTwoPixelsWideUnderThePosition) {
    struct TCase {
        const char* Name;
        bool ShowNewPos;
        double PosNew;
        std::set<int> Columns;
    };
    // The marker's right column is PosNew × scale rounded, and the marker reaches one column to
    // the left of it: 25 × 2 = 50 gives 49 and 50, 25.3 × 2 = 50.6 gives 50 and 51, 0 gives only
    // column 0, -0.9 gives -2 and nothing visible, and 100.5, past the length, draws nothing even
    // though column 200 would fit.
    const TCase cases[] = {
        {"middle", true, 25, {49, 50}},
        {"fraction rounds", true, 25.3, {50, 51}},
        {"start", true, 0, {0}},
        {"end", true, 100, {199, 200}},
        {"none", true, -1, {}},
        {"just above none", true, -0.9, {}}, // at x -2, outside the picture
        {"beyond the length", true, 100.5, {}},
        {"without ShowNewPos", false, 25, {}},
    };
    for (const TCase& c : cases) {
        const TGaugeAt g({201, 17}, 100, [&](TSPGauge& gauge) {
            gauge.SetShowNewPos(c.ShowNewPos);
            gauge.SetPosNew(c.PosNew);
            gauge.SetPosCur(60);
        });
        for (int y = 0; y < 17; ++y) {
            // From row 1 to the row above the bottom one.
            const std::set<int> expected = y >= 1 && y <= 15 ? c.Columns : std::set<int>{};
            EXPECT_EQ(ColumnsOf(g.Image, y, NewPosColor), expected) << c.Name << " row " << y;
        }
    }
}

TEST(SPGaugePainting, TextIsCentred) {
    for (const QString& text : {QStringLiteral("10:00:05 / 00:05"), QStringLiteral("I"),
                                QStringLiteral("01:05:00 / 01:05:00")}) {
        const QSize size(301, 31);
        const TGaugeAt g(size, 100, [&](TSPGauge& gauge) { gauge.SetText(text); });
        const QFontMetrics metrics(TestFont(), &g.Image);
        // The box is centred with the odd pixel going to the left margin: on a width of 301, a
        // text 100 pixels wide starts at (301 - 100 + 1) / 2 = 101; vertically it uses the font's
        // full height rather than the glyphs' ink.
        const QRect box((size.width() - metrics.horizontalAdvance(text) + 1) / 2,
                        (size.height() - metrics.height()) / 2, metrics.horizontalAdvance(text),
                        metrics.height());
        const QRect ink = InkOf(g.Image, TextColor);
        ASSERT_FALSE(ink.isEmpty()) << text.toStdString();
        // The ink may reach one pixel past the advance on either side, because of glyph bearings.
        EXPECT_TRUE(box.adjusted(-1, 0, 1, 0).contains(ink)) << text.toStdString();
        // As far from the left edge as from the right; glyph bearings allow a few pixels.
        const int left = ink.left();
        const int right = size.width() - 1 - ink.right();
        EXPECT_LE(std::abs(left - right), 3) << text.toStdString() << " " << left << " " << right;
        // The ink sits in the middle rows, whatever the font's height.
        EXPECT_LE(std::abs(ink.top() - (size.height() - 1 - ink.bottom())), 4)
            << text.toStdString();
    }
}

TEST(SPGaugePainting, InvertedTextReadsOverBothParts) {
    // Twenty wide letters give one run of ink long enough to span both parts of the bar.
    const QString text = QStringLiteral("MMMMMMMMMMMMMMMMMMMM");
    for (const bool inverted : {false, true}) {
        // The played part ends at column 150, in the middle of the text.
        const TGaugeAt g({301, 17}, 100, [&](TSPGauge& gauge) {
            gauge.SetPosCur(50);
            gauge.SetText(text);
            gauge.SetShowInvertedText(inverted);
        });
        // With black text, the xor leaves p xor white, the inverse of whatever lies under each
        // glyph pixel, so ink over the played part is Inverse(Fore) and ink over the empty part is
        // Inverse(Back).
        const QRect overPlayed = InkOf(g.Image, Inverse(Fore));
        const QRect overEmpty = InkOf(g.Image, Inverse(Back));
        const QRect plain = InkOf(g.Image, TextColor);
        if (inverted) {
            ASSERT_FALSE(overPlayed.isEmpty());
            ASSERT_FALSE(overEmpty.isEmpty());
            // At 3 pixels per unit, 50 puts the played part's last column, a ForeBorder column
            // belonging to neither colour, at 150, so inverted ink left of it lies over Fore and
            // ink right of it lies over Back.
            EXPECT_LT(overPlayed.right(), 150);
            EXPECT_GT(overEmpty.left(), 150);
            EXPECT_TRUE(plain.isEmpty());
        } else {
            EXPECT_TRUE(overPlayed.isEmpty());
            EXPECT_TRUE(overEmpty.isEmpty());
            ASSERT_FALSE(plain.isEmpty());
            EXPECT_LT(plain.left(), 150);
            EXPECT_GT(plain.right(), 150);
        }
        // The xor leaves the rest of the bar as it was.
        EXPECT_EQ(PixelAt(g.Image, 5, 8), Fore) << inverted;
        EXPECT_EQ(PixelAt(g.Image, 295, 8), Back) << inverted;
    }
}

TEST(SPGaugePainting, InvertedTextUsesTheComplementOfItsColour) {
    // Text colour c is drawn as (c xor white) and xor-ed on: over a pixel p it shows
    // p xor c xor white.
    const QColor text(0x10, 0x80, 0xF0);
    // A length of 0 leaves the whole bar Back, so every text pixel lands on the same colour.
    const TGaugeAt g({301, 17}, 0, [&](TSPGauge& gauge) {
        gauge.SetText(QStringLiteral("MMMM"));
        gauge.SetColorText(text);
        gauge.SetShowInvertedText(true);
    });
    // The colour bits of both colours are combined, and the or sets the alpha byte to opaque; with
    // Back 0xDC in each channel, this gives (0x33,0xA3,0xD3).
    const QColor expected = QColor::fromRgb((Back.rgb() ^ text.rgb() ^ 0xFFFFFF) | 0xFF000000);
    EXPECT_FALSE(InkOf(g.Image, expected).isEmpty()) << Rgb(expected);
}
