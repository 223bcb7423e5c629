// The main window's controls: names, kinds, captions, items, ranges and defaults; the binding
// of every option control to the options; the trivial behaviour of the settings pages.
#include "MainWindowFixture.h"
#include "PaintCounter.h"

#include "ui/mainwindow/IndicatorArea.h"
#include "ui/widgets/DirectoryEdit.h"
#include "ui/widgets/RadioGroup.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QThread>
#include <QToolButton>
#include <QTreeWidget>

#include <climits>

using namespace av;

namespace {

// Selects the branch of Check that runs and the Qt class the found object must cast to. Most kinds
// compare only the fields an entry sets. Slider always compares value, minimum and maximum. Group,
// Report, Page and Action always compare their caption or items. Widget only proves that the
// object is some QWidget.
enum class EKind {
    Check,
    Combo,
    Spin,
    Slider,
    Radio,
    Label,
    Button,
    ToolButton,
    Group,
    Report,
    Page,
    Action,
    Widget
};

// One expected control. Unset fields are not checked.
struct TExpect {
    // An object name looked up with findChild anywhere below the window. ObjectNamesAreUnique
    // keeps this lookup from picking one of two controls with the same name.
    const char* Name;
    EKind Kind;
    // For Group, Page and Action the caption is compared even when unset, so entries of those
    // kinds always give one. For Spin it is matched against the separate "Label_"-prefixed label,
    // not the spin box.
    const char* Caption = nullptr; // text, title, current item or the caption label's text
    // Split on '|' by ItemsOf, so a leading bar as in "|Время|Сообщение" expects an empty first
    // column caption. Report compares this field unconditionally.
    const char* Items = nullptr;   // items or column captions joined by "|"
    // For push and tool buttons the hint is compared with the tool tip, so Button_StartRecord's
    // "F5" is expected as tool-tip text. Only Action compares it with a shortcut.
    const char* Hint = nullptr;    // tool tip, or the shortcut of a menu entry
    // INT_MIN marks "not checked", which is why that one number can never be expected as a value.
    // For Slider there is no such test, and the field is compared as given.
    int Value = INT_MIN; // checked (0/1), index, number, enabled (buttons), current (pages)
    // The INT_MIN sentinel is honoured only by Spin, so NoSignalDB, which sets only Min (-91),
    // leaves its maximum unchecked. Slider compares Min and Max directly.
    int Min = INT_MIN;
    int Max = INT_MIN;
};

// The table's captions are UTF-8 Cyrillic literals, so they are decoded as UTF-8. Object names,
// which are ASCII, go through QLatin1String instead.
QString U(const char* text) {
    return QString::fromUtf8(text);
}

// QString::split keeps empty parts here, so "|A|B" gives three entries with an empty first one. An
// empty string gives one empty entry, not an empty list.
QStringList ItemsOf(const char* items) {
    return U(items).split(u'|');
}

// Walked in order by ControlsHaveTheirKindCaptionAndDefault, each entry on its own, against the
// state the fixture leaves right after building the window. Caption and Value must agree where
// both are set. For LengthBox, index 6 is the seventh item "1 час", and for InFreqBox index 3 is
// "44100 Hz".
const TExpect Expected[] = {
    // Top bar, meter, pages.
    {.Name = "Panel_Status", .Kind = EKind::Label, .Caption = "СТОП"},
    {.Name = "NoSignalPanel", .Kind = EKind::Label, .Caption = ""},
    {.Name = "TimePanel", .Kind = EKind::Label},
    {.Name = "DatePanel", .Kind = EKind::Label},
    {.Name = "Panel_Indicator", .Kind = EKind::Widget},
    {.Name = "Led", .Kind = EKind::Widget},
    {.Name = "SheetRecord", .Kind = EKind::Page, .Caption = "Запись", .Value = 1},
    {.Name = "SheetLog", .Kind = EKind::Page, .Caption = "Журнал", .Value = 0},
    {.Name = "SheetSettings", .Kind = EKind::Page, .Caption = "Настройки", .Value = 0},
    // Page "Запись".
    {.Name = "Button_StartRecord",
     .Kind = EKind::Button,
     .Caption = "НОВАЯ ЗАПИСЬ",
     .Hint = "F5",
     .Value = 1},
    {.Name = "Button_StopRecord",
     .Kind = EKind::Button,
     .Caption = "ОСТАНОВИТЬ ЗАПИСЬ",
     .Hint = "F6",
     .Value = 0},
    {.Name = "Sheet_Info", .Kind = EKind::Page, .Caption = "Информация", .Value = 1},
    {.Name = "Sheet_Log", .Kind = EKind::Page, .Caption = "События", .Value = 0},
    {.Name = "RecGroup", .Kind = EKind::Group, .Caption = "Запись"},
    {.Name = "SaveGroup", .Kind = EKind::Group, .Caption = "Сохранение"},
    {.Name = "CurRecGroup", .Kind = EKind::Group, .Caption = "Текущий блок"},
    {.Name = "NextRecGroup", .Kind = EKind::Group, .Caption = "Следующий блок"},
    {.Name = "Label_RecFormat_Value", .Kind = EKind::Label},
    {.Name = "Label_SaveFolder_Value", .Kind = EKind::Label},
    {.Name = "Label_CurRecName_Value", .Kind = EKind::Label, .Caption = ""},
    {.Name = "Label_CurRecStart_Value", .Kind = EKind::Label, .Caption = ""},
    {.Name = "Label_CurRecStop_Value", .Kind = EKind::Label, .Caption = ""},
    {.Name = "Label_CurRecDuration_Value", .Kind = EKind::Label, .Caption = ""},
    {.Name = "Label_NextRecordName_Value", .Kind = EKind::Label, .Caption = ""},
    {.Name = "LogView", .Kind = EKind::Report, .Items = "|Время|Сообщение"},
    // Page "Журнал".
    {.Name = "Button_PrevDay", .Kind = EKind::Button, .Caption = "<< Назад"},
    {.Name = "Button_NextDay", .Kind = EKind::Button, .Caption = "Вперед >>"},
    {.Name = "Button_SelectDate", .Kind = EKind::Button, .Caption = "Дата", .Hint = "Выбрать дату"},
    {.Name = "Label_JournalDate", .Kind = EKind::Label},
    {.Name = "Button_Play",
     .Kind = EKind::ToolButton,
     .Hint = "Воспроизвести выбранную запись\n[ Enter ]",
     .Value = 1},
    {.Name = "Button_Stop",
     .Kind = EKind::ToolButton,
     .Hint = "Остановить воспроизведение\n[ Space ]",
     .Value = 0},
    {.Name = "Button_FindAndPlay",
     .Kind = EKind::ToolButton,
     .Hint = "Воспроизвести запись по времени\n[ F3 ]"},
    {.Name = "Button_DeleteRecord",
     .Kind = EKind::ToolButton,
     .Hint = "Удалить файл\nКлавиша [ Del ]"},
    {.Name = "Panel_PlayInfo_Date", .Kind = EKind::Label},
    {.Name = "Panel_PlayInfo_TimeReal", .Kind = EKind::Label, .Hint = "Реальное время"},
    {.Name = "Panel_PlayInfo_TimeRelative", .Kind = EKind::Label, .Hint = "Время с начала блока"},
    {.Name = "Panel_PlayInfo_TimeEstimated",
     .Kind = EKind::Label,
     .Hint = "Время до окончания блока"},
    {.Name = "Panel_PlayInfo_Duration", .Kind = EKind::Label, .Hint = "Длительность блока"},
    {.Name = "PlayGauge", .Kind = EKind::Widget},
    {.Name = "Sheet_JFiles", .Kind = EKind::Page, .Caption = "Записи", .Value = 1},
    {.Name = "Sheet_JText", .Kind = EKind::Page, .Caption = "События", .Value = 0},
    {.Name = "FileView", .Kind = EKind::Report, .Items = "Начало|Конец|Длина|Название|Формат"},
    {.Name = "HistLogView", .Kind = EKind::Report, .Items = "|Время|Сообщение"},
    // Page "Настройки".
    {.Name = "SaveSett", .Kind = EKind::Button, .Caption = "Сохранить настройки"},
    {.Name = "LogCount",
     .Kind = EKind::Spin,
     .Caption = "Кол-во последних отображаемых сообщений",
     .Value = 30,
     .Min = 1,
     .Max = 99999},
    {.Name = "ProgIcon", .Kind = EKind::Radio, .Value = 0},
    {.Name = "Indicate", .Kind = EKind::Check, .Caption = "Показать индикатор записи", .Value = 1},
    {.Name = "Check_IndicatorVert", .Kind = EKind::Check, .Value = 0},
    {.Name = "Check_AskOnExit", .Kind = EKind::Check, .Value = 1},
    {.Name = "Edit_RecordFolder_Reserv",
     .Kind = EKind::Spin,
     .Caption = "Резерв свободного места в Мб",
     .Value = 10},
    {.Name = "Edit_SaveFolder_Reserv",
     .Kind = EKind::Spin,
     .Caption = "Резерв свободного места в Мб",
     .Value = 10},
    {.Name = "AutoRecord", .Kind = EKind::Check, .Value = 0},
    {.Name = "DaysCount",
     .Kind = EKind::Spin,
     .Caption = "Время хранения записей в днях (0 - без ограничений)",
     .Value = 30,
     .Min = 0,
     .Max = 99999},
    {.Name = "Check_DeleteRecordsOnNoSpace",
     .Kind = EKind::Check,
     .Caption = "При отсутсвии свободного места удалять наиболее старые записи",
     .Value = 0},
    {.Name = "Group_RecordMode", .Kind = EKind::Radio, .Items = "Непрерывный|Блоками", .Value = 0},
    {.Name = "LengthBox",
     .Kind = EKind::Combo,
     .Caption = "1 час",
     .Items = "1 мин|5 мин|10 мин|15 мин|20 мин|30 мин|1 час|2 часа|3 часа|4 часа|6 часов|8 часов|"
              "12 часов|24 часа",
     .Value = 6},
    {.Name = "Check_RoundTime",
     .Kind = EKind::Check,
     .Caption = "Разбивка по округленному времени остановки",
     .Value = 1},
    {.Name = "StartTimeList", .Kind = EKind::Widget},
    {.Name = "StopTimeList", .Kind = EKind::Widget},
    {.Name = "StartTimePick", .Kind = EKind::Widget},
    {.Name = "StopTimePick", .Kind = EKind::Widget},
    {.Name = "AddTimeBut", .Kind = EKind::Button},
    {.Name = "DelTimeBut", .Kind = EKind::Button},
    {.Name = "AddStopTimeBut", .Kind = EKind::Button},
    {.Name = "DelStopTimeBut", .Kind = EKind::Button},
    {.Name = "Button_UseDate", .Kind = EKind::ToolButton, .Caption = "Выбор по дате"},
    {.Name = "Button_FewDays", .Kind = EKind::ToolButton, .Caption = "Выбор нескольких дней"},
    {.Name = "Button_Day0", .Kind = EKind::ToolButton, .Caption = "Каждый день"},
    {.Name = "Button_Day1", .Kind = EKind::ToolButton, .Caption = "Пн"},
    {.Name = "Button_Day7", .Kind = EKind::ToolButton, .Caption = "Вс"},
    {.Name = "Edit_Date", .Kind = EKind::Widget},
    {.Name = "Check_AllowCreateBlocks", .Kind = EKind::Check, .Value = 0},
    {.Name = "Check_AutoDeleteConfirm", .Kind = EKind::Check, .Value = 0},
    {.Name = "Button_AddBlock", .Kind = EKind::ToolButton},
    {.Name = "Button_DelBlock", .Kind = EKind::ToolButton},
    {.Name = "Button_BlockProp", .Kind = EKind::ToolButton},
    {.Name = "Button_CheckLog", .Kind = EKind::ToolButton},
    {.Name = "Button_AutoDelete", .Kind = EKind::ToolButton},
    {.Name = "LogBlockView", .Kind = EKind::Report, .Items = "№|Время|День|Дата|Размер|Название"},
    {.Name = "DevList", .Kind = EKind::Combo}, // filled from the sound server: see below
    {.Name = "InFreqBox",
     .Kind = EKind::Combo,
     .Caption = "44100 Hz",
     .Items = "16000 Hz|22050 Hz|32000 Hz|44100 Hz|48000 Hz|64000 Hz|96000 Hz",
     .Value = 3},
    {.Name = "InBitBox",
     .Kind = EKind::Combo,
     .Caption = "16 bit",
     .Items = "8 bit|16 bit",
     .Value = 1},
    {.Name = "InMonoBox",
     .Kind = EKind::Combo,
     .Caption = "Mono",
     .Items = "Mono|Stereo",
     .Value = 0},
    {.Name = "BufferLength", .Kind = EKind::Slider, .Value = 3, .Min = 1, .Max = 5},
    {.Name = "BufLenLab", .Kind = EKind::Label, .Caption = "3"},
    {.Name = "MP3Check", .Kind = EKind::Check, .Caption = "Кодировать в MP3 формат", .Value = 1},
    {.Name = "EncoderGroup", .Kind = EKind::Group, .Caption = "Настройка сжатия"},
    {.Name = "EncoderBox", .Kind = EKind::Combo},
    {.Name = "FormatBox", .Kind = EKind::Combo},
    {.Name = "Check_ShowEncoder",
     .Kind = EKind::Check,
     .Caption = "Не прятать окно кодирования",
     .Value = 0},
    {.Name = "NoSignal", .Kind = EKind::Check, .Caption = "Включить детектор", .Value = 0},
    {.Name = "NoSignalDB",
     .Kind = EKind::Spin,
     .Caption = "Порог чувствительности (dB)",
     .Value = -20,
     .Min = -91},
    {.Name = "NoSignalSec",
     .Kind = EKind::Spin,
     .Caption = "Время отсутсвия сигнала (сек)",
     .Value = 1,
     .Max = 86400},
    {.Name = "NoSignalSound",
     .Kind = EKind::Check,
     .Caption = "Звуковое предупреждение на PC Speaker",
     .Value = 0},
    {.Name = "NoSignalLPT", .Kind = EKind::Check, .Caption = "Сигнал  на LPT порт", .Value = 0},
    {.Name = "NoSignalLPTStart",
     .Kind = EKind::Combo,
     .Caption = "2",
     .Items = "2|3|4|5|6|7|8|9",
     .Value = 0},
    {.Name = "NoSignalLPTStop",
     .Kind = EKind::Combo,
     .Caption = "2",
     .Items = "2|3|4|5|6|7|8|9",
     .Value = 0},
    {.Name = "NoSiglnalLPTDelay",
     .Kind = EKind::Spin,
     .Caption = "Длительность импульса мсек (0 - постоянно)",
     .Value = 100,
     .Max = 100000},
    {.Name = "LRPStartTestBtn", .Kind = EKind::Button, .Caption = "Тест"},
    {.Name = "LRPStopTestBtn", .Kind = EKind::Button, .Caption = "Тест"},
    {.Name = "Group_LPT", .Kind = EKind::Group, .Caption = "Настройка LPT"},
    {.Name = "Combo_PlayDevice", .Kind = EKind::Combo},
    {.Name = "Check_PlayNext",
     .Kind = EKind::Check,
     .Caption = "Запускать следующую запись после окончания текущей",
     .Value = 1},
    // Status bar and menu.
    {.Name = "StatusBar1_Panel0", .Kind = EKind::Label, .Caption = "СТОП"},
    {.Name = "StatusBar1_Panel1", .Kind = EKind::Label, .Caption = ""},
    {.Name = "StatusBar1_Panel2", .Kind = EKind::Label, .Caption = ""},
    {.Name = "MExit", .Kind = EKind::Action, .Caption = "Выход", .Hint = "Alt+F4"},
    {.Name = "MHelpContents", .Kind = EKind::Action, .Caption = "Содержание", .Hint = "Shift+F1"},
    {.Name = "MHelpFirstSetup",
     .Kind = EKind::Action,
     .Caption = "Первоначальная настройка программы"},
    {.Name = "MHelpFaq", .Kind = EKind::Action, .Caption = "Часто задаваемые вопросы"},
    {.Name = "MVersion", .Kind = EKind::Action, .Caption = "Версия", .Hint = "F12"},
    {.Name = "MWhatsNew", .Kind = EKind::Action, .Caption = "Что нового?"},
    {.Name = "MCheckUpdates", .Kind = EKind::Action, .Caption = "Проверить наличие новых версий"},
    {.Name = "MAutoCheckUpdates",
     .Kind = EKind::Action,
     .Caption = "Проверять наличие новых версий при запуске",
     .Value = 0},
    {.Name = "MHomePage",
     .Kind = EKind::Action,
     .Caption = "Домашняя страница в Интернет",
     .Hint = "F11"},
    {.Name = "MReportBug", .Kind = EKind::Action, .Caption = "Сообщить об ошибке"},
    {.Name = "MNeedHelp", .Kind = EKind::Action, .Caption = "Нужна помощь"},
    {.Name = "MSuggestions", .Kind = EKind::Action, .Caption = "Пожелания и предложения"},
};

// The caption label a form gives a field.
QString CaptionOf(const QObject* window, const char* name) {
    // The field name gets a "Label_" prefix, so the caption of "LogCount" is read from
    // "Label_LogCount".
    auto* label = window->findChild<QLabel*>(QStringLiteral("Label_") + QLatin1String(name));
    // A missing label yields a placeholder text that no expected caption matches. The failure then
    // prints that text instead of dereferencing null.
    return label ? label->text() : QStringLiteral("<no caption label>");
}

// The ASSERT macros inside return from Check only. A missing or wrongly typed control ends the
// checks of that one entry, and the caller's loop goes on with the next.
void Check(const QObject* window, const TExpect& e) {
    // Tags every failure below with the control's name, since one loop checks many controls.
    SCOPED_TRACE(e.Name);
    // A QObject lookup also finds actions and other non-widgets. Whether the object is of the
    // right kind is decided by the casts that follow.
    QObject* object = window->findChild<QObject*>(QLatin1String(e.Name));
    ASSERT_NE(object, nullptr);
    // Value uses the same INT_MIN sentinel as Min and Max, computed once for the branches that
    // honour it.
    const bool hasValue = e.Value != INT_MIN;
    switch (e.Kind) {
    // A check box compares its own text; Value 1 means ticked and 0 unticked.
    case EKind::Check: {
        auto* box = qobject_cast<QCheckBox*>(object);
        ASSERT_NE(box, nullptr);
        if (e.Caption) {
            EXPECT_EQ(box->text(), U(e.Caption));
        }
        if (hasValue) {
            EXPECT_EQ(box->isChecked(), e.Value == 1);
        }
        break;
    }
    case EKind::Combo: {
        auto* combo = qobject_cast<QComboBox*>(object);
        ASSERT_NE(combo, nullptr);
        // A non-editable combo can only show one of its items, so comparing currentText with the
        // caption also shows which item is selected.
        EXPECT_FALSE(combo->isEditable());
        if (e.Caption) {
            EXPECT_EQ(combo->currentText(), U(e.Caption));
        }
        if (e.Items) {
            // Gathers every item text in order, so a missing, extra or reordered entry makes the
            // lists differ.
            QStringList items;
            for (int i = 0; i < combo->count(); ++i)
                items.append(combo->itemText(i));
            EXPECT_EQ(items, ItemsOf(e.Items));
        }
        if (hasValue) {
            EXPECT_EQ(combo->currentIndex(), e.Value);
        }
        break;
    }
    case EKind::Spin: {
        // A spin box has no text of its own: its caption comes from CaptionOf, while value and
        // range come from the control.
        auto* spin = qobject_cast<QSpinBox*>(object);
        ASSERT_NE(spin, nullptr);
        if (e.Caption) {
            EXPECT_EQ(CaptionOf(window, e.Name), U(e.Caption));
        }
        if (hasValue) {
            EXPECT_EQ(spin->value(), e.Value);
        }
        if (e.Min != INT_MIN) {
            EXPECT_EQ(spin->minimum(), e.Min);
        }
        if (e.Max != INT_MIN) {
            EXPECT_EQ(spin->maximum(), e.Max);
        }
        break;
    }
    case EKind::Slider: {
        auto* slider = qobject_cast<QSlider*>(object);
        ASSERT_NE(slider, nullptr);
        // Compared without the sentinel test, so every Slider entry must set Value, Min and Max;
        // BufferLength gives 3 within 1..5.
        EXPECT_EQ(slider->value(), e.Value);
        EXPECT_EQ(slider->minimum(), e.Min);
        EXPECT_EQ(slider->maximum(), e.Max);
        break;
    }
    case EKind::Radio: {
        // The radio group is the project's own widget, which reports its item captions and
        // selected index directly.
        auto* group = qobject_cast<TRadioGroup*>(object);
        ASSERT_NE(group, nullptr);
        if (e.Items) {
            EXPECT_EQ(group->Items(), ItemsOf(e.Items));
        }
        if (hasValue) {
            EXPECT_EQ(group->ItemIndex(), e.Value);
        }
        break;
    }
    // Labels set to "" expect empty text at startup, while labels with no caption are only checked
    // for kind.
    case EKind::Label: {
        auto* label = qobject_cast<QLabel*>(object);
        ASSERT_NE(label, nullptr);
        if (e.Caption) {
            EXPECT_EQ(label->text(), U(e.Caption));
        }
        if (e.Hint) {
            EXPECT_EQ(label->toolTip(), U(e.Hint));
        }
        break;
    }
    case EKind::Button:
    // Push and tool buttons share the checks below; the next test tells the two classes apart.
    case EKind::ToolButton: {
        auto* button = qobject_cast<QAbstractButton*>(object);
        ASSERT_NE(button, nullptr);
        if (e.Kind == EKind::Button) {
            EXPECT_NE(qobject_cast<QPushButton*>(object), nullptr);
        } else
            EXPECT_NE(qobject_cast<QToolButton*>(object), nullptr);
        if (e.Caption) {
            EXPECT_EQ(button->text(), U(e.Caption));
        }
        if (e.Hint) {
            EXPECT_EQ(button->toolTip(), U(e.Hint));
        }
        if (hasValue) {
            // For buttons, Value is the enabled state: Button_StartRecord expects 1 and
            // Button_StopRecord 0 right after construction.
            EXPECT_EQ(button->isEnabled(), e.Value == 1);
        }
        break;
    }
    case EKind::Group: {
        auto* group = qobject_cast<QGroupBox*>(object);
        ASSERT_NE(group, nullptr);
        // The group's title is compared unconditionally.
        EXPECT_EQ(group->title(), U(e.Caption));
        break;
    }
    case EKind::Report: {
        // Report views are QTreeWidgets whose header item holds the column captions.
        auto* view = qobject_cast<QTreeWidget*>(object);
        ASSERT_NE(view, nullptr);
        QStringList columns;
        // Reads one header text per column, so the count of columns is checked along with their
        // captions.
        for (int i = 0; i < view->columnCount(); ++i)
            columns.append(view->headerItem()->text(i));
        EXPECT_EQ(columns, ItemsOf(e.Items));
        break;
    }
    case EKind::Page: {
        // A QTabWidget keeps its pages inside an internal stacked widget, so a page's direct
        // parent is not the tab widget.
        auto* page = qobject_cast<QWidget*>(object);
        ASSERT_NE(page, nullptr);
        QTabWidget* tabs = nullptr;
        // Walks up the ancestors and stops at the first QTabWidget, which is the nearest one for
        // nested pages such as Sheet_Info.
        for (QObject* p = page->parent(); p && !tabs; p = p->parent())
            tabs = qobject_cast<QTabWidget*>(p);
        ASSERT_NE(tabs, nullptr);
        // indexOf returns -1 when the page does not belong to the found tabs, which the next
        // assertion rejects.
        const int index = tabs->indexOf(page);
        ASSERT_GE(index, 0);
        EXPECT_EQ(tabs->tabText(index), U(e.Caption));
        // Value 1 means this tab is current and 0 that it is not. For example, SheetRecord is
        // expected current and SheetLog not.
        EXPECT_EQ(tabs->currentIndex() == index, e.Value == 1);
        break;
    }
    case EKind::Action: {
        auto* action = qobject_cast<QAction*>(object);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->text(), U(e.Caption));
        if (e.Hint) {
            // Portable text gives the same string, such as "Alt+F4", on every platform, unlike the
            // native form.
            EXPECT_EQ(action->shortcut().toString(QKeySequence::PortableText), U(e.Hint));
        }
        // Giving an action a Value asserts that it is a checkable menu entry as well as its tick
        // state.
        if (hasValue) {
            EXPECT_TRUE(action->isCheckable());
            EXPECT_EQ(action->isChecked(), e.Value == 1);
        }
        break;
    }
    case EKind::Widget:
        // Only the kind is checked, for composite or drawn controls whose content the table does
        // not describe.
        EXPECT_NE(qobject_cast<QWidget*>(object), nullptr);
        break;
    }
}

} // namespace

