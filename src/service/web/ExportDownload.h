#pragma once

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class QHttpServerResponder;
class QProcess;
class QUrlQuery;

namespace av {

class TAuravoxCore;

// The export form of the day page: the archive's sound from one moment to another, made by the
// program's own export command in a process of its own (the export decodes with FFmpeg, which
// the recorder's process does not load, and the recorder never waits for it) into the data
// folder's scratch folder, sent as a download and removed.
struct TExportAsk {
    QString From;                               // "yyyy-mm-ddThh:nn:ss"
    QString To;                                 // the same
    QString Preset;                             // a preset of the encoder list, or empty for WAV
    QString Extension = QStringLiteral(".wav"); // the preset's file name extension
};

// The query's range and preset when they are usable: both moments in their form, the preset
// one of the encoder list. None otherwise (the caller answers 400).
std::optional<TExportAsk> ReadExportAsk(const QUrlQuery& query, const TAuravoxCore& core);

// Runs one export and sends its file on the socket when done, or the reason as a 400/500 page.
// Deletes itself (and the file) at the end; hold counts the answers under way.
class TExportDownload : public QObject {
    Q_OBJECT

public:
    TExportDownload(TAuravoxCore& core, TExportAsk ask, QHttpServerResponder&& responder,
                    std::shared_ptr<void> hold);
    ~TExportDownload() override;

    void Begin();

private:
    void Done();
    void RemoveDescription() const;

    TAuravoxCore& FCore;
    TExportAsk FAsk;
    std::unique_ptr<QHttpServerResponder> FResponder;
    std::shared_ptr<void> FHold;
    QProcess* FProcess = nullptr;
    QString FFile;
};

} // namespace av
