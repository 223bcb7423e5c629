// Playing stored records on the journal page, with the keys F3 and Space.
#include "ui/Auravox.h"

#include "ui/journal/JournalPageController.h"
#include "ui/journal/PlaybackController.h"

#include <QShortcut>
#include <QToolButton>

namespace av {

void TAuravox::CreatePlaybackPart() {
    FPlayback = new TPlaybackController(
        this, FControls.Journal, FControls.Settings.Play, Journal(), *FJournalPage, *FPlayTimer,
        Prompter(), [this](const QString& message) { ReportError(message); }, this);
    // Deleting, by hand or by the space and retention jobs, never takes the playing record.
    const auto playing = [this] { return FPlayback->PlayingRecord(); };
    FJournalPage->SetPlayingRecordSource(playing);
    StorageSpace().SetPlayingRecordSource(playing);
    // A sound server that comes up after the window lists its outputs too.
    connect(&Core(), &TAuravoxCore::DevicesChanged, FPlayback,
            &TPlaybackController::RefreshDevices);

    QAbstractButton* find = FControls.Journal.Button_FindAndPlay;
    auto* f3 = new QShortcut(QKeySequence(Qt::Key_F3), this, find, &QAbstractButton::click);
    f3->setObjectName(QStringLiteral("Key_F3"));
    // Space stops playback from any control, except fields where a blank is typed.
    QAbstractButton* stop = FControls.Journal.Button_Stop;
    auto* space = new QShortcut(QKeySequence(Qt::Key_Space), this, [this, stop] {
        if (FPlayback->PlayingRecord())
            stop->click();
    });
    space->setObjectName(QStringLiteral("Key_Space"));
}

} // namespace av
