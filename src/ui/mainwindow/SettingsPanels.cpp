/*
 * Builds the settings panels for the program, folders, recording, signal detector, playback and
 * web access. Each panel is a named column from MakeSettingsPanel, filled with groups and
 * caption-and-field rows, and each factory returns a struct of the controls other code needs.
 * Helpers in the unnamed namespace make the group boxes, folder groups and LPT pin rows, and hand
 * the widgets they make back through reference parameters. The archive locale list reads and
 * writes the locale through ArchiveLocale and SetArchiveLocale. The web password field keeps only
 * a hash made by MakeWebPasswordHash and announces changes through HashChanged.
 */
#include "ui/mainwindow/SettingsPanels.h"

#include "recording/SampleRates.h"
#include "service/web/WebPassword.h"
#include "time/LocaleFormat.h"
#include "ui/mainwindow/ControlFactory.h"
#include "ui/widgets/DirectoryEdit.h"
#include "ui/widgets/RadioGroup.h"
#include "ui/widgets/SPComboBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace av::ui {

namespace {

QGroupBox* MakeGroup(const QString& name, const QString& title, QWidget* parent) {
    auto* group = new QGroupBox(title, parent);
    group->setObjectName(name);
    return group;
}

// A titled group of "caption: field" rows.
struct TFormGroup {
    QGroupBox* Group;
    QFormLayout* Form;
};

// Passing the group to the QFormLayout constructor installs the form as the group's layout.
TFormGroup MakeFormGroup(const QString& name, const QString& title, QWidget* parent) {
    QGroupBox* group = MakeGroup(name, title, parent);
    return {group, new QFormLayout(group)};
}

// A group holding a folder field and the space reserve of its drive.
QGroupBox* MakeFolderGroup(const QString& name, const QString& title, const QString& editName,
                           const QString& reserveName, TDirectoryEdit*& edit, QWidget* parent) {
    // The folder edit is handed back through edit and uses the group title as its dialog title;
    // below it comes a megabyte reserve spin box.
    QGroupBox* group = MakeGroup(name, title, parent);
    auto* layout = new QVBoxLayout(group);
    edit = new TDirectoryEdit(group);
    edit->setObjectName(editName);
    edit->SetDialogTitle(title);
    layout->addWidget(edit);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    AddRow(form, QStringLiteral("Резерв свободного места в Мб"),
           MakeSpin(reserveName, 0, 999999, 10, group));
    return group;
}

// Eight pin numbers as text, "2" to "9", so entry 0 is "2".
QStringList PinNames() {
    QStringList pins;
    for (int pin = 2; pin <= 9; ++pin)
        pins.append(QString::number(pin));
    return pins;
}

// A pin list with its test button beside it.
QWidget* MakePinRow(const QString& listName, const QString& buttonName, QPushButton*& test,
                    QWidget* parent) {
    // The pin list is not handed out; the test button is, through test.
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(MakeCombo(listName, PinNames(), 0, row));
    test = MakeButton(buttonName, QStringLiteral("Тест"), row);
    layout->addWidget(test);
    layout->addStretch(1);
    return row;
}

// The locale of the archive's folder names, description files and event logs. The stored choice
// lives in ArchiveLocale(); the list shows it whenever it is shown and sets it when picked.
class TArchiveLocaleCombo : public QComboBox {
public:
    explicit TArchiveLocaleCombo(QWidget* parent) : QComboBox(parent) {
        setObjectName(QStringLiteral("Combo_ArchiveLocale"));
        // The C locale goes in first and stays there, because the sort starts at begin() + 1.
        // Every other name is added only once, since several matching locales may share a name.
        QStringList names{QLocale::c().name()};
        for (const QLocale& locale : QLocale::matchingLocales(
                 QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory))
            if (!names.contains(locale.name()))
                names.append(locale.name());
        std::sort(names.begin() + 1, names.end());
        // Qt's own (English) names: the list reads the same whatever the interface language.
        for (const QString& name : std::as_const(names)) {
            // Each name is turned back into a QLocale for its language and territory. The C locale
            // shows its bare name, while others read like "de_DE - German (Germany)". The bare
            // name is stored as item data, and both the activated handler and showEvent look it
            // up.
            const QLocale locale(name);
            addItem(locale.language() == QLocale::C
                        ? name
                        : QStringLiteral("%1 - %2 (%3)")
                              .arg(name, QLocale::languageToString(locale.language()),
                                   QLocale::territoryToString(locale.territory())),
                    name);
        }
        // activated comes only from the user's choice, not from setCurrentIndex, so the sync in
        // showEvent does not write the locale back.
        connect(this, &QComboBox::activated, this, [this](int index) {
            if (index >= 0)
                SetArchiveLocale(QLocale(itemData(index).toString()));
        });
    }

protected:
    void showEvent(QShowEvent* event) override {
        // Each time the list is shown it moves to the stored locale; a name missing from the list
        // leaves the current entry as it is.
        const int index = findData(ArchiveLocale().name());
        if (index >= 0)
            setCurrentIndex(index);
        QComboBox::showEvent(event);
    }
};

} // namespace

