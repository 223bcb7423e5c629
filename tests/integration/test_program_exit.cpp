// The real program started with a data folder it cannot use: the reason on stderr and a
// non-zero exit, at once, also where no person could answer a dialog.
#include "support/TestSupport.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

TEST(ProgramExit, ADataFolderThatCannotBeMadeEndsTheProgramWithItsReason) {
    avtest::TTempFolder root;
    const QString file = root.Write(QStringLiteral("plain-file"), "not a folder");
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(AURAVOX_EXECUTABLE),
                  {QStringLiteral("/Data=") + file + QStringLiteral("/data")});
    ASSERT_TRUE(program.waitForStarted());
    const bool ended = program.waitForFinished(30000);
    if (!ended)
        program.kill();
    ASSERT_TRUE(ended) << "the program waited for a person";
    EXPECT_NE(program.exitCode(), 0);
    const QString errors = QString::fromLocal8Bit(program.readAllStandardError());
    EXPECT_TRUE(errors.contains(QStringLiteral("auravox: "))) << errors.toStdString();
    EXPECT_TRUE(errors.contains(file)) << errors.toStdString();
}
