#pragma once

#include "options/Options.h"
#include "settings/CommonSettings.h"

#include <QMainWindow>

#include <memory>

class QTabWidget;

namespace av {

class TIndicatorArea;
class TOptionBinder;
class TSettingsPage;
class TStatusBar;
class TTopBar;

// The main window. It owns every long-lived object of the run, starting with the settings.
class TAuravox : public QMainWindow {
    Q_OBJECT

public:
    // Creates the settings first (they may raise ESettingsError), then the window.
    explicit TAuravox(TSettingsSources sources, QWidget* parent = nullptr);
    ~TAuravox() override;

    TSettings& Settings() { return *FSettings; }
    // The operator's options; every option control of the window is bound to them.
    TOptions& Options() { return *FOptions; }

    TTopBar* TopBar() const { return FTopBar; }
    TIndicatorArea* IndicatorArea() const { return FIndicatorArea; }
    QTabWidget* PageControl() const { return FPageControl; }
    TSettingsPage* SettingsPage() const { return FSettingsPage; }
    TStatusBar* StatusBar() const { return FStatusBar; }

private:
    void BindOptions();

    std::unique_ptr<TSettings> FSettings;
    TOptions* FOptions;
    TTopBar* FTopBar;
    QTabWidget* FPageControl;
    TSettingsPage* FSettingsPage;
    TIndicatorArea* FIndicatorArea;
    TStatusBar* FStatusBar;
    TOptionBinder* FBinder;
};

} // namespace av
