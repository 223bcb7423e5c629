/*
 * Turns the one AV_OPTION_FIELDS list into an index enum, a table of each field's name, type and
 * default, and a switch-based generic getter and setter. Every field can then be reached by name
 * as well as through its own accessor. Names are matched in lower case through FieldIndex, which
 * maps both field names and persisted property keys to a field index. Properties() lists the
 * persisted control properties in restore order, and StoredValueNames() lists the other stored
 * values; saving and loading walk both.
 */
#include "options/Options.h"

#include <QHash>

namespace av {

namespace {

enum EField {
// Expanded from the same list in the same order as Fields(), so F_name is the field's index there
// and FieldCount is their number.
#define AV_OPTION_ENUM(type, name, def) F_##name,
    AV_OPTION_FIELDS(AV_OPTION_ENUM)
#undef AV_OPTION_ENUM
        FieldCount
};

struct TFieldInfo {
    QString Name;
    QMetaType Type;
    QVariant Default;
};

const QList<TFieldInfo>& Fields() {
    static const QList<TFieldInfo> fields = {
#define AV_OPTION_INFO(type, name, def)                                                            \
    TFieldInfo{QStringLiteral(#name), QMetaType::fromType<type>(), QVariant::fromValue<type>(def)},
        AV_OPTION_FIELDS(AV_OPTION_INFO)
#undef AV_OPTION_INFO
    };
    return fields;
}

// Lower-case property key or field name -> field index.
const QHash<QString, int>& FieldIndex() {
    // Built once: first every field under its lower-case name, then every property key mapped to
    // its field's index. So "lengthbox_itemindexsave" finds the same index as
    // "lengthbox_itemindex", and a key equal to its field name is simply inserted again.
    static const QHash<QString, int> index = [] {
        QHash<QString, int> result;
        for (int i = 0; i < FieldCount; ++i)
            result.insert(Fields()[i].Name.toLower(), i);
        for (const TOptionProperty& property : TOptions::Properties())
            result.insert(property.Name().toLower(), result.value(property.Field.toLower()));
        return result;
    }();
    return index;
}

int IndexOf(const QString& name) {
    // -1 marks an unknown name; each caller in this file checks for it or lets its switch fall to
    // the default.
    return FieldIndex().value(name.toLower(), -1);
}

TOptionProperty Property(const char* control, const char* property, const char* field = nullptr) {
    const QString c = QString::fromLatin1(control);
    const QString p = QString::fromLatin1(property);
    // Without a third argument the field is control + "_" + property. Property("LengthBox",
    // "ItemIndexSave", "LengthBox_ItemIndex") gives the key LengthBox_ItemIndexSave stored in the
    // field LengthBox_ItemIndex.
    return {c, p, field ? QString::fromLatin1(field) : c + u'_' + p};
}

} // namespace

TOptions::TOptions(QObject* parent) : QObject(parent) {}

const QList<TOptionProperty>& TOptions::Properties() {
    // The restore order matters: the encoder is restored before its format.
    static const QList<TOptionProperty> properties = {
        Property("PageControl", "ActivePage"),
        Property("DaysCount", "Value"),
        Property("DirEdit", "Text"),
        Property("InBitBox", "ItemIndex"),
        Property("InMonoBox", "ItemIndex"),
        Property("DevList", "ItemIndex"),
        Property("LengthBox", "ItemIndex"),
        Property("MP3Check", "Checked"),
        Property("Indicate", "Checked"),
        Property("Led", "PositionMin"),
        Property("LogCount", "Value"),
        Property("AutoRecord", "Checked"),
        Property("NoSignal", "Checked"),
        Property("NoSignalDB", "Value"),
        Property("NoSignalSec", "Value"),
        Property("NoSignalSound", "Checked"),
        Property("ProgIcon", "ItemIndex"),
        Property("TmpDirEdit", "Text"),
        Property("MAutoCheckUpdates", "Checked"),
        Property("NoSignalLPT", "Checked"),
        Property("NoSignalLPTStart", "ItemIndex"),
        Property("NoSignalLPTStop", "ItemIndex"),
        Property("NoSiglnalLPTDelay", "Value"),
        Property("EncoderBox", "ItemIndexSave"),
        Property("FormatBox", "ItemIndexSave"),
        Property("Check_ShowEncoder", "Checked"),
        Property("InFreqBox", "ItemIndex"),
        Property("BufferLength", "Position"),
        Property("Led", "PositionLow"),
        Property("Led", "PositionMid"),
        Property("Check_IndicatorVert", "Checked"),
        Property("Panel_Indicator", "Width"),
        Property("Panel_Indicator", "Height"),
        Property("Group_RecordMode", "ItemIndex"),
        Property("Check_RoundTime", "Checked"),
        Property("LengthBox", "ItemIndexSave", "LengthBox_ItemIndex"),
        Property("Check_AskOnExit", "Checked"),
        Property("Check_AllowCreateBlocks", "Checked"),
        Property("Combo_PlayDevice", "ItemIndex"),
        Property("Check_PlayNext", "Checked"),
        Property("Check_AutoDeleteConfirm", "Checked"),
        Property("Edit_SaveFolder_Reserv", "Value"),
        Property("Edit_RecordFolder_Reserv", "Value"),
        Property("Check_DeleteRecordsOnNoSpace", "Checked"),
        Property("Check_WebAccess", "Checked"),
        Property("Edit_WebAddress", "Text"),
        Property("Edit_WebPort", "Value"),
        Property("Edit_WebUser", "Text"),
        Property("Edit_WebCertFile", "Text"),
        Property("Edit_WebKeyFile", "Text"),
    };
    return properties;
}

const QStringList& TOptions::StoredValueNames() {
    static const QStringList names = [] {
        QStringList result{QStringLiteral("TreeIndex"), QStringLiteral("LogBlocks_UseDate"),
                           QStringLiteral("LogBlocks_FewDays")};
        // Eight names, LogBlocks_Day0 to LogBlocks_Day7, one per DayName index.
        for (int day = 0; day <= 7; ++day)
            result.append(QStringLiteral("LogBlocks_Day%1").arg(day));
        return result;
    }();
    return names;
}

const QStringList& TOptions::FieldNames() {
    static const QStringList names = [] {
        QStringList result;
        for (const TFieldInfo& field : Fields())
            result.append(field.Name);
        return result;
    }();
    return names;
}

QString TOptions::FieldOf(const QString& name) {
    const int index = IndexOf(name);
    return index < 0 ? QString() : Fields()[index].Name;
}

QMetaType TOptions::TypeOf(const QString& name) {
    const int index = IndexOf(name);
    return index < 0 ? QMetaType() : Fields()[index].Type;
}

QVariant TOptions::DefaultOf(const QString& name) {
    const int index = IndexOf(name);
    return index < 0 ? QVariant() : Fields()[index].Default;
}

QVariant TOptions::Value(const QString& name) const {
    // An unknown name gives -1, which no case matches, so the result is an invalid QVariant. Each
    // case reads through the field's locking getter.
    switch (IndexOf(name)) {
#define AV_OPTION_GET(type, name, def)                                                             \
    case F_##name:                                                                                 \
        return QVariant::fromValue<type>(name());
        AV_OPTION_FIELDS(AV_OPTION_GET)
#undef AV_OPTION_GET
    default:
        return {};
    }
}

bool TOptions::SetValue(const QString& name, const QVariant& value) {
    const int index = IndexOf(name);
    if (index < 0)
        return false;
    QVariant converted = value;
    // The value is converted on a copy; if conversion fails, the field is left as it was.
    if (!converted.convert(Fields()[index].Type))
        return false;
    switch (index) {
#define AV_OPTION_SET(type, name, def)                                                             \
    case F_##name:                                                                                 \
        Set##name(converted.value<type>());                                                        \
        return true;
        AV_OPTION_FIELDS(AV_OPTION_SET)
#undef AV_OPTION_SET
    default:
        return false;
    }
}

void TOptions::ResetToDefaults() {
    // Goes through SetValue, so Changed is emitted for each field not already at its default,
    // WebPasswordHash included.
    for (const TFieldInfo& field : Fields())
        SetValue(field.Name, field.Default);
}

} // namespace av