// The window is not shown here, so these are the sizes set at construction: a minimum of 400x350
// and a width of 650.
TEST_F(TMainWindowTest, WindowHasItsCaptionAndSizeLimits) {
    EXPECT_EQ(FWindow->windowTitle(), QStringLiteral("Auravox"));
    EXPECT_EQ(FWindow->minimumSize(), QSize(400, 350));
    EXPECT_EQ(FWindow->width(), 650);
}

// Every Expected entry is checked even when an earlier one fails, since Check stops only its own
// entry.
TEST_F(TMainWindowTest, ControlsHaveTheirKindCaptionAndDefault) {
    for (const TExpect& e : Expected)
        Check(FWindow.get(), e);
}

TEST_F(TMainWindowTest, ObjectNamesAreUnique) {
    // Counts each named object; any name met more than once fails with that name in the message.
    QHash<QString, int> counts;
    for (QObject* object : FWindow->findChildren<QObject*>())
        // Qt names the scroll buttons of every tab bar alike.
        if (!object->objectName().isEmpty() && !object->objectName().startsWith(u"qt_") &&
            !qobject_cast<QTabBar*>(object->parent()))
            ++counts[object->objectName()];
    // Reports each duplicated name separately instead of stopping at the first.
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        EXPECT_EQ(it.value(), 1) << it.key().toStdString();
}

