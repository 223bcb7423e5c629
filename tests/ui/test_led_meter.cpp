// The level meter: setter rules, segment colours, the painted image, resize rule, popup menu.
#include "PaintCounter.h"

#include "options/Options.h"
#include "ui/options/OptionBinder.h"
#include "ui/widgets/LedMeter.h"

#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

using namespace av;

namespace {

// The main window's meter: darker unlit colours, divider frames, a 7-pixel label font.
void ApplyMainWindowSettings(TLedMeter& led) {
    // Per the colour cases below, 11520 reads as (0,45,0), 21331 as (83,83,0) and 64 as (64,0,0):
    // the red value sits in the low byte.
    led.SetColorInactive1(ColorFromBgr(11520));
    led.SetColorInactive2(ColorFromBgr(21331));
    led.SetColorInactive3(ColorFromBgr(64));
    led.SetDivider(true);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(7);
    led.SetFont(font);
}

TLedLook MainWindowLook() {
    TLedLook look;
    // With the default PositionMin of -42 and no StepCountAuto, the step is 42/64 = 0.65625 dB,
    // and the segments run from -64 up to -1.
    look.StepCount = 64; // a 646-pixel meter
    look.ColorInactive = {ColorFromBgr(11520), ColorFromBgr(21331), ColorFromBgr(64)};
    look.Divider = true;
    return look;
}

// One segment per dB from -42 dB.
TLedLook OneDbLook(bool gradient, double low, double mid) {
    // With the default PositionMin of -42, 42 segments give a step of exactly 1 dB, so segment j
    // stands for j dB and the blend ends can be read directly.
    TLedLook look;
    look.StepCount = 42;
    look.Gradient = gradient;
    look.PositionLow = low;
    look.PositionMid = mid;
    return look;
}

// Colours are compared as "(r,g,b)" strings. This leaves out alpha and colour spec, and a failure
// prints readable components.
std::string Rgb(const QColor& c) {
    return QStringLiteral("(%1,%2,%3)").arg(c.red()).arg(c.green()).arg(c.blue()).toStdString();
}

QColor PixelAt(const QImage& image, int x, int y) {
    // toRgb makes red(), green() and blue() read the same way whatever format the image uses.
    return QColor(image.pixel(x, y)).toRgb();
}

bool IsBlack(const QImage& image, int x, int y) {
    // The mask drops the alpha byte, so an opaque black pixel counts as black.
    return (image.pixel(x, y) & 0xFFFFFF) == 0;
}

// True when some pixel in columns [x1, x2) and rows [y1, y2) is not black.
bool HasInk(const QImage& image, int x1, int x2, int y1, int y2) {
    // The ranges are clamped to the image, so callers can pass windows such as x - 6 near column 0
    // without reading outside it.
    for (int y = std::max(0, y1); y < std::min(y2, image.height()); ++y)
        for (int x = std::max(0, x1); x < std::min(x2, image.width()); ++x)
            if (!IsBlack(image, x, y))
                return true;
    return false;
}

// The colour a segment shows when lit (or not), whatever the bar's level.
QColor SegmentColor(const TLedLook& look, int j, bool lit) {
    // A level of 0 dB is the top of the scale and lights every segment. -1000 lies below any
    // segment, so the colour comes out unlit.
    return TLedScale(look).Color(j, lit ? 0.0 : -1000.0);
}

} // namespace

TEST(LedMeter, StartsWithItsDefaults) {
    TLedMeter led;
    const std::vector<std::pair<const char*, QVariant>> defaults = {
        {"AutoRedrawVolume", false},
        {"AutoMaxCalc", false},
        {"ColorInactive1", QColor(0, 85, 0)},
        {"ColorInactive2", QColor(128, 128, 0)},
        {"ColorInactive3", QColor(128, 0, 0)},
        {"ColorActive1", QColor(0, 128, 0)},
        {"ColorActive2", QColor(255, 255, 0)},
        {"ColorActive3", QColor(255, 0, 0)},
        {"LablelCount", 12},
        {"StepCount", 100},
        {"StepCountAuto", false},
        {"VolumeLeft", -91.0},
        {"VolumeRight", -91.0},
        {"VolumeLeftMax", -91.0},
        {"VolumeRightMax", -91.0},
        {"PositionMin", -42.0},
        {"PositionLow", -12.0},
        {"PositionMid", -3.0},
        {"Stereo", true},
        {"Divider", false},
        {"Gradient", true},
        {"SmoothVolume", false},
        {"NoText", false},
        {"SplitSize", 0},
        {"NoMenu", false},
    };
    // Properties are read by name through Qt's meta-object. A misspelt or undeclared name yields
    // an invalid QVariant and fails against its expected value.
    for (const auto& [name, value] : defaults)
        EXPECT_EQ(led.property(name), value) << name;
    EXPECT_EQ(led.Style(), TLedMeter::lsHorizontal);
    // The default style lies across, with a size of 250 by 40.
    EXPECT_EQ(led.size(), QSize(250, 40));
}

