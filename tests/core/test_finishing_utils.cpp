/*
 * Tests the finishing helpers, using real files, shell scripts and processes on Linux. The helpers
 * covered are deleting and moving files, waiting for a file to appear, quoting paths, running an
 * external program, reserving numbered output names, formatting numbers, encoder time limits, and
 * keeping output within bounds. The small helpers at the top write executable shell scripts and
 * read /proc to learn whether a pid has ended, which file system a path is on, and the memory
 * peak. Several scripts write their own pid to a file so the test can check afterwards that the
 * process is gone. One test starts this test binary again to run the disabled test in a child
 * process, then kills that child.
 */
#include "files/FileOperations.h"
#include "finishing/FinishRecord.h"
#include "finishing/RunProcess.h"
#include "finishing/StoredPath.h"
#include "support/TestSupport.h"
#include "time/TimeFunctions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>

#include <chrono>
#include <optional>
#include <thread>

using namespace av;
using namespace std::chrono_literals;

namespace {

// Writes a script that starts with a /bin/sh line so the kernel can run it directly, and returns
// the full path that the folder's Write gives back.
QString WriteScript(const avtest::TTempFolder& folder, const QString& name,
                    const QByteArray& body) {
    const QString path = folder.Write(name, "#!/bin/sh\n" + body + "\n");
    // Sets only owner read, write and execute; without the execute bit the script cannot be
    // started, which is exactly how plain.sh is made to fail further down.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// Whether the process has ended: gone, or a zombie nobody reaped yet.
bool ProcessEnded(const QString& pid) {
    // The pid comes from a file and ends with a newline, hence trimmed(); if the /proc entry
    // cannot be opened, the process is taken as gone.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid.trimmed()));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    // The command name sits in parentheses and may itself hold blanks or ')', so the last ')' is
    // searched; the state letter is two bytes after it, e.g. "1234 (sleep) Z" has ')' at 11 and
    // 'Z' at 13.
    const qsizetype close = line.lastIndexOf(')');
    return close >= 0 && line.mid(close + 2, 1) == "Z";
}

// A killed process leaves the process table a moment after the signal: waits up to 2 s.
bool EndsSoon(const QByteArray& pid) {
    // Polls up to 200 times with 10 ms between tries, which gives the 2 s limit.
    for (int i = 0; i < 200; ++i) {
        if (ProcessEnded(QString::fromLatin1(pid)))
            return true;
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

// st_dev identifies the file system a path lies on, so two paths with different values are on
// different file systems.
dev_t DeviceOf(const QString& path) {
    struct stat info {};
    ::stat(QFile::encodeName(path).constData(), &info);
    return info.st_dev;
}

} // namespace

// DeleteFileIfExists is true only when it removed a regular file; it is false for a file already
// gone, for a folder (which stays) and for an empty path.
TEST(DeleteFileIfExists, DeletesFilesOnly) {
    avtest::TTempFolder root;
    const QString file = root.Write(QStringLiteral("a.wav"), "x");
    QDir().mkpath(root.Path() + QStringLiteral("folder"));

    EXPECT_TRUE(DeleteFileIfExists(file));
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_FALSE(DeleteFileIfExists(file)); // no longer there
    EXPECT_FALSE(DeleteFileIfExists(root.Path() + QStringLiteral("folder")));
    EXPECT_TRUE(QFileInfo(root.Path() + QStringLiteral("folder")).isDir());
    EXPECT_FALSE(DeleteFileIfExists(QString()));
}

TEST(MoveFileReplacing, MovesAndReplacesOnOneFileSystemAndAcross) {
    avtest::TTempFolder root;
    // A second temporary folder on tmpfs makes the move cross file systems; the assert below
    // refuses to go on if both turn out to be on one device.
    QTemporaryDir other(QStringLiteral("/dev/shm/auravox-test-XXXXXX"));
    ASSERT_TRUE(other.isValid()) << "/dev/shm is needed as a second file system";
    ASSERT_NE(DeviceOf(root.Path()), DeviceOf(other.path()))
        << "/dev/shm must be another file system than the temporary folder";

    struct TCase {
        const char* Name;
        QString Target;
    };
    // The targets hold a blank and a folder that does not exist yet, so the move must create the
    // folder.
    const TCase cases[] = {
        {"same file system", root.Path() + QStringLiteral("new day/x y.wav")},
        {"other file system", other.path() + QStringLiteral("/new day/x y.wav")},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Write makes rec/ again each round, because the previous round's move took the file away.
        const QString source = root.Write(QStringLiteral("rec/x y.wav"), "new content");
        // First into a missing folder, then again over the file now there.
        ASSERT_TRUE(MoveFileReplacing(source, c.Target));
        EXPECT_FALSE(QFileInfo::exists(source));
        // The second move must replace the file the first one left, and the target then holds
        // "newer".
        root.Write(QStringLiteral("rec/x y.wav"), "newer");
        ASSERT_TRUE(MoveFileReplacing(source, c.Target));
        EXPECT_FALSE(QFileInfo::exists(source));
        QFile moved(c.Target);
        ASSERT_TRUE(moved.open(QIODevice::ReadOnly));
        EXPECT_EQ(moved.readAll(), QByteArray("newer"));
        // Listing hidden files as well proves that no temporary or partial copy stays beside the
        // target.
        EXPECT_EQ(QDir(QFileInfo(c.Target).absolutePath()).entryList(QDir::Files | QDir::Hidden),
                  QStringList{QStringLiteral("x y.wav")}); // no copy left beside it
    }
}

// In every failing case the source keeps its content "sound".
TEST(MoveFileReplacing, KeepsTheSourceWhenTheMoveFails) {
    avtest::TTempFolder root;
    QTemporaryDir other(QStringLiteral("/dev/shm/auravox-test-XXXXXX"));
    ASSERT_TRUE(other.isValid());
    const QString source = root.Write(QStringLiteral("rec/a.wav"), "sound");
    // blocker is a regular file, so blocker/ cannot be made as a folder.
    root.Write(QStringLiteral("blocker"), "a file where a folder should be");
    // dir.wav is a folder that is not empty on both file systems, so no file can take its place.
    QDir().mkpath(root.Path() + QStringLiteral("dir.wav/inside"));
    QDir().mkpath(other.path() + QStringLiteral("/dir.wav/inside"));

    struct TCase {
        const char* Name;
        QString Target;
    };
    const TCase cases[] = {
        {"folder cannot be made", root.Path() + QStringLiteral("blocker/a.wav")},
        {"target is a folder", root.Path() + QStringLiteral("dir.wav")},
        {"copy across file systems fails", other.path() + QStringLiteral("/dir.wav")},
        {"target is the source", source},
        {"the source by another spelling", root.Path() + QStringLiteral("rec/../rec/a.wav")},
        {"empty target", QString()},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_FALSE(MoveFileReplacing(source, c.Target));
        EXPECT_EQ(root.Read(QStringLiteral("rec/a.wav")), QByteArray("sound"));
    }
    // A missing source fails and creates nothing at the target.
    EXPECT_FALSE(MoveFileReplacing(root.Path() + QStringLiteral("missing.wav"),
                                   root.Path() + QStringLiteral("b.wav")));
    EXPECT_FALSE(QFileInfo::exists(root.Path() + QStringLiteral("b.wav")));
}

TEST(WaitForFile, ReturnsWhenTheFileAppearsOrTheLimitPasses) {
    avtest::TTempFolder root;
    const QString path = root.Path() + QStringLiteral("late.mp3");
    // Nothing writes the file here, so the call returns false once the 300 ms are over.
    EXPECT_FALSE(WaitForFile(path, 300ms));

    // The file appears after about 300 ms; the 60 s only bounds the wait, and the call returns as
    // soon as the file is seen.
    std::thread writer([&] {
        std::this_thread::sleep_for(300ms);
        root.Write(QStringLiteral("late.mp3"), "x");
    });
    EXPECT_TRUE(WaitForFile(path, 60s));
    writer.join();
}

// The text is trimmed and then quoted only if a blank is left; a text that is already in quotes
// stays as it is, but a lone leading quote does not count, so "\"/opt/my encoders/lame" gets a
// second pair around it.
TEST(QuotePath, EnclosesTextsWithBlanks) {
    const std::pair<const char*, const char*> cases[] = {
        {"/usr/bin/lame", "/usr/bin/lame"},
        {"  /usr/bin/lame  ", "/usr/bin/lame"},
        {"/opt/my encoders/lame", "\"/opt/my encoders/lame\""},
        {" /opt/my encoders/lame ", "\"/opt/my encoders/lame\""},
        {"\"/opt/my encoders/lame\"", "\"/opt/my encoders/lame\""},
        {"\"/opt/my encoders/lame", "\"\"/opt/my encoders/lame\""},
        {"", ""},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(QuotePath(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

TEST(RunAndWait, PassesArgumentsUnchangedAndReturnsTheExitCode) {
    avtest::TTempFolder root;
    // The script lies in a folder with a blank, writes each argument on its own line to args.txt
    // beside itself, and exits with 7.
    const QString script =
        WriteScript(root, QStringLiteral("enc dir/args.sh"),
                    "printf '%s\\n' \"$@\" > \"$(dirname \"$0\")/args.txt\"\nexit 7");
    // Blanks, quotes, command substitution and an empty string must arrive byte for byte, so no
    // shell may read the arguments; the pwned check shows the $( ) part never ran.
    const QStringList arguments = {QStringLiteral("a b"), QStringLiteral("\"quoted\" it's"),
                                   QStringLiteral("$(touch pwned); x"), QString()};
    EXPECT_EQ(RunAndWait(script, arguments), 7);
    EXPECT_EQ(root.Read(QStringLiteral("enc dir/args.txt")),
              QByteArray("a b\n\"quoted\" it's\n$(touch pwned); x\n\n"));
    EXPECT_FALSE(QFileInfo::exists(QDir::currentPath() + QStringLiteral("/pwned")));
}

TEST(RunAndWait, ReportsStartFailuresAndSignals) {
    avtest::TTempFolder root;
    const QString notExecutable = root.Write(QStringLiteral("plain.sh"), "exit 0\n");
    // A missing program and a file without the execute bit both give RunFailedToStart.
    EXPECT_EQ(RunAndWait(root.Path() + QStringLiteral("missing"), {}), RunFailedToStart);
    EXPECT_EQ(RunAndWait(notExecutable, {}), RunFailedToStart);
    // Death by a signal is reported the way shells do it, 128 plus the signal number, so SIGKILL
    // (9) gives 137.
    EXPECT_EQ(RunAndWait(WriteScript(root, QStringLiteral("killed.sh"), "kill -KILL $$"), {}),
              128 + 9);
}

TEST(RunAndWait, RunsInTheWorkingFolderAndPassesOutputOn) {
    avtest::TTempFolder root;
    QDir().mkpath(root.Path() + QStringLiteral("work here"));
    const QString script =
        WriteScript(root, QStringLiteral("talk.sh"), "pwd\necho to-stderr >&2\nprintf 'Ж'");
    QString output;
    TRunOptions options;
    options.WorkingFolder = root.Path() + QStringLiteral("work here");
    options.Output = [&output](const QString& text) { output += text; };
    EXPECT_EQ(RunAndWait(script, {}, options), 0);
    // root.Path() ends with a slash, so this is pwd's line followed by the stderr line and then Ж
    // with no newline.
    EXPECT_EQ(output, root.Path() + QStringLiteral("work here\nto-stderr\nЖ"));
}

TEST(RunAndWait, StopsAProgramThatOutlivesItsLimit) {
    struct TCase {
        const char* Name;
        QByteArray Body; // writes the pid of the process that must end
    };
    // The first script's pid becomes sleep through exec; the second leaves a background child that
    // must be stopped as well; in the third that child inherits the ignored TERM, so the request
    // alone cannot end it.
    const TCase cases[] = {
        {"ends when asked", "echo $$ > \"$1\"\nexec sleep 30"},
        {"helper of the program", "sleep 30 &\necho $! > \"$1\"\nwait"},
        {"ignores the request", "trap '' TERM\nsleep 30 &\necho $! > \"$1\"\nwait"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        avtest::TTempFolder root;
        const QString script = WriteScript(root, QStringLiteral("hang.sh"), c.Body);
        TRunOptions options;
        // The scripts would sleep for 30 s; the limit stops them after 1 s, allowing 300 ms after
        // the request.
        options.TimeLimit = 1s;
        options.StopGrace = 300ms;
        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(RunAndWait(script, {root.Path() + QStringLiteral("pid")}, options), RunStopped);
        // Well before the program's own end: it was stopped, not waited for.
        EXPECT_LT(std::chrono::steady_clock::now() - started, 20s);
        const QByteArray pid = root.Read(QStringLiteral("pid"));
        ASSERT_FALSE(pid.isEmpty());
        // The process named in the pid file, a helper included, must be gone or a zombie within 2
        // s.
        EXPECT_TRUE(EndsSoon(pid));
    }
}

TEST(RunAndWait, TheCancelFlagStopsTheProgramAndItsHelpers) {
    avtest::TTempFolder root;
    const QString script =
        WriteScript(root, QStringLiteral("hang.sh"), "sleep 600 &\necho $! > \"$1\"\nwait");
    // Another thread sets the flag after 300 ms; options holds only a pointer, so the flag must
    // live until RunProgram returns.
    std::atomic<bool> cancel{false};
    TRunOptions options;
    options.Cancel = &cancel;
    options.StopGrace = 300ms;
    std::thread closing([&] {
        std::this_thread::sleep_for(300ms);
        cancel = true;
    });
    // RunProgram blocks until the program has ended; End says why it ended, and Code() gives the
    // matching number.
    const TRunResult result = RunProgram(script, {root.Path() + QStringLiteral("pid")}, options);
    closing.join();
    EXPECT_EQ(result.End, TRunResult::TEnd::Cancelled);
    EXPECT_EQ(result.Code(), RunCancelled);
    const QByteArray pid = root.Read(QStringLiteral("pid"));
    ASSERT_FALSE(pid.isEmpty());
    EXPECT_TRUE(EndsSoon(pid));
}

// Not run on its own: the test below starts this program again with only this test, in a
// process that it then kills.
TEST(RunAndWait, DISABLED_RunsTheProgramNamedInTheEnvironment) {
    // Both variables are set by the test below; run any other way, this gets empty strings.
    RunAndWait(qEnvironmentVariable("AURAVOX_TEST_PROGRAM"),
               {qEnvironmentVariable("AURAVOX_TEST_ARGUMENT")});
}

TEST(RunAndWait, TheProgramDiesWithTheProcessThatRanIt) {
    avtest::TTempFolder root;
    // The pid is written to a .part file and then renamed, so a reader never sees half a pid; exec
    // then turns the script into sleep, so the pid is the one that must die.
    const QString script = WriteScript(root, QStringLiteral("enc.sh"),
                                       "echo $$ > \"$1.part\"\nmv \"$1.part\" \"$1\"\n"
                                       "exec sleep 600");
    const QString pidFile = root.Path() + QStringLiteral("pid");
    QProcess parent;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("AURAVOX_TEST_PROGRAM"), script);
    environment.insert(QStringLiteral("AURAVOX_TEST_ARGUMENT"), pidFile);
    parent.setProcessEnvironment(environment);
    // /proc/self/exe is this test binary, started again with a filter so it runs only the disabled
    // test.
    parent.setProgram(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath());
    parent.setArguments(
        {QStringLiteral("--gtest_also_run_disabled_tests"),
         QStringLiteral("--gtest_filter=RunAndWait.DISABLED_RunsTheProgramNamedInTheEnvironment")});
    // The child's test report is discarded so it does not mix with this run's output.
    parent.setStandardOutputFile(QProcess::nullDevice());
    parent.start();
    ASSERT_TRUE(parent.waitForStarted());
    // The pid file exists only once the grandchild is running.
    ASSERT_TRUE(WaitForFile(pidFile, 20s)) << "the encoder did not start";
    const QByteArray pid = root.Read(QStringLiteral("pid"));
    // The encoder must be alive before the parent is killed, or the check after the kill would
    // prove nothing.
    ASSERT_FALSE(ProcessEnded(QString::fromLatin1(pid)));

    ::kill(static_cast<pid_t>(parent.processId()), SIGKILL); // a crash of the recorder
    parent.waitForFinished();
    // SIGKILL runs no cleanup code in the parent, so the encoder has to end by other means.
    EXPECT_TRUE(EndsSoon(pid)) << "the encoder outlived the program that ran it";
    ::kill(static_cast<pid_t>(pid.trimmed().toInt()), SIGKILL); // no stray process on failure
}

// NumberedPath puts "-n" before the last extension of the file name only: dots in folder names are
// left alone, and a name without an extension gets the number at its end.
TEST(StoredPath, NumbersANameTakenByAFileOrADescriptionOrAnotherFinishing) {
    avtest::TTempFolder root;
    const QString day = root.Path() + QStringLiteral("day/");
    EXPECT_EQ(NumberedPath(day + QStringLiteral("a.b.mp3"), 2), day + QStringLiteral("a.b-2.mp3"));
    EXPECT_EQ(NumberedPath(QStringLiteral("/x.y/name"), 1), QStringLiteral("/x.y/name-1"));

    {
        const TStoredPath free(day + QStringLiteral("20240305-100000.mp3"));
        EXPECT_EQ(free.Path(), day + QStringLiteral("20240305-100000.mp3"));
        // Held by a finishing still running, also under another extension.
        const TStoredPath held(day + QStringLiteral("20240305-100000.wav"));
        EXPECT_EQ(held.Path(), day + QStringLiteral("20240305-100000-1.wav"));
    }
    // When free and held go out of scope their names are released, and the plain name is free
    // again.
    const TStoredPath released(day + QStringLiteral("20240305-100000.mp3"));
    EXPECT_EQ(released.Path(), day + QStringLiteral("20240305-100000.mp3"));

    root.Write(QStringLiteral("day/20240306-100000.mp3"), "x");   // sound file alone
    root.Write(QStringLiteral("day/20240306-100000-1.inf"), "x"); // description alone
    root.Write(QStringLiteral("day/20240306-100000-2.wav"), "x"); // other extension, no .inf
    // The plain name is taken by its .mp3 and -1 by its .inf; -2 has only a .wav and no
    // description, which does not take the number, so -2.mp3 is chosen.
    const TStoredPath taken(day + QStringLiteral("20240306-100000.mp3"));
    EXPECT_EQ(taken.Path(), day + QStringLiteral("20240306-100000-2.mp3"));
}

// Rounds to two decimals, drops trailing zeros and uses the locale's decimal sign without group
// separators; 2.999 gives 3, 0.105 as a double lies just under 0.105 and gives 0.1, and negative
// or infinite values give "0".
TEST(FinishingFormats, UpToTwoDecimals) {
    const struct {
        QLocale Locale;
        double Value;
        const char* Text;
    } cases[] = {
        {QLocale(QLocale::Russian, QLocale::Russia), 12.5, "12,5"},
        {QLocale(QLocale::Russian, QLocale::Russia), 3.14159, "3,14"},
        {QLocale(QLocale::Russian, QLocale::Russia), 2.999, "3"},
        {QLocale(QLocale::Russian, QLocale::Russia), 12345.678, "12345,68"},
        {QLocale(QLocale::English, QLocale::UnitedStates), 0.105, "0.1"},
        {QLocale(QLocale::English, QLocale::UnitedStates), 1234567.0, "1234567"},
        {QLocale(QLocale::English, QLocale::UnitedStates), 0.0, "0"},
        {QLocale(QLocale::English, QLocale::UnitedStates), -0.001, "0"},
        {QLocale(QLocale::English, QLocale::UnitedStates), 1.0 / 0.0, "0"},
    };
    for (const auto& c : cases) {
        // The formatter follows the current locale, which is set here for each case.
        avtest::TLocaleGuard locale(c.Locale);
        EXPECT_EQ(FormatUpToTwoDecimals(c.Value), QString::fromUtf8(c.Text)) << c.Value;
    }
}

// Lengths are in days, so they go through SecondsToDays; 299 s times 2 is 598 s, under 600 s, so
// 10 minutes is used; 3600 s gives 2 h; a negative length gives the minimum; a huge length stops
// at 30 days.
TEST(FinishingLimits, EncoderTimeLimitIsTheLongerOfMinimumAndTwiceTheLength) {
    const TFinishLimits limits; // 10 minutes, factor 2
    EXPECT_EQ(EncoderTimeLimit(0, limits), std::chrono::milliseconds(10min));
    EXPECT_EQ(EncoderTimeLimit(SecondsToDays(299), limits), std::chrono::milliseconds(10min));
    EXPECT_EQ(EncoderTimeLimit(SecondsToDays(3600), limits), std::chrono::milliseconds(2h));
    EXPECT_EQ(EncoderTimeLimit(-1, limits), std::chrono::milliseconds(10min));
    EXPECT_EQ(EncoderTimeLimit(1e9, limits), std::chrono::milliseconds(24h * 30));
}

namespace {

// The most memory the process has held so far (VmHWM), in KiB.
qint64 PeakMemoryKiB() {
    // Returns -1 when the file or the line is missing; a line like "VmHWM:    12345 kB" gives
    // 12345.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

} // namespace

// A program that writes without end (an encoder gone wrong) costs neither memory nor our
// standard error: the last 64 KiB are kept for its report, the rest passed on and dropped.
TEST(RunProgram, KeepsOnlyTheEndOfAFloodOfOutput) {
    // The first case writes 300000000 bytes and then "last words\n" (11 bytes); the second writes
    // until the 1.5 s limit stops it.
    struct TCase {
        const char* Name;
        QString Script;
        std::optional<std::chrono::milliseconds> Limit;
        TRunResult::TEnd End;
        QByteArray Last; // how the kept output ends
    };
    const TCase cases[] = {
        {"300 MB, then its last words",
         QStringLiteral("yes flood | head -c 300000000; echo last words"), std::nullopt,
         TRunResult::TEnd::Exited, "flood\nlast words\n"},
        {"for ever, until stopped", QStringLiteral("exec yes flood"),
         std::chrono::milliseconds(1500), TRunResult::TEnd::Stopped, "flood\n"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case runs once without an Output callback and once with one that counts the
        // characters passed on.
        for (const bool watched : {false, true}) {
            SCOPED_TRACE(watched ? "output shown as it comes" : "output not shown");
            // VmHWM only grows, so the difference is how far this run pushed the peak above its
            // earlier level.
            const qint64 before = PeakMemoryKiB();
            ASSERT_GT(before, 0);
            qint64 passed = 0;
            TRunOptions options;
            options.TimeLimit = c.Limit;
            options.StopGrace = std::chrono::milliseconds(200);
            if (watched)
                options.Output = [&passed](const QString& text) { passed += text.size(); };
            const TRunResult result =
                RunProgram(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), c.Script}, options);
            EXPECT_EQ(result.End, c.End);
            // The tail always holds exactly KeptOutputBytes, and OutputCut marks that earlier
            // output was dropped.
            EXPECT_EQ(result.OutputTail.size(), KeptOutputBytes);
            EXPECT_TRUE(result.OutputCut);
            EXPECT_TRUE(result.OutputTail.endsWith(c.Last));
            if (watched && c.End == TRunResult::TEnd::Exited) {
                // The output is ASCII, so the characters counted equal the bytes written:
                // 300000000 plus 11.
                EXPECT_EQ(passed, 300000000 + 11) << "everything is passed on";
            }
            // Far less than what was written stays: a few buffers, not the flood.
            EXPECT_LT(PeakMemoryKiB() - before, 64 * 1024) << "KiB more at the peak";
        }
    }
}