// Every settings panel is a column whose object name is the given ASCII name.
TColumn MakeSettingsPanel(const char* name, QWidget* parent) {
    return MakeColumn(QString::fromLatin1(name), 4, parent);
}

// Only the panel is returned; none of its controls are handed out as pointers.
QWidget* CreateProgramPanel(QWidget* parent) {
    const auto [panel, layout] = MakeSettingsPanel("Program_Set", parent);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    AddRow(form, QStringLiteral("Кол-во последних отображаемых сообщений"),
           MakeSpin(QStringLiteral("LogCount"), 1, 99999, 30, panel));

    auto* icon = new TRadioGroup(
        QStringLiteral("Отображение программы"),
        {QStringLiteral("Кнопка на панели задач"), QStringLiteral("Значок в области уведомлений")},
        1, panel);
    icon->setObjectName(QStringLiteral("ProgIcon"));
    icon->SetItemIndex(0);
    layout->addWidget(icon);
    layout->addWidget(MakeCheck(QStringLiteral("Indicate"),
                                QStringLiteral("Показать индикатор записи"), true, panel));
    layout->addWidget(MakeCheck(QStringLiteral("Check_IndicatorVert"),
                                QStringLiteral("Вертикальный индикатор записи"), false, panel));
    layout->addWidget(MakeCheck(QStringLiteral("Check_AskOnExit"),
                                QStringLiteral("Подтверждать закрытие программы во время записи"),
                                true, panel));
    auto* archive = new QFormLayout;
    layout->addLayout(archive);
    AddRow(archive, QStringLiteral("Язык названий папок и дат архива"),
           new TArchiveLocaleCombo(panel));
    layout->addStretch(1);
    return panel;
}

// Two folder groups, one for the temporary record folder and one for the storage folder, each
// writing its edit into c.
TFolderPanelControls CreateFolderPanel(QWidget* parent) {
    TFolderPanelControls c;
    const auto [panel, layout] = MakeSettingsPanel("Folder_Set", parent);
    c.Folder_Set = panel;
    layout->addWidget(MakeFolderGroup(
        QStringLiteral("Group_RecordFolder"), QStringLiteral("Папка для записи (временные файлы)"),
        QStringLiteral("TmpDirEdit"), QStringLiteral("Edit_RecordFolder_Reserv"), c.TmpDirEdit,
        panel));
    layout->addWidget(MakeFolderGroup(
        QStringLiteral("Group_SaveFolder"), QStringLiteral("Папка для хранения записей"),
        QStringLiteral("DirEdit"), QStringLiteral("Edit_SaveFolder_Reserv"), c.DirEdit, panel));
    layout->addStretch(1);
    return c;
}