TEST(LedMeter, SettersStoreByTheirRules) {
    using TSteps = std::vector<std::pair<const char*, QVariant>>;
    // Stores a level exactly, then returns to the averaging rule.
    const auto held = [](const char* volume, double level) {
        // SmoothVolume stores a level exactly. Switching it back off makes the next set use the
        // averaging rule, so a case starts from a known stored level.
        return TSteps{{"SmoothVolume", true}, {volume, level}, {"SmoothVolume", false}};
    };
    struct TCase {
        const char* Name;
        TSteps Before;
        const char* Property;
        QVariant Value;
        // When Read names another property, the case checks a side effect. An example is the peak
        // that follows a level under AutoMaxCalc.
        const char* Read; // the property to read back; nullptr: the one set
        QVariant Expected;
    };
    // Worked numbers: (-40 + -20) / 2 = -30. From the -91 start, (-91 + -20) / 2 = -55.5. (-10 +
    // -91) / 2 = -50.5. (-40 + 20) / 2 = -10, so folding happens after the mean; folding first
    // would give -30. PositionLow is kept between PositionMin and PositionMid, and PositionMid is
    // kept at or above PositionLow.
    const TCase cases[] = {
        {"mean of new and stored level", held("VolumeLeft", -40), "VolumeLeft", -20.0, nullptr,
         -30.0},
        {"the stored level again changes nothing", held("VolumeLeft", -40), "VolumeLeft", -40.0,
         nullptr, -40.0},
        {"first level after none", {}, "VolumeRight", -20.0, nullptr, -55.5},
        {"no level sinks the bar halfway", held("VolumeRight", -10), "VolumeRight", -91.0, nullptr,
         -50.5},
        {"positive level folded after the mean", held("VolumeLeft", -40), "VolumeLeft", 20.0,
         nullptr, -10.0},
        {"smooth level stored as given",
         {{"SmoothVolume", true}},
         "VolumeRight",
         -7.5,
         nullptr,
         -7.5},
        {"smooth positive level folded",
         {{"SmoothVolume", true}},
         "VolumeLeft",
         6.0,
         nullptr,
         -6.0},
        {"peak folded", {}, "VolumeLeftMax", 5.0, nullptr, -5.0},
        {"peak stored", {}, "VolumeRightMax", -12.0, nullptr, -12.0},
        {"peak follows with AutoMaxCalc",
         {{"AutoMaxCalc", true}, {"SmoothVolume", true}},
         "VolumeLeft",
         -10.0,
         "VolumeLeftMax",
         -10.0},
        {"higher peak kept with AutoMaxCalc",
         {{"AutoMaxCalc", true}, {"SmoothVolume", true}, {"VolumeRightMax", -5.0}},
         "VolumeRight",
         -10.0,
         "VolumeRightMax",
         -5.0},
        {"peak stays without AutoMaxCalc",
         {{"SmoothVolume", true}},
         "VolumeLeft",
         -10.0,
         "VolumeLeftMax",
         -91.0},
        {"scale start not below -90.3", {}, "PositionMin", -100.0, nullptr, -90.3},
        {"scale start folded", {}, "PositionMin", 20.0, nullptr, -20.0},
        {"scale start -90 kept", {}, "PositionMin", -90.0, nullptr, -90.0},
        {"boundary 1 pulled down to boundary 2", {}, "PositionLow", -2.0, nullptr, -3.0},
        {"boundary 1 pulled up to the scale start", {}, "PositionLow", -50.0, nullptr, -42.0},
        {"boundary 1 folded", {}, "PositionLow", 15.0, nullptr, -15.0},
        {"boundary 2 pulled up to boundary 1", {}, "PositionMid", -20.0, nullptr, -12.0},
        {"boundary 2 folded", {}, "PositionMid", 1.0, nullptr, -1.0},
        {"at least 24 segments", {}, "StepCount", 10, nullptr, 24},
        {"segments stored", {}, "StepCount", 64, nullptr, 64},
        {"no divisions become one", {}, "LablelCount", 0, nullptr, 1},
        {"divisions stored", {}, "LablelCount", 5, nullptr, 5},
    };
    for (const TCase& c : cases) {
        // Each case gets a fresh meter, so one case's Before steps never reach the next.
        TLedMeter led;
        for (const auto& [name, value] : c.Before)
            ASSERT_TRUE(led.setProperty(name, value)) << c.Name;
        ASSERT_TRUE(led.setProperty(c.Property, c.Value)) << c.Name;
        const QVariant stored = led.property(c.Read ? c.Read : c.Property);
        // Levels and bounds are compared with EXPECT_DOUBLE_EQ so that averaging rounding does not
        // fail them. Integer properties are compared exactly.
        if (c.Expected.typeId() == QMetaType::Double)
            EXPECT_DOUBLE_EQ(stored.toDouble(), c.Expected.toDouble()) << c.Name;
        else
            EXPECT_EQ(stored, c.Expected) << c.Name;
    }
}

TEST(LedMeter, RangeEventFiresOnlyForChangedScaleBounds) {
    struct TCase {
        const char* Property;
        QVariant Value;
        int Fired;
    };
    // Setting -42 to PositionMin or -3 to PositionMid repeats the default and fires nothing.
    // PositionLow moves from -12 to -10 and fires. Level and segment-count changes never fire.
    const TCase cases[] = {
        {"PositionMin", -60.0, 1}, {"PositionMin", -42.0, 0}, {"PositionLow", -10.0, 1},
        {"PositionMid", -2.0, 1},  {"PositionMid", -3.0, 0},  {"VolumeLeft", -10.0, 0},
        {"StepCount", 50, 0},
    };
    for (const TCase& c : cases) {
        TLedMeter led;
        // Each case gets a new meter and spy, so the count holds only that one set.
        QSignalSpy fired(&led, &TLedMeter::LedRangeChange);
        led.setProperty(c.Property, c.Value);
        EXPECT_EQ(fired.count(), c.Fired) << c.Property << " " << c.Value.toDouble();
    }
}

