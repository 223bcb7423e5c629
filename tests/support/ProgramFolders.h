#pragma once

#include "settings/CommonSettings.h"
#include "support/TestSupport.h"

namespace avtest {

// A program folder (with its Ini_Def/) and a data root in temporary folders, and the sources
// that point the settings of a window or a core at them, so that nothing is written into the
// user's home.
class TProgramFolders {
public:
    TProgramFolders();

    av::TSettingsSources Sources() const;

    // Copies the shipped encoder list into the program's Encoders/; false when it cannot.
    [[nodiscard]] bool AddShippedEncoders() const;

    // Writes a file of the settings folder as the operator left it; false when it cannot.
    [[nodiscard]] static bool WriteIni(const av::TSettings& settings, const QString& name,
                                       const QByteArray& content);

    TTempFolder Program;
    TTempFolder Data;
};

} // namespace avtest
