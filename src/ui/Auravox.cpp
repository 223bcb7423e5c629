#include "ui/Auravox.h"

namespace av {

TAuravox::TAuravox(TSettingsSources sources, QWidget* parent)
    : QMainWindow(parent), FSettings(std::make_unique<TSettings>(std::move(sources))) {
    setObjectName(QStringLiteral("Auravox"));
    setWindowTitle(QStringLiteral("Auravox"));
    setMinimumSize(400, 350);
    resize(650, 568);
}

TAuravox::~TAuravox() = default;

} // namespace av