TEST(LedMeter, ScaleBoundsFollowTheOptionsBothWays) {
    TOptions options;
    // The binder carries option changes to the meter's properties and meter changes back to the
    // options, as the asserts below show.
    TOptionBinder binder(options);
    TLedMeter led;
    ASSERT_TRUE(
        binder.Bind(QStringLiteral("Led_PositionMin"), &led, QStringLiteral("PositionMin")));
    ASSERT_TRUE(
        binder.Bind(QStringLiteral("Led_PositionLow"), &led, QStringLiteral("PositionLow")));
    ASSERT_TRUE(
        binder.Bind(QStringLiteral("Led_PositionMid"), &led, QStringLiteral("PositionMid")));

    options.SetLed_PositionMin(-60);
    EXPECT_DOUBLE_EQ(led.PositionMin(), -60);
    // A value the meter refuses comes back to the options as the meter holds it.
    options.SetLed_PositionMin(-100);
    EXPECT_DOUBLE_EQ(led.PositionMin(), -90.3);
    EXPECT_DOUBLE_EQ(options.Led_PositionMin(), -90.3);
    // -2 lies above PositionMid (-3), so the meter pulls it down to -3, and that value reaches the
    // options.
    options.SetLed_PositionLow(-2);
    EXPECT_DOUBLE_EQ(led.PositionLow(), -3);
    EXPECT_DOUBLE_EQ(options.Led_PositionLow(), -3);

    // Action 4 is "-24 ... 0 dB". A menu choice on the meter flows back into the options, and so
    // does a plain setter call.
    led.Menu()->actions().at(4)->trigger();
    EXPECT_DOUBLE_EQ(options.Led_PositionMin(), -24);
    led.SetPositionMid(-1);
    EXPECT_DOUBLE_EQ(options.Led_PositionMid(), -1);
}

TEST(LedMeter, PopupMenuChoosesTheScaleStart) {
    TLedMeter led;
    QStringList captions;
    for (const QAction* action : led.Menu()->actions())
        captions.append(action->text());
    // There are five fixed scale starts. Their order is relied on by index below: 0 gives -90, 4
    // gives -24.
    EXPECT_EQ(captions, (QStringList{"-90 ... 0 dB", "-78 ... 0 dB", "-60 ... 0 dB", "-42 ... 0 dB",
                                     "-24 ... 0 dB"}));

    QSignalSpy fired(&led, &TLedMeter::LedRangeChange);
    led.Menu()->actions().at(4)->trigger();
    EXPECT_DOUBLE_EQ(led.PositionMin(), -24);
    EXPECT_EQ(fired.count(), 1);
    // With StepCountAuto the segments are 1 dB each, so the first segment equals the chosen start:
    // -24.
    led.SetStepCountAuto(true);
    EXPECT_EQ(TLedScale(led.Look()).First(), -24);

    led.Menu()->actions().at(0)->trigger();
    // The menu sets -90 itself, not the -90.3 floor of the setter.
    EXPECT_DOUBLE_EQ(led.PositionMin(), -90);
    EXPECT_EQ(fired.count(), 2);
}

// With NoMenu the event is left unaccepted. Under Qt's rules it then goes on to the parent widget.
TEST(LedMeter, RightClickShowsTheMenuUnlessNoMenu) {
    for (const bool noMenu : {false, true}) {
        TLedMeter led;
        led.SetNoMenu(noMenu);
        led.show();
        // The position is in widget coordinates and the global one is mapped from it, as a real
        // right click would give.
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                                led.mapToGlobal(QPoint(5, 5)));
        QCoreApplication::sendEvent(&led, &event);
        EXPECT_EQ(led.Menu()->isVisible(), !noMenu) << noMenu;
        EXPECT_EQ(event.isAccepted(), !noMenu) << noMenu;
        // The popup is closed before the next round so its visibility starts false.
        led.Menu()->hide();
    }
}

TEST(LedMeter, StyleTurnsAMeterThatLiesAcross) {
    struct TCase {
        QSize Before;
        std::vector<TLedMeter::TLedStyles> Styles;
        QSize After;
    };
    // Only a meter that lies across (wider than high) has width and height swapped on turning
    // vertical. A tall or square one keeps its size, and turning back swaps again.
    const TCase cases[] = {
        {{250, 40}, {TLedMeter::lsVertical}, {40, 250}},
        {{40, 250}, {TLedMeter::lsVertical}, {40, 250}},
        {{250, 40}, {TLedMeter::lsVertical, TLedMeter::lsHorizontal}, {250, 40}},
        {{300, 300}, {TLedMeter::lsVertical}, {300, 300}},
    };
    for (const TCase& c : cases) {
        TLedMeter led;
        led.resize(c.Before);
        for (const TLedMeter::TLedStyles style : c.Styles)
            led.SetStyle(style);
        EXPECT_EQ(led.size(), c.After) << c.Before.width() << "x" << c.Before.height();
    }
}

TEST(LedMeter, LevelsRepaintOnlyWithAutoRedrawVolume) {
    struct TCase {
        const char* Name;
        bool AutoRedraw;
        std::function<void(TLedMeter&)> Change;
        bool Painted;
    };
    const TCase cases[] = {
        {"level", false, [](TLedMeter& led) { led.SetVolumeLeft(-10); }, false},
        {"peak", false, [](TLedMeter& led) { led.SetVolumeRightMax(-10); }, false},
        {"level with AutoRedrawVolume", true, [](TLedMeter& led) { led.SetVolumeLeft(-10); }, true},
        {"scale start", false, [](TLedMeter& led) { led.SetPositionMin(-60); }, true},
        {"segment count", false, [](TLedMeter& led) { led.SetStepCount(50); }, true},
    };
    for (const TCase& c : cases) {
        TLedMeter led;
        // AutoRedrawVolume is set before showing, so it is in force when the change comes.
        led.SetAutoRedrawVolume(c.AutoRedraw);
        // The counter is attached only after the first paints have settled, so it counts just the
        // paints caused by the change.
        ASSERT_TRUE(avtest::ShowSettled(led));
        avtest::TPaintCounter counter(led);
        c.Change(led);
        // Repaints from update() are queued, and processEvents delivers them before the count is
        // read.
        QCoreApplication::processEvents();
        EXPECT_EQ(counter.Paints > 0, c.Painted) << c.Name;
    }
}

