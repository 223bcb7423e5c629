// Files the program replaces (settings, schedule lists, blocks, columns, description files,
// records moved across drives) keep their old content when the disk is full or a write fails.
#include "files/FileOperations.h"
#include "files/FileReplacing.h"
#include "schedule/BlockFile.h"
#include "schedule/ScheduleFiles.h"
#include "schedule/TimeList.h"
#include "settings/IniFile32.h"
#include "support/SmallDisk.h"
#include "support/TestSupport.h"
#include "time/TimeFunctions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <functional>

using namespace av;

namespace {

// The system's text for ENOSPC, which each failure message must contain alongside the path.
const QString NoSpace = QStringLiteral("No space left on device");

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    // An unreadable file yields a marker unlike any content written here, so a missing file fails
    // the byte comparisons instead of matching empty content.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void WriteAll(const QString& path, const QByteArray& data) {
    // Parent folders are made first, since the writer paths below lie several folders deep.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // An ASSERT here only leaves this helper, and the calling test goes on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(data), data.size());
}

// Files of a folder other than the filler of a small disk.
QStringList FilesIn(const QString& folder) {
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    // The small disk's filler file is left out, so checks can require exactly the target file and
    // no temporary copy.
    names.removeAll(QStringLiteral("filler"));
    return names;
}

// Text of about the given size, as lines.
QStringList LinesOf(int bytes) {
    QStringList lines;
    // The loop steps by 30 bytes per line while each line is longer, so the text comes out
    // somewhat above the asked size; 200 bytes gives 7 lines.
    for (int size = 0; size < bytes; size += 30)
        lines.append(QStringLiteral("Line=%1 of the new content....").arg(size, 8));
    return lines;
}

TLogBlockList BlocksOf(int bytes) {
    TLogBlockList blocks;
    // One block per 130 requested bytes. i % 24 and i % 60 keep hour and minute valid, and
    // StartDay cycles through 0 to 7, however many blocks there are.
    for (int size = 0, i = 0; size < bytes; size += 130, ++i) {
        TLogBlock block;
        block.Name = QStringLiteral("Block %1").arg(i);
        block.StartTime = EncodeTime(i % 24, i % 60, 0);
        block.Duration = EncodeTime(1, 0, 0);
        block.StartDay = i % 8;
        blocks.Add(block);
    }
    return blocks;
}

// One writer of the program: Raise writes content of about the given size and raises on failure;
// Try does the same through the writer's non-raising form and returns whether it succeeded.
struct TWriter {
    const char* Name;
    const char* File; // below the disk
    std::function<void(const QString& path, int bytes)> Raise;
    std::function<bool(const QString& path, int bytes)> Try;
};

std::vector<TWriter> Writers(const QString& outsideFolder) {
    // The source record is written in the other file system, so a move onto the small disk must
    // copy the bytes and can run out of space.
    const auto source = [outsideFolder](int bytes) {
        const QString path = outsideFolder + QStringLiteral("record.mp3");
        WriteAll(path, QByteArray(bytes, 's'));
        return path;
    };
    return {
        {"settings file", "Ini/AuravoxSet.ini",
         [](const QString& path, int bytes) {
             TIniFile32 ini(path, false);
             ini.WriteString(QStringLiteral("Auravox"), QStringLiteral("Big"),
                             QString(bytes, u'v'));
             // UpdateFile is the raising form; the Try half uses Save, whose result must agree
             // with an empty LastError.
             ini.UpdateFile();
         },
         [](const QString& path, int bytes) {
             TIniFile32 ini(path, false);
             ini.WriteString(QStringLiteral("Auravox"), QStringLiteral("Big"),
                             QString(bytes, u'v'));
             const bool saved = ini.Save();
             EXPECT_EQ(saved, ini.LastError().isEmpty());
             return saved;
         }},
        {"column file", "Ini/auravox_Columns.ini",
         [](const QString& path, int bytes) {
             TIniFile32 ini(path, false);
             // About 12 bytes per key, so the number of keys follows the asked size.
             for (int i = 0; i * 12 < bytes; ++i)
                 ini.WriteInteger(QStringLiteral("LogView"), QStringLiteral("Width%1").arg(i), i);
             ini.UpdateFile();
         },
         [](const QString& path, int bytes) {
             TIniFile32 ini(path, false);
             for (int i = 0; i * 12 < bytes; ++i)
                 ini.WriteInteger(QStringLiteral("LogView"), QStringLiteral("Width%1").arg(i), i);
             return ini.Save();
         }},
        {"start times", "Ini/StartTimes.ini",
         [](const QString& path, int bytes) { WriteScheduleLines(path, LinesOf(bytes)); },
         [](const QString& path, int bytes) {
             TTimeList list;
             // About 10 bytes per time; the cap of 86400 keeps every entry a distinct second of
             // one day.
             for (int i = 0; i * 10 < bytes && i < 86400; ++i)
                 list.Add(SecondsToDays(i));
             return list.Save(path);
         }},
        {"block file", "Ini/LogBlocks.ini",
         [](const QString& path, int bytes) { WriteBlocksFile(path, BlocksOf(bytes)); },
         [](const QString& path, int bytes) { return SaveBlocksFile(path, BlocksOf(bytes)); }},
        {"description file", "Record/2026/December/13/20261213-080000.inf",
         [](const QString& path, int bytes) { WriteLinesReplacing(path, LinesOf(bytes)); },
         [](const QString& path, int bytes) {
             // WriteFileReplacing only signals failure by raising, so the exception is turned into
             // false here.
             try {
                 WriteFileReplacing(path, TextFileBytes(LinesOf(bytes)));
                 return true;
             } catch (const EInOutError&) {
                 return false;
             }
         }},
        {"record moved across drives", "Record/2026/December/13/20261213-080000.mp3",
         [source](const QString& path, int bytes) { CopyFileReplacing(source(bytes), path); },
         [source](const QString& path, int bytes) {
             const QString from = source(bytes);
             QString failure;
             // The source must survive a failed move and be gone after a good one. On failure, the
             // text must name the target and the no-space reason.
             const bool moved = MoveFileReplacing(from, path, &failure);
             EXPECT_EQ(QFileInfo::exists(from), !moved) << "the source goes only with success";
             EXPECT_EQ(failure.isEmpty(), moved);
             if (!moved) {
                 EXPECT_TRUE(failure.contains(path)) << failure.toStdString();
                 EXPECT_TRUE(failure.contains(NoSpace)) << failure.toStdString();
             }
             return moved;
         }},
    };
}