TRecordPanelControls CreateRecordPanel(QWidget* parent) {
    TRecordPanelControls c;
    const auto [panel, layout] = MakeSettingsPanel("Record_set", parent);
    c.Record_set = panel;

    const auto [capture, form] =
        MakeFormGroup(QStringLiteral("Group_Capture"), QStringLiteral("Параметры записи"), panel);
    c.DevList = MakeNameCombo(QStringLiteral("DevList"), capture);
    AddRow(form, QStringLiteral("Устройство записи"), c.DevList);
    QStringList rates;
    // One entry per rate in CaptureSampleRates, each shown with " Hz".
    for (const int rate : CaptureSampleRates)
        rates << QString::number(rate) + QStringLiteral(" Hz");
    c.InFreqBox = MakeCombo(QStringLiteral("InFreqBox"), rates, 3, capture);
    AddRow(form, QStringLiteral("Частота дискретизации"), c.InFreqBox);
    c.InBitBox = MakeCombo(QStringLiteral("InBitBox"),
                           {QStringLiteral("8 bit"), QStringLiteral("16 bit")}, 1, capture);
    AddRow(form, QStringLiteral("Разрядность"), c.InBitBox);
    c.InMonoBox = MakeCombo(QStringLiteral("InMonoBox"),
                            {QStringLiteral("Mono"), QStringLiteral("Stereo")}, 0, capture);
    AddRow(form, QStringLiteral("Каналы"), c.InMonoBox);

    // The capture ring in seconds, shown beside the slider.
    auto* buffer = new QWidget(capture);
    auto* bufferLayout = new QHBoxLayout(buffer);
    bufferLayout->setContentsMargins(0, 0, 0, 0);
    auto* slider = new QSlider(Qt::Horizontal, buffer);
    slider->setObjectName(QStringLiteral("BufferLength"));
    // The slider runs from one to five seconds, one step per page key, with a tick at each value.
    slider->setRange(1, 5);
    slider->setPageStep(1);
    slider->setTickPosition(QSlider::TicksBelow);
    slider->setTickInterval(1);
    slider->setValue(3);
    // The label starts at "3" by hand because setValue(3) ran before the connection, so no
    // valueChanged reached it.
    QLabel* value = MakeLabel(QStringLiteral("BufLenLab"), QStringLiteral("3"), buffer);
    value->setMinimumWidth(20);
    bufferLayout->addWidget(slider, 1);
    bufferLayout->addWidget(value);
    QObject::connect(slider, &QSlider::valueChanged, value,
                     [value](int seconds) { value->setNum(seconds); });
    buffer->setObjectName(QStringLiteral("Panel_BufferLength"));
    AddRow(form, QStringLiteral("Размер буфера записи (сек)"), buffer);
    layout->addWidget(capture);

    QCheckBox* mp3 = MakeCheck(QStringLiteral("MP3Check"),
                               QStringLiteral("Кодировать в MP3 формат"), true, panel);
    layout->addWidget(mp3);
    const auto [encoder, encoderForm] =
        MakeFormGroup(QStringLiteral("EncoderGroup"), QStringLiteral("Настройка сжатия"), panel);
    c.EncoderBox = MakeNameCombo(QStringLiteral("EncoderBox"), encoder);
    AddRow(encoderForm, QStringLiteral("Кодировщик"), c.EncoderBox);
    c.FormatBox = MakeNameCombo(QStringLiteral("FormatBox"), encoder);
    c.FormatBox->setMaxVisibleItems(20);
    AddRow(encoderForm, QStringLiteral("Формат"), c.FormatBox);
    encoderForm->addRow(MakeCheck(QStringLiteral("Check_ShowEncoder"),
                                  QStringLiteral("Не прятать окно кодирования"), false, encoder));
    layout->addWidget(encoder);
    // The encoder group follows the MP3 check only on changes. At the start both agree, since the
    // check is made checked and the group is visible.
    QObject::connect(mp3, &QCheckBox::toggled, encoder, &QWidget::setVisible);
    layout->addStretch(1);
    return c;
}

TDetectorPanelControls CreateDetectorPanel(QWidget* parent) {
    // Of this panel, only the LPT check and the two test buttons are kept in c; the detector check
    // and its spin boxes are not.
    TDetectorPanelControls c;
    const auto [panel, layout] = MakeSettingsPanel("Detector_Set", parent);
    c.Detector_Set = panel;
    layout->addWidget(
        MakeCheck(QStringLiteral("NoSignal"), QStringLiteral("Включить детектор"), false, panel));
    auto* form = new QFormLayout;
    layout->addLayout(form);
    AddRow(form, QStringLiteral("Порог чувствительности (dB)"),
           MakeSpin(QStringLiteral("NoSignalDB"), -91, 0, -20, panel));
    AddRow(form, QStringLiteral("Время отсутсвия сигнала (сек)"),
           MakeSpin(QStringLiteral("NoSignalSec"), 0, 86400, 1, panel));
    layout->addWidget(MakeCheck(QStringLiteral("NoSignalSound"),
                                QStringLiteral("Звуковое предупреждение на PC Speaker"), false,
                                panel));

    const auto [lpt, lptForm] =
        MakeFormGroup(QStringLiteral("Group_LPT"), QStringLiteral("Настройка LPT"), panel);
    c.NoSignalLPT =
        MakeCheck(QStringLiteral("NoSignalLPT"), QStringLiteral("Сигнал  на LPT порт"), false, lpt);
    lptForm->addRow(c.NoSignalLPT);
    // Each pin row is a list of pins 2 to 9 with its test button beside it.
    QWidget* start = MakePinRow(QStringLiteral("NoSignalLPTStart"),
                                QStringLiteral("LRPStartTestBtn"), c.LRPStartTestBtn, lpt);
    start->setObjectName(QStringLiteral("Panel_LPTStart"));
    AddRow(lptForm, QStringLiteral("Вывод при появлении сигнала"), start);
    QWidget* stop = MakePinRow(QStringLiteral("NoSignalLPTStop"), QStringLiteral("LRPStopTestBtn"),
                               c.LRPStopTestBtn, lpt);
    stop->setObjectName(QStringLiteral("Panel_LPTStop"));
    AddRow(lptForm, QStringLiteral("Вывод при пропадании сигнала"), stop);
    // 0 keeps the output on constantly, as the caption says.
    AddRow(lptForm, QStringLiteral("Длительность импульса мсек (0 - постоянно)"),
           MakeSpin(QStringLiteral("NoSiglnalLPTDelay"), 0, 100000, 100, lpt));
    layout->addWidget(lpt);
    layout->addStretch(1);
    return c;
}

