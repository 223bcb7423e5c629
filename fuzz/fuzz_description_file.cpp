// Description files: one read as a record, then the journal loaded from its day folder (with
// the record's sound file beside it), and the record saved and read again: the same record.
// The input's first byte picks the archive locale.
#include "FuzzSupport.h"

#include "files/TextFiles.h"
#include "journal/DescriptionDates.h"
#include "journal/JournalRec.h"
#include "journal/JournalRecList.h"
#include "time/Clock.h"
#include "time/LocaleFormat.h"
#include "time/TimeFunctions.h"

#include <QDate>
#include <QDir>
#include <QtEndian>

#include <cmath>

using namespace av;

namespace {

// Rounds a time held as a fraction of a day to whole seconds, so values that went through text at
// one-second precision compare equal; for example 0.5 becomes 43200.
qint64 Seconds(TDateTime value) {
    return std::llround(value * SecondsPerDay);
}

// One second of 8-bit mono sound at 8000 Hz.
QByteArray SoundFile() {
    // Builds a minimal PCM WAV in memory: a 44-byte header followed by 8000 data bytes, all 0x80,
    // which is silence for unsigned 8-bit samples.
    QByteArray bytes("RIFF");
    const auto u32 = [&bytes](quint32 value) {
        char raw[4];
        qToLittleEndian(value, raw);
        bytes.append(raw, 4);
    };
    // The RIFF size counts everything after this field: 44 + 8000 bytes of file minus the 8 bytes
    // of "RIFF" and the size itself, so 36 + 8000.
    u32(36 + 8000);
    bytes += "WAVEfmt ";
    u32(16);
    // Two 16-bit little-endian fields: format 1 (PCM) and one channel.
    bytes += QByteArray("\x01\x00\x01\x00", 4);
    u32(8000);
    // Byte rate is rate × block align, 8000 × 1.
    u32(8000);
    // Block align 1 and 8 bits per sample.
    bytes += QByteArray("\x01\x00\x08\x00", 4);
    bytes += "data";
    u32(8000);
    bytes += QByteArray(8000, '\x80');
    return bytes;
}

// Dates with a two-digit year are read within 50 years of now.
bool ComesBack(TDateTime value) {
    // The bounds are exclusive, so years 1977 to 2075 pass; with the clock fixed in 2026 this
    // matches the 50-year window, and 1976 or 2076 would not read back as the same year.
    const int year = ToQDate(value).year();
    return year > 1976 && year < 2076;
}

// Builds the text shown when a check fails, with both dates in the description file's own form.
QString Describe(const TJournalRec& r) {
    return QStringLiteral("'%1' %2 - %3 '%4' '%5' '%6'")
        .arg(r.FileName, DescriptionDateText(r.Start), DescriptionDateText(r.Stop), r.Description,
             r.Encoder, r.Format);
}

} // namespace

