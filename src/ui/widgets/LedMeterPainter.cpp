/*
 * Draws a whole meter in one pass. PaintLedMeter builds a short-lived TMeterPainter on the image,
 * which paints it black and then lays out the horizontal or vertical form. Each form divides the
 * image into one or two bars and a label strip, and derives the pixel length of a segment from the
 * scale's divisions. It then paints each segment through PaintBar and PaintSegment, taking levels
 * and colours from TLedScale, and adds ticks and dB labels. Every rectangle goes through Fill,
 * which skips empty ones.
 */
#include "ui/widgets/LedMeterPainter.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

namespace av {

namespace {

// A rectangle by its edges; Right and Bottom lie just outside it.
struct TEdges {
    int Left;
    int Top;
    int Right;
    int Bottom;
};

// One bar: its extent across the meter and the levels it shows.
struct TBar {
    int From; // first row (horizontal) or column (vertical)
    int To;   // just past the last one
    double Volume;
    double Peak;
};

// FLook is a reference, so the look must outlive the painter; PaintLedMeter keeps it for one Paint
// call only.
class TMeterPainter {
public:
    TMeterPainter(QImage& image, const TLedLook& look, const QFont& font)
        : FPainter(&image), FLook(look), FScale(look), FMetrics(font, &image),
          FWidth(image.width()), FHeight(image.height()) {
        FPainter.setFont(font);
    }

    void Paint() {
        Fill({0, 0, FWidth, FHeight}, Qt::black);
        if (FLook.Vertical)
            PaintVertical();
        else
            PaintHorizontal();
    }

private:
    void PaintHorizontal() {
        // The strip between the two bars holds the labels, or is SplitSize pixels without text.
        const int strip = FLook.NoText ? FLook.SplitSize : FMetrics.height() + 4;
        // With a strip of 12 on a stereo meter 40 high, h is 14: the left bar covers rows 0 to 13
        // and the right bar rows 26 to 39.
        const int h = FLook.Stereo ? (FHeight - strip) / 2 : FHeight - strip;
        // With the default 100 divisions on a 250-pixel meter each segment is 2.5 pixels, kept
        // fractional and rounded per edge.
        FSegmentSize = FWidth / FScale.Divisions();
        PaintBar({0, h, FLook.VolumeLeft, FLook.VolumeLeftMax});
        if (FLook.Stereo)
            PaintBar({FHeight - h, FHeight, FLook.VolumeRight, FLook.VolumeRightMax});

        const int count = FLook.LablelCount;
        for (int k = 1; k < count; ++k) {
            // Twelve divisions on 250 pixels put the first tick at Nearest(20.83) = 21.
            const int x = Nearest(static_cast<double>(FWidth) / count * k);
            Fill({x, h + 1, x + 1, h + 3}, Qt::white);
            if (FLook.Stereo)
                Fill({x, FHeight - h - 3, x + 1, FHeight - h - 1}, Qt::white);
        }
        if (FLook.NoText)
            return;
        FPainter.setPen(Qt::white);
        // Labels stand at every second tick, rising from PositionMin at the left: with -42 and 12
        // divisions, k = 1 to 5 give -35, -28, -21, -14 and -7.
        for (int k = 1; k < count / 2; ++k) {
            const QString text =
                QString::number(Nearest(FLook.PositionMin - k * 2 * FLook.PositionMin / count));
            const int x = Nearest(static_cast<double>(k) * 2 * FWidth / count);
            DrawText(x - FMetrics.horizontalAdvance(text) / 2, h + 2, text);
        }
    }

