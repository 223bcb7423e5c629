/*
 * Shows a borderless splash frame while the program starts. The constructor builds a fixed-size
 * frame around one label whose pixmap is drawn in code by Picture, so the splash needs no image
 * file. ShowCentred must be called to display it: it centres the frame on the main window's
 * screen, falling back to the primary screen, and lets Qt paint it at once. The frame deletes
 * itself when closed, so holders should keep it through a guarded pointer.
 */
#include "ui/StartupForm.h"

#include <QApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

#include <cmath>

namespace av {

TStartupForm::TStartupForm(QWidget* mainWindow)
    : QFrame(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint), FMainWindow(mainWindow) {
    setObjectName(QStringLiteral("StartupForm"));
    // Closing frees the frame, which is why a holder must check its pointer before calling close
    // again.
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameShape(QFrame::Box);
    setLineWidth(1);
    setAutoFillBackground(true);
    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Image"));
    picture->setPixmap(Picture());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(picture);
    // The 400 by 65 picture plus the 2-pixel margin on each side gives 404 by 69.
    setFixedSize(400 + 4, 65 + 4);
}

QPixmap TStartupForm::Picture() {
    QPixmap pixmap(400, 65);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 400, 65);
    sky.setColorAt(0, QColor(0x15, 0x2a, 0x4a));
    sky.setColorAt(1, QColor(0x2f, 0x5f, 0x8f));
    p.fillRect(pixmap.rect(), sky);
    // A strip of level bars, the recorder's meter in miniature.
    for (int i = 0; i < 40; ++i) {
        // The absolute value of the product of sine and cosine is at most 1, so heights run from 8
        // to 30. For i = 0 the sine is 0, so the bar is 8 high, spanning y 42 to 50.
        const double h = 8 + 22 * std::fabs(std::sin(i * 0.45) * std::cos(i * 0.13));
        // Bars 0 to 25 are green, 26 to 33 yellow and 34 to 39 red.
        const QColor c = i < 26   ? QColor(0x3c, 0xc0, 0x5a)
                         : i < 34 ? QColor(0xe8, 0xd0, 0x3a)
                                  : QColor(0xe0, 0x40, 0x40);
        // The bars are 3 wide on a 4-pixel step from x 230, so the last one ends at 389, inside
        // the 400-pixel picture.
        p.fillRect(QRectF(230 + i * 4, 50 - h, 3, h), c);
    }
    QFont font(QStringLiteral("DejaVu Sans"), 24, QFont::Bold);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRect(14, 0, 220, 50), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("AURAVOX"));
    font.setPointSize(8);
    font.setBold(false);
    p.setFont(font);
    p.setPen(QColor(0xc8, 0xd8, 0xf0));
    p.drawText(QRect(14, 44, 380, 18), Qt::AlignLeft, QStringLiteral("Air check recorder"));
    return pixmap;
}

void TStartupForm::ShowCentred() {
    // The main window may be null or not yet placed on a screen; without any screen the frame is
    // shown wherever it stands.
    QScreen* screen = FMainWindow ? FMainWindow->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    show();
    // Pending events are processed so the splash paints before the caller goes on to the start-up
    // work.
    QApplication::processEvents();
}

} // namespace av