// The tree must be flat, with seven top-level nodes and no children, and the first node current.
TEST_F(TMainWindowTest, SettingsTreeHasSevenNodesAndShowsTheFirst) {
    auto* tree = Find<QTreeWidget>(QStringLiteral("Tree"));
    ASSERT_NE(tree, nullptr);
    QStringList nodes;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        nodes.append(tree->topLevelItem(i)->text(0));
        EXPECT_EQ(tree->topLevelItem(i)->childCount(), 0);
    }
    EXPECT_EQ(nodes, ItemsOf("Настройки программы|Каталоги|Режим работы|Запись/Сохранение|"
                             "Детектор сигнала|Воспроизведение|Веб-доступ"));
    EXPECT_EQ(tree->currentItem(), tree->topLevelItem(0));
    // The window is not shown, so isHidden, which reads the widget's own flag, is used instead of
    // isVisible, which would be false everywhere.
    EXPECT_FALSE(Find<QWidget>(QStringLiteral("Program_Set"))->isHidden());
}

// Switches to the settings page and shows the window, so isVisible is meaningful and the items
// have geometry to click.
TEST_F(TMainWindowTest, TreeNodeShowsItsPanelOnly) {
    auto* tree = Find<QTreeWidget>(QStringLiteral("Tree"));
    const QStringList panels{QStringLiteral("Program_Set"),   QStringLiteral("Folder_Set"),
                             QStringLiteral("StartStop_Set"), QStringLiteral("Record_set"),
                             QStringLiteral("Detector_Set"),  QStringLiteral("Play_Set")};
    Options().SetPageControl_ActivePage(QStringLiteral("SheetSettings"));
    FWindow->show();
    // The mixed order makes each click also hide the panel shown before it. Only the first six
    // nodes have a panel in the list, so node 6 is not clicked.
    for (int node : {3, 1, 5, 2, 4, 0}) {
        SCOPED_TRACE(node);
        // visualItemRect is usable only once the shown tree has laid out its items; a click at the
        // rectangle's centre selects that node.
        const QRect rect = tree->visualItemRect(tree->topLevelItem(node));
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, rect.center());
        for (int i = 0; i < panels.size(); ++i)
            EXPECT_EQ(Find<QWidget>(panels[i])->isVisible(), i == node) << panels[i].toStdString();
        EXPECT_EQ(Options().TreeIndex(), node);
    }
    // The option side drives the tree as well: setting index 4 selects node 4 and shows
    // Detector_Set.
    Options().SetTreeIndex(4);
    EXPECT_EQ(tree->currentItem(), tree->topLevelItem(4));
    EXPECT_TRUE(Find<QWidget>(QStringLiteral("Detector_Set"))->isVisible());
}

