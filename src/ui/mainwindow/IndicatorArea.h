#pragma once

#include <QSplitter>

class QFrame;

namespace av {

class TLedMeter;

class TOptions;

// The level-meter panel and the pages, divided by a splitter. The meter lies above the pages,
// or right of them when the vertical meter is chosen; the operator drags the splitter to size
// it. Follows the options "Indicate", "Check_IndicatorVert" and the stored panel size.
class TIndicatorArea : public QSplitter {
    Q_OBJECT

public:
    TIndicatorArea(TOptions& options, QWidget* pages, QWidget* parent = nullptr);

    QFrame* Panel() const { return FPanel; }
    // The meter's place; a plain widget until the level meter exists.
    TLedMeter* Led() const { return FLed; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OptionChanged(const QString& field);
    void ApplyLayout();
    // Sizes need the real extent, which a hidden splitter does not have yet.
    void ApplySizes();
    bool IsVertical() const;

    TOptions& FOptions;
    QFrame* FPanel;
    TLedMeter* FLed;
    QWidget* FPages;
    bool FSizesPending = false;
};

} // namespace av
