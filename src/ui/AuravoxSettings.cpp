// The window's own persisted values: its place and size, the column widths, the play device.
#include "ui/Auravox.h"

#include "files/TextFiles.h"
#include "options/FormStorage.h"
#include "settings/IniFile32.h"
#include "time/Clock.h"
#include "ui/options/ColumnStorage.h"

#include <QComboBox>
#include <QDateEdit>
#include <QTreeWidget>

#include <algorithm>

namespace av {

namespace {

const QString Section = QStringLiteral("Auravox");

// The play device's name is kept beside its stored index: device order can change between runs,
// the names do not.
const QString PlayDeviceName = QStringLiteral("Combo_PlayDevice_DeviceName");

// The window's own keys beside the options.
const QStringList WindowKeys = {QStringLiteral("FormLeft"), QStringLiteral("FormTop"),
                                QStringLiteral("FormWidth"), QStringLiteral("FormHeight"),
                                QStringLiteral("FormMaximized")};

// A key with a text that is no whole number or yes/no value: both defaults come back.
bool IsUnreadable(const TIniFile32& ini, const QString& key) {
    if (ini.ReadString(Section, key, {}).isEmpty())
        return false;
    if (key == QStringLiteral("FormMaximized"))
        return ini.ReadBool(Section, key, false) != ini.ReadBool(Section, key, true);
    return ini.ReadInteger(Section, key, 0) != ini.ReadInteger(Section, key, 1);
}

} // namespace

QList<std::pair<QString, QTreeWidget*>> TAuravox::ColumnViews() const {
    return {{QStringLiteral("LogView"), FControls.Record.LogView},
            {QStringLiteral("FileView"), FControls.Journal.FileView},
            {QStringLiteral("HistoryView"), FControls.Journal.HistLogView},
            {QStringLiteral("LogBlockView"), FControls.Settings.Mode.Blocks.LogBlockView}};
}

void TAuravox::LoadView(const TIniFile32& ini, TSettingsDamage& damage) {
    for (const auto& [section, view] : ColumnViews())
        LoadColumns(Settings().ColumnsFile, section, view, true);
    for (const QString& key : WindowKeys) {
        if (IsUnreadable(ini, key))
            damage.UnreadableKeys.append(key);
    }
    const int width = ini.ReadInteger(Section, QStringLiteral("FormWidth"), 0);
    const int height = ini.ReadInteger(Section, QStringLiteral("FormHeight"), 0);
    if (width >= minimumWidth() && height >= minimumHeight() && width <= 20000 && height <= 20000) {
        resize(width, height);
        move(ini.ReadInteger(Section, QStringLiteral("FormLeft"), x()),
             ini.ReadInteger(Section, QStringLiteral("FormTop"), y()));
    }
    if (ini.ReadBool(Section, QStringLiteral("FormMaximized"), false))
        setWindowState(windowState() | Qt::WindowMaximized);
    FControls.Settings.Mode.Blocks.Edit_Date->setDate(ToQDate(Clock().Now()));

    const QString storedName = ini.ReadString(Section, PlayDeviceName, {});
    QComboBox* combo = FControls.Settings.Play.Combo_PlayDevice;
    if (!storedName.isEmpty() && combo->currentText() != storedName) {
        const int index = combo->findText(storedName, Qt::MatchExactly);
        if (index >= 0)
            combo->setCurrentIndex(index);
    }
    // The capture device was chosen by the core; the box shows its choice.
    FillDeviceList();
}

bool TAuravox::SaveView(TIniFile32& ini) {
    bool saved = true;
    try {
        for (const auto& [section, view] : ColumnViews())
            SaveColumns(Settings().ColumnsFile, section, view);
    } catch (const EInOutError& e) {
        // One report: the other views go to the same file.
        ReportErrorEvent(e.Message());
        saved = false;
    }
    // Values that cannot be read are overwritten now; the file as it was is kept aside first.
    if (std::any_of(WindowKeys.cbegin(), WindowKeys.cend(),
                    [&ini](const QString& key) { return IsUnreadable(ini, key); }))
        ini.MarkDamaged();
    const QRect frame = normalGeometry().isValid() ? normalGeometry() : geometry();
    ini.WriteInteger(Section, QStringLiteral("FormLeft"), frame.x());
    ini.WriteInteger(Section, QStringLiteral("FormTop"), frame.y());
    ini.WriteInteger(Section, QStringLiteral("FormWidth"), frame.width());
    ini.WriteInteger(Section, QStringLiteral("FormHeight"), frame.height());
    ini.WriteBool(Section, QStringLiteral("FormMaximized"), isMaximized());
    if (const QComboBox* combo = FControls.Settings.Play.Combo_PlayDevice;
        combo->currentIndex() >= 0)
        ini.WriteString(Section, PlayDeviceName, combo->currentText());
    return saved;
}

} // namespace av