TEST_F(TMainWindowTest, EveryOptionHasItsControl) {
    // Each registered option's Control must resolve to an object under the window, with the
    // option's name in the message on failure.
    for (const TOptionProperty& property : TOptions::Properties())
        EXPECT_NE(FWindow->findChild<QObject*>(property.Control), nullptr)
            << property.Name().toStdString();
    // These names are checked directly in addition to the Control names listed by the option
    // properties.
    for (const char* name :
         {"Tree", "Button_UseDate", "Button_FewDays", "Button_Day0", "Button_Day1", "Button_Day2",
          "Button_Day3", "Button_Day4", "Button_Day5", "Button_Day6", "Button_Day7"})
        EXPECT_NE(FWindow->findChild<QObject*>(QLatin1String(name)), nullptr) << name;
}

// Each listed key, read back through the options, must equal its registered default, showing that
// building the window wrote no other value into them.
TEST_F(TMainWindowTest, ControlsShowTheOptionDefaults) {
    // The window's controls start with the options' values, which start with the defaults.
    for (const char* field :
         {"InBitBox_ItemIndex", "InFreqBox_ItemIndex", "InMonoBox_ItemIndex", "LengthBox_ItemIndex",
          "BufferLength_Position", "DaysCount_Value", "NoSignalDB_Value", "Check_RoundTime_Checked",
          "MP3Check_Checked", "TreeIndex", "LogBlocks_FewDays", "PageControl_ActivePage"})
        EXPECT_EQ(Options().Value(QLatin1String(field)), TOptions::DefaultOf(QLatin1String(field)))
            << field;
}