TEST(LedMeter, ResizeGivesOneSegmentPerTenPixels) {
    struct TCase {
        TLedMeter::TLedStyles Style;
        QSize Size;
        int Steps;
    };
    // The segment count is the length along the bar divided by ten, dropping the fraction. Width
    // is used lying across and height standing up: 646 gives 64, 1009 gives 100, and 200 gives 20,
    // which the setter raises to 24.
    const TCase cases[] = {
        {TLedMeter::lsHorizontal, {646, 37}, 64},
        {TLedMeter::lsVertical, {80, 646}, 64},
        {TLedMeter::lsVertical, {80, 1009}, 100},
        {TLedMeter::lsHorizontal, {200, 37}, 24}, // the setter's lower bound
    };
    for (const TCase& c : cases) {
        TLedMeter led;
        led.SetStyle(c.Style);
        led.resize(c.Size);
        LedResize(led);
        EXPECT_EQ(led.StepCount(), c.Steps) << c.Size.width() << "x" << c.Size.height();
    }
    TLedMeter led;
    led.resize(646, 37);
    LedResize(led);
    // The step follows the resized count: 42 dB over 64 segments.
    EXPECT_DOUBLE_EQ(TLedScale(led.Look()).Step(), 42.0 / 64);
}

TEST(LedScale, NearestRoundsHalvesToEven) {
    // Halves go to the even neighbour (2.5 gives 2, -7.5 gives -8), other values go to the nearest
    // whole number, and NaN gives 0.
    const std::pair<double, int> cases[] = {
        {2.5, 2},   {3.5, 4},     {-7.5, -8},
        {-6.5, -6}, {-1.5, -2},   {-0.4, 0},
        {1.6, 2},   {-64.0, -64}, {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const auto& [x, expected] : cases)
        EXPECT_EQ(Nearest(x), expected) << x;
}

TEST(LedScale, ColoursReadRedInTheLowByte) {
    // Red comes from the low byte, green from the middle byte and blue from the third byte. For
    // example, 0x123456 reads as (0x56,0x34,0x12).
    const std::pair<quint32, QColor> cases[] = {
        {21760, QColor(0, 85, 0)},  {32896, QColor(128, 128, 0)},
        {128, QColor(128, 0, 0)},   {11520, QColor(0, 45, 0)},
        {21331, QColor(83, 83, 0)}, {0x123456, QColor(0x56, 0x34, 0x12)},
    };
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(ColorFromBgr(value), expected) << value;
}

TEST(LedScale, StepAndSegmentNumbers) {
    struct TCase {
        double Min;
        int StepCount;
        bool Auto;
        double Step;
        int First;
        double Divisions;
    };
    // Without StepCountAuto, Step = -PositionMin / StepCount and First = -StepCount. With it, Step
    // is 1 and First is the start rounded (-90.3 gives -90). In both cases Divisions =
    // -PositionMin / Step: -90.3 / 1 = 90.3.
    const TCase cases[] = {
        {-42, 100, false, 0.42, -100, 100},
        {-42, 64, false, 42.0 / 64, -64, 64},
        {-42, 64, true, 1, -42, 42},
        {-90.3, 24, true, 1, -90, 90.3},
        {-90.3, 90, false, 90.3 / 90, -90, 90},
        {-24, 24, false, 1, -24, 24},
    };
    for (const TCase& c : cases) {
        TLedLook look;
        look.PositionMin = c.Min;
        look.StepCount = c.StepCount;
        look.StepCountAuto = c.Auto;
        const TLedScale scale(look);
        EXPECT_DOUBLE_EQ(scale.Step(), c.Step) << c.Min << " " << c.StepCount;
        EXPECT_EQ(scale.First(), c.First) << c.Min << " " << c.StepCount;
        EXPECT_DOUBLE_EQ(scale.Divisions(), c.Divisions) << c.Min << " " << c.StepCount;
        EXPECT_TRUE(scale.HasSegments());
    }
    TLedLook flat;
    flat.PositionMin = 0;
    // A scale starting at 0 dB spans nothing, so there is nothing to divide into segments.
    EXPECT_FALSE(TLedScale(flat).HasSegments());
}

TEST(LedScale, SegmentColours) {
    struct TCase {
        const char* Name;
        TLedLook Look;
        int Segment;
        bool Lit;
        QColor Expected;
    };
    const TLedLook main = MainWindowLook();
    // The numbers fit a blend taken at each segment's level j × step. Yellow sits at Nearest of
    // the mean of the two boundaries: (-12 + -3) / 2 = -7.5 gives -8. Red sits at Nearest of half
    // of PositionMid: -1.5 gives -2. Segment -40 is at -26.25 dB, 15.75/34 of the way from green
    // to yellow, giving red 118 and green 187.
    const TCase cases[] = {
        // Green at -42 dB blends to yellow at -8 dB, then to red at -2 dB.
        {"bottom", main, -64, true, QColor(0, 128, 0)},
        {"-26 dB", main, -40, true, QColor(118, 187, 0)},
        {"last below -8 dB", main, -13, true, QColor(251, 253, 0)},
        {"first from -8 dB", main, -12, true, QColor(255, 250, 0)},
        {"last below -2 dB", main, -4, true, QColor(255, 27, 0)},
        {"first from -2 dB", main, -3, true, QColor(255, 0, 0)},
        {"0 dB", main, 0, true, QColor(255, 0, 0)},
        {"unlit bottom", main, -64, false, QColor(0, 45, 0)},
        {"unlit from -8 dB", main, -12, false, QColor(83, 81, 0)},
        {"unlit top", main, -3, false, QColor(64, 0, 0)},
        // The blend ends are whole dB, halves to even: -6.5 gives -6.
        {"half-way rounded to even", OneDbLook(true, -11, -2), -6, true, QColor(255, 255, 0)},
        {"below the rounded end", OneDbLook(true, -11, -2), -7, true, QColor(248, 251, 0)},
        // Without gradient the zones change at the boundaries themselves.
        {"below boundary 1", OneDbLook(false, -12, -3), -13, true, QColor(0, 128, 0)},
        {"at boundary 1", OneDbLook(false, -12, -3), -12, true, QColor(255, 255, 0)},
        {"below boundary 2", OneDbLook(false, -12, -3), -4, true, QColor(255, 255, 0)},
        {"at boundary 2", OneDbLook(false, -12, -3), -3, true, QColor(255, 0, 0)},
        {"unlit at boundary 1", OneDbLook(false, -12, -3), -12, false, QColor(128, 128, 0)},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(Rgb(SegmentColor(c.Look, c.Segment, c.Lit)), Rgb(c.Expected)) << c.Name;
}

TEST(LedScale, SegmentLitWhenItsLevelIsReached) {
    const TLedLook look = MainWindowLook();
    const TLedScale scale(look);
    // The cases fit "lit when j × step is at or below the level". For -20 dB: -31 × 0.65625 =
    // -20.34 is lit and -30 × 0.65625 = -19.69 is not. For -6 dB the edge falls between -10 and
    // -9.
    const std::tuple<int, double, bool> cases[] = {
        {-31, -20.0, true}, {-30, -20.0, false}, {-10, -6.0, true}, {-9, -6.0, false},
        {-64, -42.0, true}, {-64, -91.0, false}, {0, 0.0, true},
    };
    for (const auto& [j, volume, lit] : cases)
        EXPECT_EQ(scale.IsLit(j, volume), lit) << j << " at " << volume;
}

TEST(LedScale, BlendOfNoSpanGivesTheFirstColour) {
    // With no span the first colour is kept instead of dividing by zero. With a span, position 1
    // of 2 gives half of each component of the second colour.
    EXPECT_EQ(BlendColor(Qt::green, Qt::red, 3, 0), QColor(Qt::green));
    EXPECT_EQ(BlendColor(QColor(0, 0, 0), QColor(200, 100, 50), 1, 2), QColor(100, 50, 25));
    // A position a little past the span stays within a byte.
    EXPECT_EQ(BlendColor(QColor(0, 0, 0), QColor(255, 255, 255), 10.4, 10), QColor(255, 255, 255));
}

namespace {

// A main-window meter of the given size with exact levels on both bars.
struct TPaintedMeter {
    TLedMeter Led;
    QImage Image;

    // The order matters. The look comes first, then style and size. LedResize sets the segment
    // count from that size. SmoothVolume comes before the levels so they are stored exactly, not
    // averaged with -91. Extra runs last, so it can override any of these before grab() renders
    // the widget.
    TPaintedMeter(TLedMeter::TLedStyles style, QSize size, double left, double right,
                  const std::function<void(TLedMeter&)>& extra = {}) {
        ApplyMainWindowSettings(Led);
        Led.SetStyle(style);
        Led.resize(size);
        LedResize(Led);
        Led.SetSmoothVolume(true);
        Led.SetVolumeLeft(left);
        Led.SetVolumeRight(right);
        if (extra)
            extra(Led);
        Image = Led.grab().toImage();
    }
};

// Row of the horizontal bars' lower (left bar) edge: below it lies the label strip.
int HorizontalBarHeight(const TLedMeter& led) {
    // The label strip is the font height plus 4 pixels, and each of the two bars gets half of what
    // remains.
    return (led.height() - (QFontMetrics(led.font()).height() + 4)) / 2;
}

int VerticalBarWidth(const TLedMeter& led) {
    // The label column is as wide as "-90" in the meter's font plus 6 pixels, and it lies between
    // the two bars.
    const int column = QFontMetrics(led.font()).horizontalAdvance(QStringLiteral("-90")) + 6;
    return (led.width() - column) / 2;
}

// The meter both painting tests show (left bar at -20 dB, right bar at -6 dB over 64 segments):
// which segments of each bar are lit.
struct TBarSegment {
    bool Right;
    int Segment;
    bool Lit;
};
const TBarSegment BarSegments[] = {
    {false, -64, true}, {false, -31, true}, {false, -30, false}, {false, -1, false},
    {true, -64, true},  {true, -10, true},  {true, -9, false},   {true, -1, false},
};

} // namespace

TEST(LedMeterPainting, HorizontalBarsLightUpToTheirLevels) {
    const TPaintedMeter m(TLedMeter::lsHorizontal, {646, 37}, -20, -6);
    const QImage& image = m.Image;
    ASSERT_EQ(image.size(), QSize(646, 37));
    const int h = HorizontalBarHeight(m.Led);
    ASSERT_GT(h, 4);
    // There are about 10.09 pixels per segment. Segment j spans Nearest((j + 64) × s) to
    // Nearest((j + 65) × s). For segment -31 that is 333 to 343, and the middle is 338.
    const double s = 646.0 / 64;
    for (const TBarSegment& c : BarSegments) {
        const int x1 = Nearest((c.Segment + 64) * s);
        const int x2 = Nearest((c.Segment + 65) * s);
        // The left bar is sampled on its middle row from the top. The right bar is sampled on the
        // mirrored row from the bottom edge of the image.
        const int y = c.Right ? 37 - h / 2 - 1 : h / 2;
        EXPECT_EQ(Rgb(PixelAt(image, (x1 + x2) / 2, y)),
                  Rgb(SegmentColor(m.Led.Look(), c.Segment, c.Lit)))
            << (c.Right ? "right " : "left ") << c.Segment;
        // The divider: a black column at the segment's start.
        if (x1 > 0) {
            EXPECT_TRUE(IsBlack(image, x1, y)) << c.Segment;
        }
    }
    // The divider's lower edge closes the left bar.
    EXPECT_TRUE(IsBlack(image, 338, h));
}

TEST(LedMeterPainting, HorizontalLabelsStandAtEverySecondTick) {
    for (const bool noText : {false, true}) {
        const TPaintedMeter m(TLedMeter::lsHorizontal, {646, 37}, -91, -91, [&](TLedMeter& led) {
            // Without text the strip keeps its size, so bars stay put.
            led.SetSplitSize(QFontMetrics(led.font()).height() + 4);
            led.SetNoText(noText);
        });
        const int h = HorizontalBarHeight(m.Led);
        // The band between the two bars holds the ticks and labels.
        const int bandTop = h + 1;
        const int bandBottom = 37 - h - 1;
        // Labels -35 ... -7 centred on the even ticks.
        for (int k = 1; k <= 5; ++k) {
            // LablelCount 12 cuts 42 dB into 3.5 dB ticks about 53.8 pixels apart. The even ticks
            // k × 2 fall at -35, -28, -21, -14 and -7 dB.
            const int x = Nearest(k * 2 * 646.0 / 12);
            // The 13-pixel window starts below the tick rows, so only label glyphs can make it
            // dark.
            EXPECT_EQ(HasInk(m.Image, x - 6, x + 7, h + 3, bandBottom - 2), !noText)
                << "label " << k << " noText " << noText;
        }
        // Nothing but the tick itself at the odd ticks and at the scale ends.
        for (int k = 1; k <= 11; k += 2) {
            const int x = Nearest(646.0 / 12 * k);
            // Four pixels either side of an odd tick stay black. The tick pixel itself at the top
            // and bottom of the band is not black.
            EXPECT_FALSE(HasInk(m.Image, x - 4, x, bandTop, bandBottom)) << "tick " << k;
            EXPECT_FALSE(HasInk(m.Image, x + 1, x + 5, bandTop, bandBottom)) << "tick " << k;
            EXPECT_FALSE(IsBlack(m.Image, x, h + 1)) << "tick " << k;
            EXPECT_FALSE(IsBlack(m.Image, x, bandBottom - 1)) << "tick " << k;
        }
        // No label is drawn for the scale ends, -42 at the left and 0 at the right.
        EXPECT_FALSE(HasInk(m.Image, 0, 20, bandTop, bandBottom));
        EXPECT_FALSE(HasInk(m.Image, 626, 646, bandTop, bandBottom));
    }
}

TEST(LedMeterPainting, PeakHoldLightsOneSegment) {
    // No peak-hold segment while the peaks stay at "no level".
    const TPaintedMeter quiet(TLedMeter::lsHorizontal, {646, 37}, -91, -91);
    const int h = HorizontalBarHeight(quiet.Led);
    const double s = 646.0 / 64;
    // Each segment is sampled at its middle, (j + 64.5) × s.
    for (int j = -64; j < 0; ++j)
        EXPECT_EQ(Rgb(PixelAt(quiet.Image, Nearest((j + 64.5) * s), h / 2)),
                  Rgb(SegmentColor(quiet.Led.Look(), j, false)))
            << j;

    // A peak at -10 dB: nearest(-10 / step) - 1 = -16.
    const TPaintedMeter peak(TLedMeter::lsHorizontal, {646, 37}, -91, -91,
                             [](TLedMeter& led) { led.SetVolumeLeftMax(-10); });
    // Only the one held segment is lit. Its neighbours keep their unlit colours.
    for (const auto& [j, lit] : {std::pair{-17, false}, {-16, true}, {-15, false}})
        EXPECT_EQ(Rgb(PixelAt(peak.Image, Nearest((j + 64.5) * s), h / 2)),
                  Rgb(SegmentColor(peak.Led.Look(), j, lit)))
            << j;
    // The right bar has no peak.
    EXPECT_EQ(Rgb(PixelAt(peak.Image, Nearest((-16 + 64.5) * s), 37 - h / 2 - 1)),
              Rgb(SegmentColor(peak.Led.Look(), -16, false)));
}

TEST(LedMeterPainting, VerticalBarsStackUpFromTheBottom) {
    const TPaintedMeter m(TLedMeter::lsVertical, {80, 646}, -20, -6);
    const QImage& image = m.Image;
    ASSERT_EQ(m.Led.StepCount(), 64);
    const int w = VerticalBarWidth(m.Led);
    ASSERT_GT(w, 4);
    // Standing up, the length used is the height minus one, as in SegmentPixel. Segment j is
    // counted from the bottom row upward.
    const double s = 645.0 / 64;
    for (const TBarSegment& c : BarSegments) {
        const int top = 646 - Nearest((c.Segment + 65) * s);
        const int bottom = 646 - Nearest((c.Segment + 64) * s);
        // The right bar is sampled at w / 2 from the right edge.
        const int x = c.Right ? 80 - w / 2 : w / 2;
        EXPECT_EQ(Rgb(PixelAt(image, x, (top + bottom) / 2)),
                  Rgb(SegmentColor(m.Led.Look(), c.Segment, c.Lit)))
            << (c.Right ? "right " : "left ") << c.Segment;
    }
    // Labels -7 ... -35 from the top, centred on the even ticks in the column between the bars.
    for (int k = 1; k <= 5; ++k) {
        // Labels run from the top in the order -7 to -35, so y grows as the level falls.
        const int y = Nearest(k * 2 * 646.0 / 12);
        EXPECT_TRUE(HasInk(image, w + 3, 80 - w - 3, y - 3, y + 4)) << "label " << k;
    }
    for (int k = 1; k <= 11; k += 2) {
        const int y = Nearest(646.0 / 12 * k);
        EXPECT_FALSE(HasInk(image, w + 3, 80 - w - 3, y - 4, y + 5)) << "tick " << k;
        // The tick meets the bar edge at column w, so that pixel is not black.
        EXPECT_FALSE(IsBlack(image, w, y)) << "tick " << k;
    }
}

namespace {

// The colour in the middle of segment j of a bar (0: left or only, 1: right) of a painted meter.
QColor SegmentPixel(const TLedMeter& led, const QImage& image, int bar, int j) {
    const TLedScale scale(led.Look());
    const int first = scale.First();
    const int width = image.width();
    const int height = image.height();
    const QFontMetrics metrics(led.font());
    if (led.Style() == TLedMeter::lsHorizontal) {
        // This mirrors the painted layout. The strip is SplitSize when NoText is on, and otherwise
        // it is the height or width of the labels. A single bar takes all of the rest.
        const int strip = led.NoText() ? led.SplitSize() : metrics.height() + 4;
        const int h = led.Stereo() ? (height - strip) / 2 : height - strip;
        const double s = width / scale.Divisions();
        // Sampling the middle between the two rounded edges keeps the point away from the divider
        // column at the segment's start.
        const int x = (Nearest((j - first) * s) + Nearest((j - first + 1) * s)) / 2;
        return PixelAt(image, x, bar == 0 ? h / 2 : height - h / 2 - 1);
    }
    const int strip =
        led.NoText() ? led.SplitSize() : metrics.horizontalAdvance(QStringLiteral("-90")) + 6;
    const int w = led.Stereo() ? (width - strip) / 2 : width - strip;
    const double s = (height - 1) / scale.Divisions();
    // The image is flipped: segment First ends at the bottom row, and higher segments rise toward
    // the top.
    const int y = (height - Nearest((j - first + 1) * s) + height - Nearest((j - first) * s)) / 2;
    return PixelAt(image, bar == 0 ? w / 2 : width - w / 2 - 1, y);
}

// A bar as the eye reads it, from the bottom of the scale up: 'L' a segment in its lit colour,
// '.' in its unlit colour, '?' in neither.
std::string BarPicture(const TLedMeter& led, const QImage& image, int bar) {
    const TLedScale scale(led.Look());
    std::string picture;
    // Segment 0 is not part of the bar, so the picture holds -First characters.
    for (int j = scale.First(); j < 0; ++j) {
        const std::string shown = Rgb(SegmentPixel(led, image, bar, j));
        // A pixel matching neither colour shows as '?'. A wrong layout or a wrong blend shows up
        // there instead of being read as lit or unlit.
        picture += shown == Rgb(SegmentColor(led.Look(), j, true))    ? 'L'
                   : shown == Rgb(SegmentColor(led.Look(), j, false)) ? '.'
                                                                      : '?';
    }
    return picture;
}

// `lit` lit segments from the bottom, the rest unlit, with the peak-hold segment (counted from
// the bottom, -1: none) lit.
std::string Expected(int segments, int lit, int peak = -1) {
    // For example, Expected(64, 19, 48) is 19 'L', then '.' up to index 48, which is 'L', then '.'
    // again.
    std::string picture(static_cast<std::size_t>(segments), '.');
    for (int i = 0; i < lit; ++i)
        picture[static_cast<std::size_t>(i)] = 'L';
    if (peak >= 0)
        picture[static_cast<std::size_t>(peak)] = 'L';
    return picture;
}

} // namespace

TEST(LedMeterPainting, EachLayoutShowsItsLevelsPeaksAndNoLevel) {
    // 64 segments of 42/64 dB: -20 dB lights up to segment -31 (34 segments), -6 dB to -10
    // (55), -30 dB to -46 (19); a peak p lights segment nearest(p / step) - 1.
    struct TCase {
        const char* Name;
        TLedMeter::TLedStyles Style;
        QSize Size;
        double Left;
        double Right;
        std::function<void(TLedMeter&)> Extra;
        std::string LeftBar;
        std::string RightBar; // empty: a one-bar meter
    };
    const auto mono = [](TLedMeter& led) { led.SetStereo(false); };
    // Peak indices, counted from the bottom: -10 dB gives Nearest(-15.24) - 1 = -16, which is
    // index 48. -20 dB gives -30 - 1 = -31, which is index 33. Level +6 folds to -6, which is 55
    // lit.
    const TCase cases[] = {
        {"horizontal, one bar",
         TLedMeter::lsHorizontal,
         {646, 37},
         -20,
         -91,
         mono,
         Expected(64, 34),
         ""},
        {"vertical, one bar",
         TLedMeter::lsVertical,
         {80, 646},
         -6,
         -91,
         mono,
         Expected(64, 55),
         ""},
        {"no level on both bars",
         TLedMeter::lsVertical,
         {80, 646},
         TLedMeter::NoLevel,
         TLedMeter::NoLevel,
         {},
         Expected(64, 0),
         Expected(64, 0)},
        {"levels above 0 dB shown folded, full scale lights all",
         TLedMeter::lsHorizontal,
         {646, 37},
         6,
         0,
         {},
         Expected(64, 55),
         Expected(64, 64)},
        {"peak hold on the right bar of a vertical meter",
         TLedMeter::lsVertical,
         {80, 646},
         TLedMeter::NoLevel,
         -30,
         [](TLedMeter& led) { led.SetVolumeRightMax(-10); },
         Expected(64, 0),
         Expected(64, 19, 48)},
        {"peak hold above the level of a one-bar meter",
         TLedMeter::lsHorizontal,
         {646, 37},
         -30,
         -91,
         [](TLedMeter& led) {
             // Stereo is turned off so the left level fills the single bar, and the peak sits
             // above the -30 dB level.
             led.SetStereo(false);
             led.SetVolumeLeftMax(-20);
         },
         Expected(64, 19, 33),
         ""},
        // One segment per dB from -24 dB, plain zone colours: -12.5 dB lights 12, -3 dB 22.
        {"one segment per dB from -24 dB without gradient",
         TLedMeter::lsHorizontal,
         {646, 37},
         -12.5,
         -3,
         [](TLedMeter& led) {
             led.SetGradient(false);
             // Auto steps and a -24 start give 24 one-dB segments. Segment j is lit when j ≤
             // level: -24 to -13 for -12.5 is 12 segments, and -24 to -3 for -3 is 22.
             led.SetStepCountAuto(true);
             led.SetPositionMin(-24);
         },
         Expected(24, 12),
         Expected(24, 22)},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Extra runs after the levels are set. Its peak and Stereo changes take effect before the
        // image is grabbed.
        const TPaintedMeter m(c.Style, c.Size, c.Left, c.Right, c.Extra);
        ASSERT_EQ(m.Image.size(), c.Size);
        EXPECT_EQ(BarPicture(m.Led, m.Image, 0), c.LeftBar);
        // An empty RightBar marks a one-bar meter, so no second bar is read.
        if (!c.RightBar.empty()) {
            EXPECT_EQ(BarPicture(m.Led, m.Image, 1), c.RightBar);
        }
    }
}

TEST(LedMeterPainting, AOneBarMeterFillsTheWholeBarArea) {
    // Without Stereo the single bar reaches down to the label strip: where a stereo meter shows
    // its right bar, the left level shows.
    const TPaintedMeter m(TLedMeter::lsHorizontal, {646, 37}, -20, -91,
                          [](TLedMeter& led) { led.SetStereo(false); });
    // With one bar, the bar reaches from the top down to the label strip.
    const int strip = QFontMetrics(m.Led.font()).height() + 4;
    const int barBottom = 37 - strip;
    const double s = 646.0 / 64;
    for (const auto& [j, lit] : {std::pair{-40, true}, {-31, true}, {-30, false}}) {
        const int x = Nearest((j + 64.5) * s);
        // Rows near the top, in the middle and near the bottom all match. This shows the single
        // bar covers the area where a stereo meter would draw its right bar.
        for (const int y : {1, barBottom / 2, barBottom - 2})
            EXPECT_EQ(Rgb(PixelAt(m.Image, x, y)), Rgb(SegmentColor(m.Led.Look(), j, lit)))
                << j << " row " << y;
    }
    // Below the bar: the label strip, black but for ticks and labels.
    EXPECT_TRUE(IsBlack(m.Image, 5, barBottom + 3));
}

TEST(LedMeterPainting, AResizedMeterRedrawsOneSegmentPerTenPixels) {
    // Wired as in the main window: every resize sets the segment count.
    TLedMeter led;
    ApplyMainWindowSettings(led);
    // The Resized signal re-runs LedResize after each resize, so the segment count always follows
    // the width.
    QObject::connect(&led, &TLedMeter::Resized, &led, [&led] { LedResize(led); });
    led.SetSmoothVolume(true);
    // 0 dB is the top of the scale, so every segment is lit.
    led.SetVolumeLeft(0); // every segment lit: the segments are easy to count
    led.show();
    struct TCase {
        int Width;
        int Segments;
    };
    // Each width gives width / 10 segments, dropping the fraction: 323 gives 32. At 200 the
    // setter's lower bound gives 24.
    for (const TCase& c : {TCase{646, 64}, TCase{323, 32}, TCase{1009, 100}, TCase{200, 24}}) {
        SCOPED_TRACE(c.Width);
        led.resize(c.Width, 37);
        // This delivers the resize, so the new segment count is set and painted before the grab.
        QCoreApplication::processEvents();
        const QImage image = led.grab().toImage();
        ASSERT_EQ(image.width(), c.Width);
        // Lit runs along the left bar's middle row, parted by the black divider columns.
        const int y = HorizontalBarHeight(led) / 2;
        int runs = 0;
        // A run starts at each non-black pixel whose left neighbour is black, or at column 0. The
        // divider columns part the segments, so the number of runs equals the number of segments.
        for (int x = 0; x < image.width(); ++x)
            if (!IsBlack(image, x, y) && (x == 0 || IsBlack(image, x - 1, y)))
                ++runs;
        EXPECT_EQ(runs, c.Segments);
        EXPECT_EQ(BarPicture(led, image, 0), Expected(c.Segments, c.Segments));
    }
}
