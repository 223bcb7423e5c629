#pragma once

#include "audio/capture/CaptureBackend.h"
#include "language/Lang.h"
#include "support/ProgramFolders.h"
#include "support/TestSupport.h"
#include "ui/Auravox.h"
#include "ui/language/Language.h"

#include <gtest/gtest.h>

#include <memory>

// A main window whose program and data folders are temporary, so that nothing is written into
// the user's home.
class TMainWindowTest : public ::testing::Test, protected avtest::TProgramFolders {
protected:
    void SetUp() override {
        BeforeWindow();
        FWindow = std::make_unique<av::TAuravox>(Sources());
    }

    // What a test puts into the folders before the window is made.
    virtual void BeforeWindow() {}

    // A second window over the same program and data folders, as after a restart (over the
    // backend, when one is given); it loads the settings.
    std::unique_ptr<av::TAuravox>
    Restart(std::unique_ptr<av::TCaptureBackend> backend = nullptr) const {
        auto window = std::make_unique<av::TAuravox>(Sources(), std::move(backend));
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

    // The window's settings file, written as the operator left it.
    void WriteSettings(const QByteArray& content) const {
        ASSERT_TRUE(WriteIni(FWindow->Settings(), QStringLiteral("AuravoxSet.ini"), content));
    }

    std::unique_ptr<av::TAuravox> FWindow;
};

// A main window whose tests change the language: the built-in texts are back after each test.
class TLanguageWindowTest : public TMainWindowTest {
protected:
    void TearDown() override { ResetLanguage(); }

    static void ResetLanguage() {
        av::MessageTable().Reset();
        av::SetCurrentLanguageFile(QString());
    }
};