// Both folder edits and the DirEdit option show the folders from the settings, and the storage
// folder lies under the fixture's data directory.
TEST_F(TMainWindowTest, FolderFieldsShowTheSettingsFolders) {
    EXPECT_EQ(Find<TDirectoryEdit>(QStringLiteral("DirEdit"))->Text(),
              FWindow->Settings().StorageFolder());
    EXPECT_EQ(Find<TDirectoryEdit>(QStringLiteral("TmpDirEdit"))->Text(),
              FWindow->Settings().RecordTempFolder());
    EXPECT_EQ(Options().DirEdit_Text(), FWindow->Settings().StorageFolder());
    EXPECT_TRUE(FWindow->Settings().StorageFolder().startsWith(Data.Path()));
}

// A click at x = 5 halfway down the box hits its indicator. Changed fires once per change in each
// direction, so the count goes from 1 after the click to 2 after the option is set.
TEST_F(TMainWindowTest, CheckBoxAndOptionFollowEachOther) {
    auto* box = Find<QCheckBox>(QStringLiteral("NoSignal"));
    QSignalSpy changes(&Options(), &TOptions::Changed);
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
    EXPECT_TRUE(Options().NoSignal_Checked());
    EXPECT_EQ(changes.count(), 1);
    Options().SetNoSignal_Checked(false);
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(changes.count(), 2);
}

