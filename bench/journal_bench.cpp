// Loading a journal of 20 000 description files against reading the same files raw, and a
// refresh of the journal page for a day with 288 records (5-minute blocks), in one run; then
// the same load by a process whose archive locale is another.
#include "journal/JournalRec.h"
#include "journal/JournalRecList.h"
#include "time/Clock.h"
#include "time/LocaleFormat.h"
#include "ui/Auravox.h"
#include "ui/journal/JournalPageController.h"

#include <QApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

using namespace av;

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 20000;
    QTemporaryDir dir;
    const QString program = dir.path() + QStringLiteral("/prog/");
    QDir().mkpath(program + QStringLiteral("Ini_Def"));
    TSettingsSources sources;
    sources.ExecutablePath = program + QStringLiteral("auravox");
    sources.Title = QStringLiteral("Auravox");
    sources.CommonDataRoot = dir.path();
    sources.Wait = [](int) {};
    TScopedTestClock clock(EncodeDateTime(2026, 12, 13, 12, 0, 0));
    TAuravox window(sources, nullptr);

    // 288 records a day, going back from the shown day.
    const TDateTime firstDay = EncodeDate(2026, 12, 13);
    for (int i = 0; i < count; ++i) {
        const TDateTime start = firstDay - i / 288 + (i % 288) * 300.0 / SecondsPerDay;
        TJournalRec record;
        record.FileName =
            FormatDateTime(QStringLiteral("yyyymmdd-hhnnss"), start) + QStringLiteral(".mp3");
        const QString folder = window.Settings().RecordFolder(start);
        QDir().mkpath(folder);
        record.FilePath = folder + record.FileName;
        record.Start = start;
        record.Stop = start + 300.0 / SecondsPerDay;
        record.Encoder = QStringLiteral("LAME MP3");
        record.Format = QStringLiteral("128 kbit/s");
        QFile(record.FilePath).open(QIODevice::WriteOnly);
        record.SaveToFile(folder + record.FileName.left(15) + QStringLiteral(".inf"));
    }
    const QString storage = window.Settings().StorageFolder();

    QElapsedTimer timer;
    timer.start();
    qint64 bytes = 0;
    for (QDirIterator it(storage, {QStringLiteral("*.inf")}, QDir::Files,
                         QDirIterator::Subdirectories);
         it.hasNext();) {
        QFile file(it.next());
        file.open(QIODevice::ReadOnly);
        bytes += file.readAll().size();
    }
    const double rawMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;

    timer.restart();
    window.JournalPage()->LoadJournal();
    const double loadMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;

    timer.restart();
    window.JournalPage()->RefreshJournal();
    const double refreshMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;

    // The same archive read by a process whose archive locale is another: every date is read
    // a second time, in the locales the month folders' names suggest.
    const qint64 loaded = window.Journal().Count();
    SetArchiveLocale(QLocale(QLocale::German, QLocale::Germany));
    timer.restart();
    window.JournalPage()->LoadJournal();
    const double otherMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    const qint64 otherLoaded = window.Journal().Count();
    qint64 putAside = 0;
    for (const TJournalRecPtr& record : window.Journal().Snapshot())
        putAside += record->InfFileName.endsWith(QStringLiteral(".bad")) ? 1 : 0;
    SetArchiveLocale(std::nullopt);

    std::printf("description files: %d (%lld bytes), records loaded: %lld\n", count,
                static_cast<long long>(bytes), static_cast<long long>(loaded));
    std::printf("raw read:     %.0f ms\n", rawMs);
    std::printf("journal load: %.0f ms, ratio %.2f (goal: at most 2)\n", loadMs, loadMs / rawMs);
    std::printf("refresh of a day with 288 records: %.1f ms (goal: under 50 ms)\n", refreshMs);
    std::printf("journal load under another archive locale: %.0f ms, ratio %.2f, records %lld, "
                "descriptions put aside %lld\n",
                otherMs, otherMs / rawMs, static_cast<long long>(otherLoaded),
                static_cast<long long>(putAside));
    return 0;
}
