// The event log: a day file read as the journal page reads it, then its events written again
// with the program's own writer at their times and read back: the same events. The input's
// first byte picks the archive locale.
#include "FuzzSupport.h"

#include "eventlog/EventLog.h"
#include "files/TextFiles.h"
#include "settings/CommonSettings.h"
#include "time/Clock.h"
#include "time/LocaleFormat.h"
#include "time/TimeFunctions.h"

#include <QFile>

#include <cmath>

using namespace av;

namespace {

constexpr qsizetype WrittenLimit = 32; // events written back per input, to keep a run fast

// Made once per process and reused by every input and the seeds, with its folders below
// Folder()/events.
TSettings& Settings() {
    static const std::unique_ptr<TSettings> settings =
        avfuzz::MakeSettings(QStringLiteral("events"));
    return *settings;
}

qint64 Seconds(TDateTime value) {
    return std::llround(value * SecondsPerDay);
}

} // namespace

// Reads the input as one day's event log, writes the events it can place on that day again through
// the log's writer and checks that they read back unchanged.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const avfuzz::TInput input = avfuzz::SplitLocale(data, size);
    SetArchiveLocale(input.Locale);
    TSettings& settings = Settings();
    // Set again each time, because the seeds point the shared settings elsewhere.
    settings.SetStorageFolder(avfuzz::Folder() + QStringLiteral("storage/"));
    TEventLog log(settings, {});
    const TDateTime day = EncodeDateTime(2026, 12, 11, 0, 0, 0, 0);
    const QString path = log.LogFileOf(day);
    // WriteFile takes a path relative to Folder(), so the folder prefix is cut from the day file's
    // path.
    avfuzz::WriteFile(path.mid(avfuzz::Folder().size()), input.Bytes);

    const TEventLogContents contents = ReadEventLogs(log.LogFilesOf(day));

    // Written again, at the times read, into a fresh day file.
    QFile::remove(path);
    QList<TEventLine> written;
    {
        // WriteEvent stamps the clock's time; the clock is scoped so it is restored after the
        // loop.
        TScopedTestClock clock(day);
        for (const TEventLine& line : contents.Lines) {
            if (written.size() >= WrittenLimit)
                break;
            // Events of no kind, and times outside [0, 1) that would fall on another day, cannot
            // be written at their time on this day.
            if (line.Kind == TEventKind::None || line.Time < 0 || line.Time >= 1)
                continue;
            // For example a time of 0.5 sets the clock to 12:00:00 on the day.
            clock->Set(day + line.Time);
            log.WriteEvent(line.Kind, line.Text, false);
            // Only the events written are kept, so the counts below compare like with like.
            written.append(line);
        }
    }
    const TEventLogContents read = ReadEventLog(path);
    avfuzz::Check(read.Error.isEmpty(), "written events read without error", read.Error);
    avfuzz::Check(read.Lines.size() == written.size(), "every written event reads back",
                  QStringLiteral("%1 / %2 in %3")
                      .arg(written.size())
                      .arg(read.Lines.size())
                      .arg(input.Locale.name()));
    for (qsizetype i = 0; i < written.size(); ++i) {
        const TEventLine& a = written[i];
        const TEventLine& b = read.Lines[i];
        // Line breaks in a text are written on one line, so the written text is compared in its
        // one-line form.
        avfuzz::Check(a.Kind == b.Kind && Seconds(a.Time) == Seconds(b.Time) &&
                          OneLineText(a.Text) == b.Text,
                      "an event reads back the same",
                      QStringLiteral("%1 %2 '%3'\n%4 %5 '%6'\nlocale %7")
                          .arg(EventKindName(a.Kind))
                          .arg(Seconds(a.Time))
                          .arg(a.Text, EventKindName(b.Kind))
                          .arg(Seconds(b.Time))
                          .arg(b.Text, input.Locale.name()));
    }
    SetArchiveLocale(std::nullopt);
    return 0;
}

void AuravoxFuzzSeeds(const QString& folder) {
    TSettings& settings = Settings();
    // A folder of its own, apart from the inputs' storage.
    settings.SetStorageFolder(avfuzz::Folder() + QStringLiteral("seeds/"));
    const TDateTime day = EncodeDateTime(2026, 12, 11, 0, 0, 0, 0);
    for (const int locale : {0, 1, 3, 4, 6}) {
        SetArchiveLocale(avfuzz::LocaleOf(static_cast<uint8_t>(locale)));
        TEventLog log(settings, {});
        const QString path = log.LogFileOf(day);
        // Removed so each seed holds only the three events below, not those of an earlier locale.
        QFile::remove(path);
        {
            // 9:05:03, that is 32703 seconds into the day.
            TScopedTestClock clock(day + (9 * 3600 + 5 * 60 + 3) / SecondsPerDay);
            log.WriteEvent(TEventKind::ProgStart, QStringLiteral("Запись начата"), false);
            // 21:45:59, with a text holding a CR LF line break.
            clock->Set(day + (21 * 3600 + 45 * 60 + 59) / SecondsPerDay);
            log.WriteEvent(TEventKind::Error, QStringLiteral("Disk full\r\nsecond line"), false);
            // One second after midnight, written last, so the seed's events are not in time order.
            clock->Set(day + 1.0 / SecondsPerDay);
            log.WriteEvent(TEventKind::ProgStop, QString(), false);
        }
        avfuzz::WriteSeed(folder,
                          QStringLiteral("written_%1.log")
                              .arg(avfuzz::LocaleOf(static_cast<uint8_t>(locale)).name()),
                          static_cast<uint8_t>(locale), avfuzz::ReadFile(path));
    }
    SetArchiveLocale(std::nullopt);
    // Broken by hand: a time with hour 25 and minute 61.
    avfuzz::WriteSeed(folder, QStringLiteral("damaged.log"), 0,
                      "MessType=Start\r\nMessTime=25:61:00\r\nMessText=x\r\n");
}