// The list has seven items, index 0 to 6.
TEST_F(TMainWindowTest, ComboBoxAndOptionFollowEachOther) {
    auto* combo = Find<QComboBox>(QStringLiteral("InFreqBox"));
    combo->setCurrentIndex(4);
    EXPECT_EQ(Options().InFreqBox_ItemIndex(), 4);
    Options().SetInFreqBox_ItemIndex(0);
    EXPECT_EQ(combo->currentText(), QStringLiteral("16000 Hz"));
    // An index past the list is refused: the selection stays and the option follows it.
    Options().SetInFreqBox_ItemIndex(9);
    EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_EQ(Options().InFreqBox_ItemIndex(), 0);
}

// Both keys drive LengthBox. Writing 13 to the second key selects the last of its fourteen items,
// and a change in the combo is written to both keys.
TEST_F(TMainWindowTest, SecondLengthBoxKeyDrivesTheSameControl) {
    auto* combo = Find<QComboBox>(QStringLiteral("LengthBox"));
    Options().SetValue(QStringLiteral("LengthBox_ItemIndexSave"), 13);
    EXPECT_EQ(combo->currentText(), QStringLiteral("24 часа"));
    combo->setCurrentIndex(2);
    EXPECT_EQ(Options().Value(QStringLiteral("LengthBox_ItemIndex")).toInt(), 2);
    EXPECT_EQ(Options().Value(QStringLiteral("LengthBox_ItemIndexSave")).toInt(), 2);
}

// selectAll makes the typed "45" replace the default 30 instead of being appended to it.
TEST_F(TMainWindowTest, SpinBoxAndOptionFollowEachOther) {
    auto* spin = Find<QSpinBox>(QStringLiteral("DaysCount"));
    spin->setFocus();
    spin->selectAll();
    QTest::keyClicks(spin, QStringLiteral("45"));
    EXPECT_EQ(Options().DaysCount_Value(), 45);
    Options().SetDaysCount_Value(7);
    EXPECT_EQ(spin->value(), 7);
    // Past the range the control keeps its limit and the option takes it.
    Options().SetDaysCount_Value(200000);
    EXPECT_EQ(spin->value(), 99999);
    EXPECT_EQ(Options().DaysCount_Value(), 99999);
}

// One Right key moves the slider from its default 3 to 4, and the BufLenLab label follows with
// "4"; setting the option to 1 moves both back.
TEST_F(TMainWindowTest, SliderAndOptionFollowEachOther) {
    auto* slider = Find<QSlider>(QStringLiteral("BufferLength"));
    auto* label = Find<QLabel>(QStringLiteral("BufLenLab"));
    slider->setFocus();
    QTest::keyClick(slider, Qt::Key_Right);
    EXPECT_EQ(Options().BufferLength_Position(), 4);
    EXPECT_EQ(label->text(), QStringLiteral("4"));
    Options().SetBufferLength_Position(1);
    EXPECT_EQ(slider->value(), 1);
    EXPECT_EQ(label->text(), QStringLiteral("1"));
}

// The record mode also picks the page of PageControl_RecordMode: index 0 shows "Standard" and
// index 1 shows "Advanced".
TEST_F(TMainWindowTest, RadioGroupAndOptionFollowEachOther) {
    auto* mode = Find<TRadioGroup>(QStringLiteral("Group_RecordMode"));
    auto* pages = Find<QStackedWidget>(QStringLiteral("PageControl_RecordMode"));
    EXPECT_EQ(pages->currentWidget()->objectName(), QStringLiteral("Standard"));
    // Takes the second radio button by position, which relies on findChildren listing the group's
    // buttons in the order they were created.
    auto* blocks = mode->findChildren<QRadioButton*>().at(1);
    QTest::mouseClick(blocks, Qt::LeftButton, {}, QPoint(5, blocks->height() / 2));
    EXPECT_EQ(Options().Group_RecordMode_ItemIndex(), 1);
    EXPECT_EQ(pages->currentWidget()->objectName(), QStringLiteral("Advanced"));
    Options().SetGroup_RecordMode_ItemIndex(0);
    EXPECT_EQ(mode->ItemIndex(), 0);
    EXPECT_EQ(pages->currentWidget()->objectName(), QStringLiteral("Standard"));
}

