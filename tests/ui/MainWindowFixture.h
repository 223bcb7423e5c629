#pragma once

#include "support/TestSupport.h"
#include "ui/Auravox.h"

#include <QDir>

#include <gtest/gtest.h>

#include <memory>

// A main window whose program and data folders are temporary, so that nothing is written into
// the user's home.
class TMainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        QDir().mkpath(FProgram.Path() + QStringLiteral("Ini_Def"));
        FWindow = std::make_unique<av::TAuravox>(Sources());
    }

    av::TSettingsSources Sources() const {
        av::TSettingsSources sources;
        sources.ExecutablePath = FProgram.Path() + QStringLiteral("auravox");
        sources.Title = QStringLiteral("Auravox");
        sources.CommonDataRoot = FData.Path();
        sources.Wait = [](int) {};
        return sources;
    }

    // A second window over the same program and data folders, as after a restart; it loads the
    // settings.
    std::unique_ptr<av::TAuravox> Restart() const {
        auto window = std::make_unique<av::TAuravox>(Sources());
        window->SetExitHandler([](int code) { FAIL() << "the program would end with " << code; });
        window->LoadSettings();
        return window;
    }

    template <class T> T* Find(const QString& name) const {
        T* found = FWindow->findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }

    av::TOptions& Options() const { return FWindow->Options(); }

    avtest::TTempFolder FProgram;
    avtest::TTempFolder FData;
    std::unique_ptr<av::TAuravox> FWindow;
};