// Takes a locale byte and description-file bytes, then checks that reading, a save-and-read round
// trip and a journal load all hold for them.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const avfuzz::TInput input = avfuzz::SplitLocale(data, size);
    // Emptied first, so the journal load below sees only this input's files; the single-entry
    // check depends on it.
    avfuzz::ClearFolder();
    SetArchiveLocale(input.Locale);
    // A fixed "now" makes two-digit years resolve the same way on every run.
    const TScopedTestClock clock(EncodeDateTime(2026, 12, 13, 10, 0, 0, 0));
    const QString day = QStringLiteral("Record/2026/%1/11/").arg(MonthName(12));
    const QString infPath =
        avfuzz::WriteFile(day + QStringLiteral("20261211-214500.inf"), input.Bytes);
    // A sound file with the same base name beside the description, as a record has on disk.
    avfuzz::WriteFile(day + QStringLiteral("20261211-214500.wav"), SoundFile());

    TJournalRec record;
    // The file exists, so reading must succeed whatever bytes it holds.
    avfuzz::Check(record.LoadFromFile(infPath), "an existing description file is read");
    avfuzz::Check(record.Stop >= record.Start, "a record never stops before it starts",
                  Describe(record));
    // Called only to run the code on the read record; the results are not used.
    record.RangeText();
    record.Duration();

    // Saved and read again: the same record.
    TJournalRec copy = record;
    // Saved under copy/, outside Record/, so the journal load does not list the copy.
    const QString copyPath = avfuzz::Folder() + QStringLiteral("copy/20261211-214500.inf");
    copy.SaveToFile(copyPath);
    TJournalRec read;
    avfuzz::Check(read.LoadFromFile(copyPath), "a saved description file is read");
    // Compared only when both dates fall inside the two-digit-year window; other dates cannot come
    // back unchanged.
    if (ComesBack(record.Start) && ComesBack(record.Stop)) {
        // Line breaks inside values are written as blanks.
        avfuzz::Check(read.FileName == OneLineText(record.FileName) &&
                          read.Description == OneLineText(record.Description) &&
                          read.Encoder == OneLineText(record.Encoder) &&
                          read.Format == OneLineText(record.Format) &&
                          Seconds(read.Start) == Seconds(record.Start) &&
                          Seconds(read.Stop) == Seconds(record.Stop),
                      "a record reads back the same",
                      Describe(record) + QStringLiteral("\n") + Describe(read) +
                          QStringLiteral("\nlocale ") + input.Locale.name());
    }

    // The journal load over the storage tree, as at start-up.
    TJournalRecList list;
    list.LoadFromFolder(avfuzz::Folder() + QStringLiteral("Record/"));
    // Exactly one entry is expected: the one sound file in the day folder.
    avfuzz::Check(list.Count() == 1, "the sound file is listed once",
                  QString::number(list.Count()));
    list.FindByTime(record.Start);
    // Resets the archive locale so the next input or seed starts from the default.
    SetArchiveLocale(std::nullopt);
    return 0;
}

void AuravoxFuzzSeeds(const QString& folder) {
    // The same fixed clock as the target, so the seeds' dates read back there.
    const TScopedTestClock clock(EncodeDateTime(2026, 12, 13, 10, 0, 0, 0));
    TJournalRec record;
    record.FileName = QStringLiteral("20261211-214500.mp3");
    record.Start = EncodeDateTime(2026, 12, 11, 21, 45, 0, 0);
    record.Stop = EncodeDateTime(2026, 12, 11, 22, 0, 3, 0);
    record.Description = QStringLiteral("Новости");
    record.Encoder = QStringLiteral("Lame MP3");
    record.Format = QStringLiteral("128 kbit/s");
    const QString path = avfuzz::Folder() + QStringLiteral("seed.inf");
    // Each pass overwrites the same file and copies it out with the locale byte in front, so the
    // target reads each seed in the locale it was written in.
    for (const int locale : {0, 1, 3, 4, 5}) {
        SetArchiveLocale(avfuzz::LocaleOf(static_cast<uint8_t>(locale)));
        record.SaveToFile(path);
        avfuzz::WriteSeed(folder,
                          QStringLiteral("written_%1.inf")
                              .arg(avfuzz::LocaleOf(static_cast<uint8_t>(locale)).name()),
                          static_cast<uint8_t>(locale), avfuzz::ReadFile(path));
    }
    // Midnight: the date alone.
    SetArchiveLocale(avfuzz::LocaleOf(0));
    // A start at midnight; Stop stays at 22:00:03, so the record still never stops before it
    // starts.
    record.Start = EncodeDateTime(2026, 12, 11, 0, 0, 0, 0);
    record.FileName = QStringLiteral("20261211-000000.wav");
    record.Encoder = QString::fromUtf16(UncompressedEncoderName);
    record.SaveToFile(path);
    avfuzz::WriteSeed(folder, QStringLiteral("midnight.inf"), 0, avfuzz::ReadFile(path));
    SetArchiveLocale(std::nullopt);
    // Broken by hand: a path outside the folder, an impossible date and hour, keys in other letter
    // cases, an empty value and a line without "=".
    avfuzz::WriteSeed(folder, QStringLiteral("damaged.inf"), 0,
                      "FileName=../x.wav\r\nSTART=31.02.2026 25:00:00\r\nstop=\r\nx\r\n");
    // A Start value of 3000 blanks followed by text that is no date.
    avfuzz::WriteSeed(folder, QStringLiteral("long_start.inf"), 0,
                      "FileName=20261211-214500.wav\r\nStart=" + QByteArray(3000, ' ') + "x y\r\n");
}