// Index 7 has no button, so none is selected: the group reports -1 and the option reads -1 back.
// Index 9 then leaves it at -1, and 1 selects the second button.
TEST_F(TMainWindowTest, RadioGroupIndexPastItsButtonsSelectsNone) {
    auto* icon = Find<TRadioGroup>(QStringLiteral("ProgIcon"));
    Options().SetProgIcon_ItemIndex(7);
    EXPECT_EQ(icon->ItemIndex(), -1);
    EXPECT_EQ(Options().ProgIcon_ItemIndex(), -1);
    Options().SetProgIcon_ItemIndex(9); // nothing selected, still nothing to clear
    EXPECT_EQ(Options().ProgIcon_ItemIndex(), -1);
    Options().SetProgIcon_ItemIndex(1);
    EXPECT_EQ(icon->ItemIndex(), 1);
}

// The folder edit and the TmpDirEdit option follow each other in both directions, with the
// trailing slash kept as typed.
TEST_F(TMainWindowTest, FolderFieldAndOptionFollowEachOther) {
    auto* edit = Find<TDirectoryEdit>(QStringLiteral("TmpDirEdit"));
    edit->SetText(QStringLiteral("/srv/air/tmp/"));
    EXPECT_EQ(Options().TmpDirEdit_Text(), QStringLiteral("/srv/air/tmp/"));
    Options().SetTmpDirEdit_Text(QStringLiteral("/var/tmp/rec/"));
    EXPECT_EQ(edit->Text(), QStringLiteral("/var/tmp/rec/"));
}

// Tab index 1 is SheetLog, the second page in the Expected order, so the option takes that page's
// object name.
TEST_F(TMainWindowTest, ActivePageAndOptionFollowEachOther) {
    auto* pages = Find<QTabWidget>(QStringLiteral("PageControl"));
    pages->setCurrentIndex(1);
    EXPECT_EQ(Options().PageControl_ActivePage(), QStringLiteral("SheetLog"));
    Options().SetPageControl_ActivePage(QStringLiteral("SheetSettings"));
    EXPECT_EQ(pages->currentWidget()->objectName(), QStringLiteral("SheetSettings"));
    // An unknown page name leaves the page, and the option names it again.
    Options().SetPageControl_ActivePage(QStringLiteral("SheetNone"));
    EXPECT_EQ(Options().PageControl_ActivePage(), QStringLiteral("SheetSettings"));
}

// trigger toggles the checkable entry from its default unticked state, and the option follows;
// clearing the option unticks the entry.
TEST_F(TMainWindowTest, MenuTickAndOptionFollowEachOther) {
    auto* action = Find<QAction>(QStringLiteral("MAutoCheckUpdates"));
    action->trigger();
    EXPECT_TRUE(Options().MAutoCheckUpdates_Checked());
    Options().SetMAutoCheckUpdates_Checked(false);
    EXPECT_FALSE(action->isChecked());
}

// The loop covers eight buttons, Day0 to Day7. All of them must be checkable and start down, as
// must FewDays, while UseDate starts up.
TEST_F(TMainWindowTest, FilterButtonsAreTogglesWithTheirStoredDefaults) {
    EXPECT_FALSE(Find<QToolButton>(QStringLiteral("Button_UseDate"))->isChecked());
    EXPECT_TRUE(Find<QToolButton>(QStringLiteral("Button_FewDays"))->isChecked());
    for (int day = 0; day <= 7; ++day) {
        auto* button = Find<QToolButton>(QStringLiteral("Button_Day%1").arg(day));
        EXPECT_TRUE(button->isCheckable());
        EXPECT_TRUE(button->isChecked()) << day;
    }
}

// The window is not shown, so visibility is read with isHidden. Date mode shows Edit_Date in place
// of the day buttons, and clearing the option swaps them back.
TEST_F(TMainWindowTest, FilterButtonsAndStoredValuesFollowEachOther) {
    auto* useDate = Find<QToolButton>(QStringLiteral("Button_UseDate"));
    auto* day3 = Find<QToolButton>(QStringLiteral("Button_Day3"));
    auto* date = Find<QWidget>(QStringLiteral("Edit_Date"));
    EXPECT_TRUE(date->isHidden());
    QTest::mouseClick(useDate, Qt::LeftButton);
    EXPECT_TRUE(Options().LogBlocks_UseDate());
    EXPECT_FALSE(date->isHidden());
    EXPECT_TRUE(day3->isHidden());
    Options().SetLogBlocks_UseDate(false);
    EXPECT_TRUE(date->isHidden());
    EXPECT_FALSE(day3->isHidden());

    // Clearing the option raises Button_Day3, and a click on it sets the stored value again.
    Options().SetLogBlocks_Day3(false);
    EXPECT_FALSE(day3->isChecked());
    QTest::mouseClick(day3, Qt::LeftButton);
    EXPECT_TRUE(Options().LogBlocks_Day3());
}

// Clicking FewDays leaves multi-day mode and keeps only Day0 down, with Day1 to Day7 up. A click
// on Day5 then moves the single selection there.
TEST_F(TMainWindowTest, SingleDayModeKeepsAtMostOneDayDown) {
    auto* fewDays = Find<QToolButton>(QStringLiteral("Button_FewDays"));
    QTest::mouseClick(fewDays, Qt::LeftButton);
    EXPECT_FALSE(Options().LogBlocks_FewDays());
    EXPECT_TRUE(Options().LogBlocks_Day0());
    for (int day = 1; day <= 7; ++day)
        EXPECT_FALSE(Options().Value(QStringLiteral("LogBlocks_Day%1").arg(day)).toBool()) << day;
    QTest::mouseClick(Find<QToolButton>(QStringLiteral("Button_Day5")), Qt::LeftButton);
    EXPECT_FALSE(Options().LogBlocks_Day0());
    EXPECT_TRUE(Options().LogBlocks_Day5());
}

