#pragma once

#include "settings/CommonSettings.h"

#include <QMainWindow>

#include <memory>

namespace av {

// The main window. It owns every long-lived object of the run, starting with the settings.
class TAuravox : public QMainWindow {
    Q_OBJECT

public:
    // Creates the settings first (they may raise ESettingsError), then the window.
    explicit TAuravox(TSettingsSources sources, QWidget* parent = nullptr);
    ~TAuravox() override;

    TSettings& Settings() { return *FSettings; }

private:
    std::unique_ptr<TSettings> FSettings;
};

} // namespace av