TPlayPanelControls CreatePlayPanel(QWidget* parent) {
    TPlayPanelControls c;
    const auto [panel, layout] = MakeSettingsPanel("Play_Set", parent);
    c.Play_Set = panel;
    const auto [group, form] = MakeFormGroup(QStringLiteral("Group_Play"),
                                             QStringLiteral("Настройки воспроизведения"), panel);
    // Only the device list and the play-next check are kept in c.
    c.Combo_PlayDevice = MakeNameCombo(QStringLiteral("Combo_PlayDevice"), group);
    AddRow(form, QStringLiteral("Устройство воспроизведения"), c.Combo_PlayDevice);
    c.Check_PlayNext = MakeCheck(
        QStringLiteral("Check_PlayNext"),
        QStringLiteral("Запускать следующую запись после окончания текущей"), true, group);
    form->addRow(c.Check_PlayNext);
    layout->addWidget(group);
    layout->addStretch(1);
    return c;
}

TWebPanelControls CreateWebPanel(QWidget* parent) {
    TWebPanelControls c;
    const TColumn column = MakeSettingsPanel("Web_Set", parent);
    QWidget* panel = column.Widget;
    c.Web_Set = panel;
    column.Layout->addWidget(MakeCheck(QStringLiteral("Check_WebAccess"),
                                       QStringLiteral("Включить веб-доступ (только просмотр)"),
                                       false, panel));
    auto* form = new QFormLayout;
    column.Layout->addLayout(form);
    // Makes a plain line edit on the panel with the given object name; these fields are not kept
    // in c.
    const auto edit = [panel](const char* name) {
        auto* field = new QLineEdit(panel);
        field->setObjectName(QString::fromLatin1(name));
        return field;
    };
    AddRow(form, QStringLiteral("Адрес (127.0.0.1 - только этот компьютер)"),
           edit("Edit_WebAddress"));
    AddRow(form, QStringLiteral("Порт"),
           MakeSpin(QStringLiteral("Edit_WebPort"), 1, 65535, 8080, panel));
    AddRow(form, QStringLiteral("Пользователь"), edit("Edit_WebUser"));
    // The password field is kept in c so its hash can be read and set from outside.
    c.Edit_WebPassword = new TWebPasswordEdit(panel);
    c.Edit_WebPassword->setObjectName(QStringLiteral("Edit_WebPassword"));
    AddRow(form, QStringLiteral("Новый пароль"), c.Edit_WebPassword);
    AddRow(form, QStringLiteral("Файл сертификата (HTTPS)"), edit("Edit_WebCertFile"));
    AddRow(form, QStringLiteral("Файл закрытого ключа (HTTPS)"), edit("Edit_WebKeyFile"));
    column.Layout->addStretch(1);
    return c;
}

} // namespace av::ui

namespace av {

TWebPasswordEdit::TWebPasswordEdit(QWidget* parent) : QLineEdit(parent) {
    // Text is shown masked, and each finished edit, on Return or when focus leaves, goes to
    // TakePassword.
    setEchoMode(QLineEdit::Password);
    connect(this, &QLineEdit::editingFinished, this, &TWebPasswordEdit::TakePassword);
}

void TWebPasswordEdit::SetHash(const QString& hash) {
    // HashChanged fires only on a real change, so setting the same hash twice emits once.
    if (hash == FHash)
        return;
    FHash = hash;
    Q_EMIT HashChanged(FHash);
}

void TWebPasswordEdit::TakePassword() {
    // An empty field keeps the current hash, so leaving the field blank does not clear the
    // password.
    if (text().isEmpty())
        return;
    const QString password = text();
    // The password leaves the field at once; only its key is kept.
    clear();
    // The text was copied into password before clear(), so the hash is made from what was typed.
    SetHash(MakeWebPasswordHash(password));
}

} // namespace av
