#pragma once

namespace av {

class TOptions;
class TSettings;

// The storage and recording folders are held twice: by the settings, where the program reads
// them, and by the folder options, which the operator edits and the settings file persists.
// These two keep them alike; nothing else copies a folder between them.

// Shows the settings' folders in the folder options.
void ShowFoldersInOptions(const TSettings& settings, TOptions& options);
// Takes the folders the options name into the settings. An empty option keeps the settings'
// folder, so a blank line in the settings file never makes the archive relative to wherever
// the program was started.
void TakeFoldersFromOptions(const TOptions& options, TSettings& settings);

} // namespace av