// How a disk runs out: already full, or the new content is larger than what is left.
struct TShortage {
    const char* Name;
    // When true, the disk is filled before writing; Bytes is the content size passed to both forms
    // of each writer.
    bool FillFirst;
    int Bytes;
};
constexpr TShortage Shortages[] = {
    {"disk already full", true, 200},
    {"new content larger than the free space", false, 256 * 1024},
};

} // namespace

TEST(FileReplacing, EveryWriterKeepsTheOldFileOnAFullDisk) {
    avtest::TTempFolder outside; // another file system, so that a move has to copy
    for (const TShortage& shortage : Shortages) {
        for (const TWriter& writer : Writers(outside.Path())) {
            SCOPED_TRACE(std::string(writer.Name) + ", " + shortage.Name);
            // Each case gets a fresh small disk, so leftovers from one writer cannot affect the
            // next.
            avtest::TSmallDisk disk(64);
            AVTEST_NEED_SMALL_DISK(disk);
            const QString path = disk.Path() + QString::fromLatin1(writer.File);
            const QString folder = QFileInfo(path).absolutePath();
            // Old content with CR LF ends; it is compared byte for byte after each failure.
            const QByteArray old = "[Old]\r\ncontent=kept byte for byte\r\n\r\n";
            WriteAll(path, old);
            if (shortage.FillFirst) {
                ASSERT_TRUE(disk.Fill());
            }

            try {
                // Raise must throw EInOutError naming both path and reason; a normal return is
                // itself a failure.
                writer.Raise(path, shortage.Bytes);
                ADD_FAILURE() << "no error on a full disk";
            } catch (const EInOutError& e) {
                EXPECT_TRUE(e.Message().contains(path)) << e.what();
                EXPECT_TRUE(e.Message().contains(NoSpace)) << e.what();
            }
            EXPECT_EQ(ReadAll(path), old);
            EXPECT_EQ(FilesIn(folder), QStringList{QFileInfo(path).fileName()})
                << "no temporary file is left behind";

            // The non-raising form must return false under the same shortage and leave the same
            // state behind.
            EXPECT_FALSE(writer.Try(path, shortage.Bytes));
            EXPECT_EQ(ReadAll(path), old);
            EXPECT_EQ(FilesIn(folder), QStringList{QFileInfo(path).fileName()});

            // With room again the same writer replaces the file.
            disk.Unfill();
            // 200 bytes fit once the filler is removed, showing the earlier failures came from
            // lack of space and not from the writer.
            EXPECT_TRUE(writer.Try(path, 200));
            EXPECT_NE(ReadAll(path), old);
            EXPECT_EQ(FilesIn(folder), QStringList{QFileInfo(path).fileName()});
        }
    }
}