    void PaintVertical() {
        const int strip =
            FLook.NoText ? FLook.SplitSize : FMetrics.horizontalAdvance(QStringLiteral("-90")) + 6;
        const int w = FLook.Stereo ? (FWidth - strip) / 2 : FWidth - strip;
        // One pixel less than the height is shared among the segments.
        FSegmentSize = (FHeight - 1) / FScale.Divisions();
        PaintBar({-1, w, FLook.VolumeLeft, FLook.VolumeLeftMax});
        if (FLook.Stereo)
            PaintBar({FWidth - w - 1, FWidth, FLook.VolumeRight, FLook.VolumeRightMax});

        const int count = FLook.LablelCount;
        for (int k = 1; k < count; ++k) {
            const int y = Nearest(static_cast<double>(k) * FHeight / count);
            Fill({w, y, w + 2, y + 1}, Qt::white);
            if (FLook.Stereo)
                Fill({FWidth - w - 2, y, FWidth - w, y + 1}, Qt::white);
        }
        if (FLook.NoText)
            return;
        FPainter.setPen(Qt::white);
        const int columnLeft = w;
        const int columnRight = FLook.Stereo ? FWidth - w - 1 : FWidth;
        for (int k = 1; k < count / 2; ++k) {
            // The top is 0 dB, so levels fall downwards: with -42 and 12 divisions the labels read
            // -7, -14 and so on.
            const QString text = QString::number(Nearest(k * 2 * FLook.PositionMin / count));
            const int y = Nearest(static_cast<double>(k) * 2 * FHeight / count);
            // Labels are centred in the column between the bars; without stereo the column reaches
            // the right edge.
            const int x =
                columnLeft + (columnRight - columnLeft - FMetrics.horizontalAdvance(text)) / 2;
            DrawText(x, y - FMetrics.height() / 2, text);
        }
    }

    void PaintBar(const TBar& bar) {
        // A scale of no extent draws no segments, which also avoids dividing by zero divisions.
        if (!FScale.HasSegments())
            return;
        for (int j = FScale.First(); j <= 0; ++j)
            PaintSegment(bar, j, bar.Volume);
        // PeakSegment's level lies below the peak, so the held segment is always drawn in its
        // active colour.
        if (bar.Peak > FLook.PositionMin)
            PaintSegment(bar, FScale.PeakSegment(bar.Peak), bar.Peak);
    }

    void PaintSegment(const TBar& bar, int j, double volume) {
        const int offset = j - FScale.First();
        // Each edge is rounded from the fractional size on its own, so neighbouring segments meet
        // without gaps: 2.5-pixel segments span 0 to 2 and 2 to 5.
        const int start = Nearest(offset * FSegmentSize);
        const int end = Nearest((offset + 1) * FSegmentSize);
        // Horizontal segments run left to right; vertical ones stack up from the bottom.
        const TEdges edges = FLook.Vertical
                                 ? TEdges{bar.From, FHeight - end, bar.To, FHeight - start}
                                 : TEdges{start, bar.From, end, bar.To};
        Fill(edges, FScale.Color(j, volume));
        if (FLook.Divider)
            Frame({edges.Left, edges.Top - 1, edges.Right + 1, edges.Bottom + 1});
    }

    void Fill(const TEdges& e, const QColor& color) {
        if (e.Right > e.Left && e.Bottom > e.Top)
            FPainter.fillRect(QRect(e.Left, e.Top, e.Right - e.Left, e.Bottom - e.Top), color);
    }

    // A one-pixel black border just inside the edges.
    void Frame(const TEdges& e) {
        if (e.Right <= e.Left || e.Bottom <= e.Top)
            return;
        Fill({e.Left, e.Top, e.Right, e.Top + 1}, Qt::black);
        Fill({e.Left, e.Bottom - 1, e.Right, e.Bottom}, Qt::black);
        Fill({e.Left, e.Top, e.Left + 1, e.Bottom}, Qt::black);
        Fill({e.Right - 1, e.Top, e.Right, e.Bottom}, Qt::black);
    }

    void DrawText(int left, int top, const QString& text) {
        // drawText places text by its baseline, so the ascent converts the top coordinate.
        FPainter.drawText(QPoint(left, top + FMetrics.ascent()), text);
    }

    QPainter FPainter;
    const TLedLook& FLook;
    TLedScale FScale;
    QFontMetrics FMetrics; // measured on the image, as the text is drawn there
    int FWidth;
    int FHeight;
    double FSegmentSize = 0; // pixels per segment along the bar
};

} // namespace

void PaintLedMeter(QImage& image, const TLedLook& look, const QFont& font) {
    // A zero-sized widget yields a null image, which has nothing to paint.
    if (image.isNull())
        return;
    TMeterPainter(image, look, font).Paint();
}

} // namespace av
