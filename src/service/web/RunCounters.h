#pragma once

#include "eventlog/EventLog.h"
#include "time/DateTime.h"

#include <QList>

namespace av {

// What the metrics count since the program started, taken from the events as they are written
// and from the records handed to storage. Main thread only.
class TRunCounters {
public:
    void CountEvent(const TEventLine& line);
    // A record reached its storage folder: its length and when it ended.
    void CountStoredRecord(double seconds, TDateTime stop);

    double RecordedSeconds() const { return FRecordedSeconds; }
    quint64 RecordsStored() const { return FRecordsStored; }
    quint64 EncoderFailures() const { return FEncoderFailures; }
    quint64 CaptureLosses() const { return FCaptureLosses; }
    quint64 CaptureOverruns() const { return FCaptureOverruns; }
    quint64 SignalLosses() const { return FSignalLosses; }
    // The stop of the last stored record; 0 when none was stored in this run.
    TDateTime LastStored() const { return FLastStored; }

private:
    double FRecordedSeconds = 0;
    quint64 FRecordsStored = 0;
    quint64 FEncoderFailures = 0;
    quint64 FCaptureLosses = 0;
    quint64 FCaptureOverruns = 0;
    quint64 FSignalLosses = 0;
    TDateTime FLastStored = 0;
};

// The newest events of the run for the status page, oldest first.
class TRecentEvents {
public:
    static constexpr qsizetype Capacity = 50;
    void Add(const TEventLine& line);
    const QList<TEventLine>& Lines() const { return FLines; }

private:
    QList<TEventLine> FLines;
};

} // namespace av