TEST(FileReplacing, InjectedFailureKeepsTheOldFileAndNamesTheReason) {
    avtest::TTempFolder root;
    const QString target = root.Path() + QStringLiteral("Ini/StartTimes.ini");
    const QString other = root.Path() + QStringLiteral("Ini/StopTimes.ini");
    WriteAll(target, "06:00:00\r\n");
    {
        // Within this scope only writes to target fail with ENOSPC, as chosen by the filter; the
        // injection ends with the scope.
        const TWriteFailureInjection failure(
            ENOSPC, [target](const QString& path) { return path == target; });
        try {
            WriteScheduleLines(target, {QStringLiteral("07:00:00")});
            ADD_FAILURE() << "the injected failure was not raised";
        } catch (const EInOutError& e) {
            // The message has a fixed form: the Russian lead text, the path in quotes, then the
            // reason after a colon.
            EXPECT_EQ(e.Message(),
                      QStringLiteral("Не удалось записать файл \"%1\": %2").arg(target, NoSpace));
        }
        EXPECT_FALSE(SaveScheduleLines(target, {QStringLiteral("07:00:00")}));
        EXPECT_EQ(ReadAll(target), QByteArray("06:00:00\r\n"));
        // A path the filter does not take is written as usual.
        WriteScheduleLines(other, {QStringLiteral("23:00:00")});
        EXPECT_EQ(ReadAll(other), QByteArray("23:00:00\r\n"));
    }
    // Once the scope ends, the two targets are the only files, so no temporary file was left by
    // the failed writes.
    EXPECT_EQ(FilesIn(root.Path() + QStringLiteral("Ini")),
              (QStringList{QStringLiteral("StartTimes.ini"), QStringLiteral("StopTimes.ini")}));
    // With the injection gone the same call succeeds, so the injection was the only cause of the
    // failure.
    WriteScheduleLines(target, {QStringLiteral("07:00:00")});
    EXPECT_EQ(ReadAll(target), QByteArray("07:00:00\r\n"));
}

TEST(FileReplacing, ReplacesKeepingPermissionsAndLinks) {
    avtest::TTempFolder root;
    // Into folders that do not exist yet.
    const QString fresh = root.Path() + QStringLiteral("a/b/new.ini");
    WriteLinesReplacing(fresh, {QStringLiteral("[A]"), QStringLiteral("k=Ж")});
    // Lines are joined with CR LF, the last included, and text is UTF-8: Ж becomes the two bytes
    // D0 96.
    EXPECT_EQ(ReadAll(fresh), QByteArray("[A]\r\nk=\xD0\x96\r\n"));

    const QString kept = root.Path() + QStringLiteral("private.ini");
    WriteAll(kept, "old");
    // The replaced file must keep mode 0640 and not take the default mode of a newly made file.
    ASSERT_EQ(::chmod(QFile::encodeName(kept).constData(), 0640), 0);
    WriteFileReplacing(kept, "new");
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(kept).constData(), &info), 0);
    // 07777 drops the file type bits and keeps the permission, setuid, setgid and sticky bits.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(ReadAll(kept), QByteArray("new"));

    // A link stays a link; the file it names gets the content.
    const QString link = root.Path() + QStringLiteral("link.ini");
    ASSERT_TRUE(QFile::link(kept, link));
    // Writing through the link changes the file it names and leaves link.ini a symbolic link.
    WriteFileReplacing(link, "through the link");
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(ReadAll(kept), QByteArray("through the link"));

    // Empty content is written as an empty file, not refused.
    WriteFileReplacing(kept, QByteArray());
    EXPECT_EQ(ReadAll(kept), QByteArray());
    // Only the link and its target remain, so no temporary file was left.
    EXPECT_EQ(FilesIn(root.Path()),
              (QStringList{QStringLiteral("link.ini"), QStringLiteral("private.ini")}));
}

TEST(FileReplacing, FolderThatCannotBeMadeIsNamedWithItsReason) {
    avtest::TTempFolder root;
    // A file named blocker makes blocker/sub impossible to create.
    WriteAll(root.Path() + QStringLiteral("blocker"), "a file where a folder should be");
    const QString path = root.Path() + QStringLiteral("blocker/sub/x.ini");
    try {
        WriteFileReplacing(path, "x");
        ADD_FAILURE() << "no error";
    } catch (const EInOutError& e) {
        EXPECT_TRUE(e.Message().contains(path)) << e.what();
        // The reason is the system text for ENOTDIR.
        EXPECT_TRUE(e.Message().contains(QStringLiteral("Not a directory"))) << e.what();
    }
    // A folder in the target's place cannot be replaced.
    QDir().mkpath(root.Path() + QStringLiteral("dir.ini"));
    EXPECT_THROW(WriteFileReplacing(root.Path() + QStringLiteral("dir.ini"), "x"), EInOutError);
    // The folder stays in place, and nothing else is created beside it.
    EXPECT_TRUE(QFileInfo(root.Path() + QStringLiteral("dir.ini")).isDir());
    EXPECT_EQ(FilesIn(root.Path()), QStringList{QStringLiteral("blocker")});
}