// The encoder group is hidden while MP3 is off. Both the option setter and ticking the box in the
// widget control its visibility.
TEST_F(TMainWindowTest, Mp3CheckShowsTheEncoderGroup) {
    auto* encoder = Find<QWidget>(QStringLiteral("EncoderGroup"));
    EXPECT_FALSE(encoder->isHidden());
    Options().SetMP3Check_Checked(false);
    EXPECT_TRUE(encoder->isHidden());
    Find<QCheckBox>(QStringLiteral("MP3Check"))->setChecked(true);
    EXPECT_FALSE(encoder->isHidden());
}

// With the default options the area is vertical, the panel is its first widget and it is 41 pixels
// high.
TEST_F(TMainWindowTest, MeterOptionsLayOutTheIndicatorPanel) {
    FWindow->show();
    auto* area = FWindow->IndicatorArea();
    auto* panel = Find<QWidget>(QStringLiteral("Panel_Indicator"));
    EXPECT_EQ(area->orientation(), Qt::Vertical);
    EXPECT_EQ(area->indexOf(panel), 0);
    EXPECT_EQ(panel->height(), 41);

    // Turning the vertical indicator option on makes the area horizontal, puts the panel second,
    // to the right of the pages, and limits it to half the area's width.
    Options().SetCheck_IndicatorVert_Checked(true);
    EXPECT_EQ(area->orientation(), Qt::Horizontal);
    EXPECT_EQ(area->indexOf(panel), 1); // right of the pages
    EXPECT_LE(panel->width(), area->width() / 2);

    // Unticking Indicate clears the option and hides the panel; setting the option again shows it.
    Find<QCheckBox>(QStringLiteral("Indicate"))->setChecked(false);
    EXPECT_FALSE(Options().Indicate_Checked());
    EXPECT_FALSE(panel->isVisible());
    Options().SetIndicate_Checked(true);
    EXPECT_TRUE(panel->isVisible());
}

TEST_F(TMainWindowTest, DraggingTheSplitterStoresThePanelSize) {
    FWindow->show();
    auto* area = FWindow->IndicatorArea();
    // Moves 30 pixels from the second pane to the first, keeping the total size unchanged.
    QList<int> sizes = area->sizes();
    sizes[0] += 30;
    sizes[1] -= 30;
    area->setSizes(sizes);
    // setSizes stands for the drag; a drag reports the move.
    Q_EMIT area->splitterMoved(sizes[0], 1);
    // The stored height is the default 41 plus the 30 pixels moved, and the stored width is the
    // window's width of 650.
    EXPECT_EQ(Options().Panel_Indicator_Height(), 71);
    EXPECT_EQ(Options().Panel_Indicator_Width(), 650);
}

TEST_F(TMainWindowTest, OptionSetOnAWorkerThreadReachesTheControl) {
    auto* box = Find<QCheckBox>(QStringLiteral("AutoRecord"));
    // The setter runs on another thread. The option is read back right after the thread ends,
    // while the check box may not have been updated yet.
    QThread* worker = QThread::create([this] { Options().SetAutoRecord_Checked(true); });
    worker->start();
    worker->wait();
    delete worker;
    EXPECT_TRUE(Options().AutoRecord_Checked());
    // The change reaches the window through its event queue.
    for (int i = 0; i < 100 && !box->isChecked(); ++i)
        QTest::qWait(20);
    EXPECT_TRUE(box->isChecked());
}

// The list has one entry per capture device, in the same order. The first entry is selected when
// there is any, and -1 when the server lists none.
TEST_F(TMainWindowTest, DeviceListHoldsTheServersDevicesWithTheFirstSelected) {
    auto* list = Find<QComboBox>(QStringLiteral("DevList"));
    EXPECT_EQ(list->count(), FWindow->Recorder().Capture().DeviceCount());
    EXPECT_EQ(list->currentIndex(), list->count() > 0 ? 0 : -1);
    for (int i = 0; i < list->count(); ++i)
        EXPECT_EQ(list->itemText(i), FWindow->Recorder().Capture().GetDeviceName(i));
}

TEST_F(TMainWindowTest, TheInformationValuesShowWhollyAtTheFirstSize) {
    // Values as long as a station's: a deep day folder, space figures of a large disk.
    const std::pair<const char*, QString> values[] = {
        {"Label_RecFolder_Value", QStringLiteral("/var/lib/auravox/data/TmpRec/")},
        {"Label_RecSpace_Value", QStringLiteral("258019 Mb ( 35 дн. 12:04:56 )")},
        {"Label_RecFreeSpace_Value", QStringLiteral("76048 Mb ( 10 дн. 11:08:30 )")},
        {"Label_RecFormat_Value", QStringLiteral("PCM  48000 Hz 16 bit Stereo (187 Кб/сек)")},
        {"Label_SaveFolder_Value",
         QStringLiteral("/var/lib/auravox/data/Log/Record/2026/December/13/")},
        {"Label_SaveSpace_Value", QStringLiteral("258019 Mb ( 382 дн. 06:01:50 )")},
        {"Label_SaveFreeSpace_Value", QStringLiteral("76048 Mb ( 112 дн. 15:56:40 )")},
        {"Label_SaveFormat_Value", QStringLiteral("MP3  LAME MP3 MP3 64 kbit/s CBR (8 Кб/сек)")},
    };
    // The texts are set before the window is first shown, so the first layout must already make
    // room for them.
    for (const auto& [name, text] : values)
        Find<QLabel>(QString::fromLatin1(name))->setText(text);
    // Ends the test if the shown window does not settle, since the label sizes would mean nothing
    // before that.
    ASSERT_TRUE(avtest::ShowSettled(*FWindow));
    for (const auto& [name, text] : values) {
        const QLabel* label = Find<QLabel>(QString::fromLatin1(name));
        // heightForWidth gives the height the label needs for its text at its current width, so a
        // lower real height means wrapped lines are cut off.
        EXPECT_GE(label->height(), label->heightForWidth(label->width()))
            << name << " is cut off: " << label->width() << "x" << label->height();
    }
}
