/*
 * Builds the status JSON that the web pages poll. It gathers the current record, the next start
 * and stop, the meter levels, the watch for no signal, the free space of both drives, the count of
 * records being finished and the recent events. Moments are written as text with WebMomentText,
 * and each call reads the core's state afresh.
 */
#include "service/web/StatusJson.h"

#include "audio/monitor/SignalMonitor.h"
#include "eventlog/EventKind.h"
#include "service/AuravoxCore.h"
#include "service/web/RunCounters.h"
#include "service/web/WebFigures.h"
#include "time/Clock.h"

#include <QFileInfo>
#include <QJsonArray>

#include <cmath>

namespace av {

namespace {

// Free seconds are rounded down to whole seconds. Free bytes are written as a double, the only
// number type JSON has.
QJsonObject DriveJson(const TDriveFigures& figures, const QString& folder) {
    return {{QStringLiteral("folder"), folder},
            {QStringLiteral("freeBytes"), static_cast<double>(figures.FreeBytes)},
            {QStringLiteral("freeSeconds"), std::floor(figures.FreeSeconds())}};
}

QJsonValue RecordJson(TAuravoxCore& core) {
    const TCurrentRecord* record = core.Recorder().CurrentRecord();
    // The value is null both when no record is being made and when the recorder has no current
    // record, so a page never sees half a record.
    if (!core.IsRecording() || !record)
        return QJsonValue::Null;
    // Only the file name is given, with the folder removed from the path.
    return QJsonObject{{QStringLiteral("start"), WebMomentText(record->Start)},
                       {QStringLiteral("plannedEnd"), WebMomentText(record->Stop)},
                       {QStringLiteral("name"), record->Description},
                       {QStringLiteral("file"), QFileInfo(record->WavFile).fileName()}};
}

QJsonObject SignalJson(TAuravoxCore& core) {
    const TSilenceDetector& detector = core.SignalMonitor().Detector();
    const bool watching = core.Options().NoSignal_Checked();
    const bool missing = watching && detector.SignalMissing();
    double silence = 0;
    // A SilenceStart of 0 means no silence has started.
    if (watching && detector.SilenceStart() != 0)
        silence = std::max(0.0, std::round((Clock().Now() - detector.SilenceStart()) * 86400.0));
    return {{QStringLiteral("watched"), watching},
            {QStringLiteral("lost"), missing},
            {QStringLiteral("silenceSeconds"), silence}};
}

QString ColorText(unsigned color) {
    // The same color rule as the day's events: 0 gives an empty string, otherwise "#" with six hex
    // digits.
    return color == 0 ? QString() : QStringLiteral("#%1").arg(color, 6, 16, QLatin1Char('0'));
}

} // namespace

QJsonObject StatusJson(const TWebSources& sources) {
    TAuravoxCore& core = sources.Core;
    const TMeterLevels& meter = core.SignalMonitor().Meter();
    QJsonArray events;
    // Takes the recent events of this run from TRecentEvents, oldest first and at most 50 of them.
    for (const TEventLine& line : sources.Events.Lines())
        events.append(QJsonObject{{QStringLiteral("time"), WebMomentText(line.Time)},
                                  {QStringLiteral("kind"), EventKindName(line.Kind)},
                                  {QStringLiteral("color"), ColorText(EventKindColor(line.Kind))},
                                  {QStringLiteral("text"), line.Text}});
    return {
        {QStringLiteral("now"), WebMomentText(Clock().Now())},
        {QStringLiteral("recording"), core.IsRecording()},
        {QStringLiteral("due"), core.RecordingDueNow()},
        {QStringLiteral("record"), RecordJson(core)},
        {QStringLiteral("nextStart"), WebMomentText(core.Recorder().NextStart())},
        {QStringLiteral("nextStop"), WebMomentText(core.Recorder().NextStop())},
        // As the window shows them (weekday, or why there is none), for the page.
        {QStringLiteral("nextStartText"), core.Recorder().NextStartText()},
        {QStringLiteral("nextStopText"), core.Recorder().NextStopText()},
        {QStringLiteral("levels"), QJsonArray{meter.VolumeLeft(), meter.VolumeRight()}},
        {QStringLiteral("signal"), SignalJson(core)},
        {QStringLiteral("recordDrive"),
         DriveJson(RecordDriveFigures(core), core.Settings().RecordTempFolder())},
        {QStringLiteral("storageDrive"),
         DriveJson(StorageDriveFigures(core), core.Settings().StorageFolder())},
        {QStringLiteral("finishing"), core.FinishingCount().load()},
        {QStringLiteral("events"), events},
    };
}

} // namespace av
