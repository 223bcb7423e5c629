#pragma once

#include <QList>
#include <QMetaType>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace av {

// Every value the operator sets on the main window: type, field name, default. A field name is
// the control name + "_" + the stored property, so it equals the key in the settings file.
// The last block are the stored values that belong to no option control; WebPasswordHash (the
// web access password's salted key, never the password) is read and written by the settings
// code itself.
#define AV_OPTION_FIELDS(X)                                                                        \
    X(QString, PageControl_ActivePage, QStringLiteral("SheetRecord"))                              \
    X(int, DaysCount_Value, 30)                                                                    \
    X(QString, DirEdit_Text, QString())                                                            \
    X(int, InBitBox_ItemIndex, 1)                                                                  \
    X(int, InMonoBox_ItemIndex, 0)                                                                 \
    X(int, DevList_ItemIndex, -1)                                                                  \
    X(int, LengthBox_ItemIndex, 6)                                                                 \
    X(bool, MP3Check_Checked, true)                                                                \
    X(bool, Indicate_Checked, true)                                                                \
    X(double, Led_PositionMin, -42.0)                                                              \
    X(int, LogCount_Value, 30)                                                                     \
    X(bool, AutoRecord_Checked, false)                                                             \
    X(bool, NoSignal_Checked, false)                                                               \
    X(int, NoSignalDB_Value, -20)                                                                  \
    X(int, NoSignalSec_Value, 1)                                                                   \
    X(bool, NoSignalSound_Checked, false)                                                          \
    X(int, ProgIcon_ItemIndex, 0)                                                                  \
    X(QString, TmpDirEdit_Text, QString())                                                         \
    X(bool, MAutoCheckUpdates_Checked, false)                                                      \
    X(bool, NoSignalLPT_Checked, false)                                                            \
    X(int, NoSignalLPTStart_ItemIndex, 0)                                                          \
    X(int, NoSignalLPTStop_ItemIndex, 0)                                                           \
    X(int, NoSiglnalLPTDelay_Value, 100)                                                           \
    X(int, EncoderBox_ItemIndexSave, 0)                                                            \
    X(int, FormatBox_ItemIndexSave, 0)                                                             \
    X(bool, Check_ShowEncoder_Checked, false)                                                      \
    X(int, InFreqBox_ItemIndex, 3)                                                                 \
    X(int, BufferLength_Position, 3)                                                               \
    X(double, Led_PositionLow, -12.0)                                                              \
    X(double, Led_PositionMid, -3.0)                                                               \
    X(bool, Check_IndicatorVert_Checked, false)                                                    \
    X(int, Panel_Indicator_Width, 650)                                                             \
    X(int, Panel_Indicator_Height, 41)                                                             \
    X(int, Group_RecordMode_ItemIndex, 0)                                                          \
    X(bool, Check_RoundTime_Checked, true)                                                         \
    X(bool, Check_AskOnExit_Checked, true)                                                         \
    X(bool, Check_AllowCreateBlocks_Checked, false)                                                \
    X(int, Combo_PlayDevice_ItemIndex, 0)                                                          \
    X(bool, Check_PlayNext_Checked, true)                                                          \
    X(bool, Check_AutoDeleteConfirm_Checked, false)                                                \
    X(int, Edit_SaveFolder_Reserv_Value, 10)                                                       \
    X(int, Edit_RecordFolder_Reserv_Value, 10)                                                     \
    X(bool, Check_DeleteRecordsOnNoSpace_Checked, false)                                           \
    X(bool, Check_WebAccess_Checked, false)                                                        \
    X(QString, Edit_WebAddress_Text, QStringLiteral("127.0.0.1"))                                  \
    X(int, Edit_WebPort_Value, 8080)                                                               \
    X(QString, Edit_WebUser_Text, QString())                                                       \
    X(QString, Edit_WebCertFile_Text, QString())                                                   \
    X(QString, Edit_WebKeyFile_Text, QString())                                                    \
    X(int, TreeIndex, 0)                                                                           \
    X(bool, LogBlocks_UseDate, false)                                                              \
    X(bool, LogBlocks_FewDays, true)                                                               \
    X(bool, LogBlocks_Day0, true)                                                                  \
    X(bool, LogBlocks_Day1, true)                                                                  \
    X(bool, LogBlocks_Day2, true)                                                                  \
    X(bool, LogBlocks_Day3, true)                                                                  \
    X(bool, LogBlocks_Day4, true)                                                                  \
    X(bool, LogBlocks_Day5, true)                                                                  \
    X(bool, LogBlocks_Day6, true)                                                                  \
    X(bool, LogBlocks_Day7, true)                                                                  \
    X(QString, WebPasswordHash, QString())

// One persisted control property, e.g. InFreqBox + ItemIndex.
struct TOptionProperty {
    QString Control;  // objectName of the control on the main window
    QString Property; // the stored property ("ItemIndex", "Checked", "Value", ...)
    QString Field;    // the field holding the value; "LengthBox_ItemIndexSave" shares one
    QString Name() const { return Control + u'_' + Property; }
};

// The options of the main window. Controls are bound to it both ways; workers read it from any
// thread. For every field F of AV_OPTION_FIELDS: F() reads it, SetF(value) writes it and emits
// Changed("F") when the value differs.
class TOptions : public QObject {
    Q_OBJECT

public:
    explicit TOptions(QObject* parent = nullptr);

#define AV_OPTION_ACCESSORS(type, name, def)                                                       \
    type name() const {                                                                            \
        QMutexLocker lock(&FLock);                                                                 \
        return F##name;                                                                            \
    }                                                                                              \
    void Set##name(const type& value) {                                                            \
        if (Assign(F##name, value))                                                                \
            Q_EMIT Changed(QStringLiteral(#name));                                                 \
    }
    AV_OPTION_FIELDS(AV_OPTION_ACCESSORS)
#undef AV_OPTION_ACCESSORS

    // "LengthBox" is stored twice with one value.
    int LengthBox_ItemIndexSave() const {
        return LengthBox_ItemIndex();
    }
    void SetLengthBox_ItemIndexSave(int value) {
        SetLengthBox_ItemIndex(value);
    }

    // The persisted control properties in restore order (50 entries).
    static const QList<TOptionProperty>& Properties();
    // The stored values that belong to no option control ("TreeIndex", "LogBlocks_...").
    static const QStringList& StoredValueNames();
    // Every field name, in AV_OPTION_FIELDS order.
    static const QStringList& FieldNames();

    // The field behind a property key or field name (letter case ignored); empty when unknown.
    static QString FieldOf(const QString& name);
    static QMetaType TypeOf(const QString& name);
    static QVariant DefaultOf(const QString& name);

    // Generic access by property key or field name. Value of an unknown name is invalid.
    QVariant Value(const QString& name) const;
    // Converts to the field's type; false (nothing changed) when the name is unknown or the
    // value does not convert.
    bool SetValue(const QString& name, const QVariant& value);

    void ResetToDefaults();

Q_SIGNALS:
    // A field changed; name is the field name (never the second LengthBox key).
    void Changed(const QString& name);

private:
    template <class T> bool Assign(T& field, const T& value) {
        QMutexLocker lock(&FLock);
        if (field == value)
            return false;
        field = value;
        return true;
    }

    mutable QMutex FLock;

#define AV_OPTION_MEMBER(type, name, def) type F##name = def;
    AV_OPTION_FIELDS(AV_OPTION_MEMBER)
#undef AV_OPTION_MEMBER
};

} // namespace av
