// Entry point of the widget tests: one QApplication for the whole test program.
#include <QApplication>

#ifdef AURAVOX_SYNTHETIC_PLAYBACK
#include "audio/playback/SyntheticPlaybackOutput.h"
#endif

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Auravox"));
#ifdef AURAVOX_SYNTHETIC_PLAYBACK
    // The windows play on a synthetic output: no test depends on the sound server reachable.
    av::SetPlaybackBackendFactory([] { return std::make_unique<av::TSyntheticPlaybackBackend>(); });
#endif
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
