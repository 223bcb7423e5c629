#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <QWidget>

class QTimer;

namespace av {

// What the position gauge draws. Positions are in the owner's unit (seconds on the journal page).
struct TSPGaugeLook {
    double PosMax = 0;  // length of the bar; drawn as 0 when negative
    double PosCur = 0;  // the played part; drawn clamped into [0, PosMax]
    double PosNew = -1; // the marker; -1: none
    QString Text;
    bool ShowGrid = false;
    bool ShowNewPos = false;
    bool ShowInvertedText = false;
    QColor ColorFore{0, 0, 255};
    QColor ColorForeBorder{0, 0, 128};
    QColor ColorBack;       // the owner fills in its palette's button face
    QColor ColorBackBorder; // and its button shadow
    QColor ColorNewPos{255, 255, 255};
    QColor ColorText; // and its button text
    QColor ColorGrid; // and its button shadow
    QColor ColorGridOver{0, 0, 128};
};

// Draws the gauge over the whole image (the image's size is the gauge's): background with its
// outline, played part, ten-unit grid, marker and centred text. Returns the scale it used, in
// pixels per unit; 0 when the bar has no length.
double PaintSPGauge(QImage& image, const TSPGaugeLook& look, const QFont& font);

// The horizontal position bar of the journal page: a filled bar for the played part over a grid
// of ten-second marks (solid every minute), a marker that follows the mouse and a centred text.
// A left click asks the owner to seek (ChangePos). Position setters do not repaint: painting
// comes from AutoUpdate's timer or from Qt, so a 100 ms position feed costs no extra paints.
class TSPGauge : public QWidget {
    Q_OBJECT
    Q_PROPERTY(double PosMax READ PosMax WRITE SetPosMax)
    Q_PROPERTY(double PosCur READ PosCur WRITE SetPosCur)
    Q_PROPERTY(double PosNew READ PosNew WRITE SetPosNew)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(bool ShowGrid READ ShowGrid WRITE SetShowGrid)
    Q_PROPERTY(bool ShowNewPos READ ShowNewPos WRITE SetShowNewPos)
    Q_PROPERTY(bool ShowInvertedText READ ShowInvertedText WRITE SetShowInvertedText)
    Q_PROPERTY(bool AutoUpdate READ AutoUpdate WRITE SetAutoUpdate)
    Q_PROPERTY(int UpdateInterval READ UpdateInterval WRITE SetUpdateInterval)
    Q_PROPERTY(QColor ColorFore READ ColorFore WRITE SetColorFore)
    Q_PROPERTY(QColor ColorForeBorder READ ColorForeBorder WRITE SetColorForeBorder)
    Q_PROPERTY(QColor ColorBack READ ColorBack WRITE SetColorBack)
    Q_PROPERTY(QColor ColorBackBorder READ ColorBackBorder WRITE SetColorBackBorder)
    Q_PROPERTY(QColor ColorNewPos READ ColorNewPos WRITE SetColorNewPos)
    Q_PROPERTY(QColor ColorText READ ColorText WRITE SetColorText)
    Q_PROPERTY(QColor ColorGrid READ ColorGrid WRITE SetColorGrid)
    Q_PROPERTY(QColor ColorGridOver READ ColorGridOver WRITE SetColorGridOver)
    Q_PROPERTY(QFont Font READ Font WRITE SetFont)

public:
    explicit TSPGauge(QWidget* parent = nullptr);

    // A changed value is stored and, with ShowNewPos, reported by NewPos. No repaint.
    double PosMax() const { return FLook.PosMax; }
    double PosCur() const { return FLook.PosCur; }
    double PosNew() const { return FLook.PosNew; }
    void SetPosMax(double value);
    void SetPosCur(double value);
    void SetPosNew(double value);

    QString Text() const { return FLook.Text; }
    void SetText(const QString& value);
    bool ShowGrid() const { return FLook.ShowGrid; }
    void SetShowGrid(bool value);
    // Also lets clicks and mouse movement set the marker.
    bool ShowNewPos() const { return FLook.ShowNewPos; }
    void SetShowNewPos(bool value);
    bool ShowInvertedText() const { return FLook.ShowInvertedText; }
    void SetShowInvertedText(bool value);

    // Repaints every UpdateInterval ms (100 when 0 or less) while on.
    bool AutoUpdate() const { return FTimer != nullptr; }
    void SetAutoUpdate(bool value);
    // Read again at every tick, so a change takes effect after the running period.
    int UpdateInterval() const { return FUpdateInterval; }
    void SetUpdateInterval(int value) { FUpdateInterval = value; }

    QColor ColorFore() const { return FLook.ColorFore; }
    QColor ColorForeBorder() const { return FLook.ColorForeBorder; }
    QColor ColorBack() const { return FLook.ColorBack; }
    QColor ColorBackBorder() const { return FLook.ColorBackBorder; }
    QColor ColorNewPos() const { return FLook.ColorNewPos; }
    QColor ColorText() const { return FLook.ColorText; }
    QColor ColorGrid() const { return FLook.ColorGrid; }
    QColor ColorGridOver() const { return FLook.ColorGridOver; }
    void SetColorFore(const QColor& value) { SetColor(FLook.ColorFore, value); }
    void SetColorForeBorder(const QColor& value) { SetColor(FLook.ColorForeBorder, value); }
    void SetColorBack(const QColor& value) { SetColor(FLook.ColorBack, value); }
    void SetColorBackBorder(const QColor& value) { SetColor(FLook.ColorBackBorder, value); }
    void SetColorNewPos(const QColor& value) { SetColor(FLook.ColorNewPos, value); }
    void SetColorText(const QColor& value) { SetColor(FLook.ColorText, value); }
    void SetColorGrid(const QColor& value) { SetColor(FLook.ColorGrid, value); }
    void SetColorGridOver(const QColor& value) { SetColor(FLook.ColorGridOver, value); }

    // The text font: the widget's own font.
    QFont Font() const { return font(); }
    void SetFont(const QFont& value) { setFont(value); }

    // Pixels per unit of the last painting; clicks and mouse movement use it. 0 until painted.
    double Scale() const { return FScale; }
    const TSPGaugeLook& Look() const { return FLook; }

    QSize sizeHint() const override;

Q_SIGNALS:
    // The user clicked at newPos: the owner should move playback there.
    void ChangePos(double newPos, double curPos, double maxPos);
    // A position setter changed a value while ShowNewPos is on.
    void NewPos(double newPos, double curPos, double maxPos);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void SetPosition(double& stored, double value);
    void SetColor(QColor& color, const QColor& value);
    void SetFlag(bool& flag, bool value);
    // The marker under the mouse, when the gauge takes the mouse at all.
    bool PlaceMarker(QMouseEvent* event);
    void AutoUpdateTick();

    TSPGaugeLook FLook;
    int FUpdateInterval = 100; // as set; the timer treats 0 or less as 100
    QTimer* FTimer = nullptr;  // exists exactly while AutoUpdate is on
    double FScale = 0;         // of the last painting
    QImage FBuffer;            // the off-screen picture, the gauge's size
};

} // namespace av
