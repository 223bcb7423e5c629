#include "language/BuiltinMessages.h"

#include <array>

namespace av {

namespace {

// Texts are UTF-8 and kept exactly as the program has always shown them (including their
// spelling quirks such as the Latin "C" in "Cигнал" and "отсутсвия"). "\r\n" is a line break,
// "%s" a placeholder filled in order by LangFormat.
constexpr std::array kBuiltinMessages = {
    // Message dialog: captions of the dialog kinds and of its buttons
    TBuiltinMessage{"None", "Сообщение"},
    TBuiltinMessage{"Default", "Сообщение"},
    TBuiltinMessage{"Warning", "Предупреждение"},
    TBuiltinMessage{"Error", "Ошибка"},
    TBuiltinMessage{"Information", "Информация"},
    TBuiltinMessage{"CriticalError", "Критическая ошибка"},
    TBuiltinMessage{"Question", "Вопрос"},
    TBuiltinMessage{"Ok", "OK"},
    TBuiltinMessage{"Yes", "Да"},
    TBuiltinMessage{"No", "Нет"},
    TBuiltinMessage{"Cancel", "Отмена"},

    // Main window: program start and stop, status texts, language reset, folder choice
    TBuiltinMessage{"ProgramStart", "Запущена программа."},
    TBuiltinMessage{"Record", "ЗАПИСЬ"},
    TBuiltinMessage{"Wait", "СТОП"},
    TBuiltinMessage{"Pack", "СЖАТИЕ"},
    TBuiltinMessage{"NeedRestart", "Для завершения операции программа будет автоматически закрыта "
                                   "и запущена заново. Продолжить?"},
    TBuiltinMessage{"AskOnExit", "Включена запись. Вы уверены что хотите закрыть программу?"},
    TBuiltinMessage{"ProgramStop", "Закрыта программа. Время работы программы: %s дн. %s"},
    TBuiltinMessage{"StopRecordQuestion",
                    "Для внесения изменений необходимо остановить запись.  Остановить сейчас?"},

    // Persisted options
    TBuiltinMessage{"LoadSettingsError", "Во время загрузки настроек возникли проблемы.\r\n"
                                         "Это может привести к сбоям в работе программы.\r\n"
                                         "Продолжить?"},
    TBuiltinMessage{"SaveSettingsError", "Во время сохранения настроек возникли проблемы."},

    // Weekday names (DayName)
    TBuiltinMessage{"AnyDay", "Каждый день"},
    TBuiltinMessage{"Monday", "Понедельник"},
    TBuiltinMessage{"Tuesday", "Вторник"},
    TBuiltinMessage{"Wednesday", "Среда"},
    TBuiltinMessage{"Thursday", "Четверг"},
    TBuiltinMessage{"Friday", "Пятница"},
    TBuiltinMessage{"Saturday", "Суббота"},
    TBuiltinMessage{"Sunday", "Воскресенье"},

    // Silence detector
    TBuiltinMessage{"SignalLost", "Отсутствие сигнала!"},
    TBuiltinMessage{"SignalFound", "Cигнал найден! Время отсутсвия сигнала: %s."},
    TBuiltinMessage{"NoSignal", "НЕТ СИГНАЛА"},

    // Recording start and stop
    TBuiltinMessage{"NoDevicesFound", "Не найдено устройств для записи."},
    TBuiltinMessage{"BlockNotFound", "На данное время не найдено активных блоков!"},
    TBuiltinMessage{"CreateNewBlock", "Создать новый блок?"},
    TBuiltinMessage{"BlockStart", "Начало нового блока."},
    TBuiltinMessage{"UnableCreateTmpFolder",
                    "Ошибка создания папки для сохранения временных файлов."},
    TBuiltinMessage{"UnableCreateLogFolder",
                    "Ошибка создания папки для сохранения текстовых отчетов."},
    TBuiltinMessage{"UnableCreateRecFolder", "Ошибка создания папки для записи эфира."},
    TBuiltinMessage{"BlockStop", "Конец блока."},
    TBuiltinMessage{"RemoveLogBlock", "Текущий блок помечен на автоудаление настройки после "
                                      "записи. Удалить настройку?"},

    // Recording blocks and the block form
    TBuiltinMessage{"LogBlockExists", "Блок на данное время и день уже существует!"},
    TBuiltinMessage{"RemoveSelectedLogBlock",
                    "Удалить выбранные блоки без возможности восстановления?"},
    TBuiltinMessage{"ExactDate", "Конкретная дата"},
    TBuiltinMessage{"ZeroDuration", "Указана нулевая длительность!"},

    // Finishing a record: compression
    TBuiltinMessage{"EncoderNotFound", "Не найден кодировщик."},
    TBuiltinMessage{"EncoderOk",
                    "Сжатие блока завершено! Время сжатия: %s сек. Скорость сжатия: %s."},
    TBuiltinMessage{"EncoderFailed",
                    "Сжатие блока завершилось неудачей. Блок сохранен без сжатия."},
    // Compression failed and the WAV could not be stored either (missing, or the store
    // failed: "StoreFailed" follows then); the reason is appended.
    TBuiltinMessage{
        "EncoderFailedNotStored",
        "Сжатие блока завершилось неудачей. Сохранить блок без сжатия тоже не удалось."},
    // The record could not be stored (its WAV's name, the system's reason): it waits in the
    // recording folder and is tried again every minute; then the name and where it was stored.
    TBuiltinMessage{"StoreFailed", "Не удалось сохранить запись %s: %s. Запись ждёт в папке "
                                   "временных файлов, попытки повторяются каждую минуту."},
    TBuiltinMessage{"StoredAfterFailure", "Запись %s сохранена: %s."},

    // Disk space, retention and the information page
    TBuiltinMessage{"DeleteRecord", "Удаление записи: %s."},
    TBuiltinMessage{"DeleteNoSpace", "Нехватка свободного места."},
    TBuiltinMessage{"NoRecordSpaceError", "Нет места для временных файлов записи на диске %s!"},
    TBuiltinMessage{"NoSaveSpaceError", "Нет места для хранения записи на диске %s!"},
    TBuiltinMessage{"DeleteAge", "Истекло время хранения."},
    TBuiltinMessage{"Space", "%s Mb ( %s дн. %s )"},
    TBuiltinMessage{"KbSec", "Кб/сек"},
    TBuiltinMessage{"DriveUnknown",
                    "Не удается узнать свободное место на диске %s. Проверка места пропущена."},

    // Journal of records
    TBuiltinMessage{"DeleteRecords", "Удалить выбранные записи без возможности восстановления?"},
    TBuiltinMessage{"DeleteManual", "Вручную."},

    // Journal playback and search by time
    TBuiltinMessage{"FileNotFound", "Не найден файл:\r\n%s."},
    TBuiltinMessage{"NoRecordForTime", "На указанное время записей не найдено!"},
    // The player's file errors (the key alone was shown before): the path.
    TBuiltinMessage{"Error.FileNotExist", "Файл не существует:\r\n%s."},
    TBuiltinMessage{"Error.ZeroFileSize", "Файл пуст:\r\n%s."},
    TBuiltinMessage{"Error.ZeroFileDuration", "Не удалось определить длительность файла:\r\n%s."},

    // Version check
    TBuiltinMessage{"ServerNoUpdate", "В настоящее время новые версии программы недоступны."},
    TBuiltinMessage{"ServerError", "Невозможно соединиться с сервером."},
    TBuiltinMessage{"ServerUpdate",
                    "Доступна новая версия программы\r\n%s\r\nСкачать программу установки?"},
    TBuiltinMessage{"ServerUpdateAvailable", "Установленная версия: %s\r\n"
                                             "Новая версия: %s\r\n"
                                             "Дата выпуска: %s"},
    TBuiltinMessage{"ServerUpdateDownload", "Скачать"},
    TBuiltinMessage{"ServerUpdateOpen", "Открыть сайт"},

    // Sound lost because the capture buffer was overrun: milliseconds, bytes.
    TBuiltinMessage{"CaptureOverrun",
                    "Потеря звука: буфер записи переполнен, пропущено %s мс (%s байт)."},
    // The sound of a running record stopped arriving (the sound server or the device failed):
    // seconds without sound, the cause. The record is stored and started again when sound returns.
    TBuiltinMessage{"CaptureLost", "Нет звука с устройства записи %s сек., запись прервана: %s"},
    // Why compression failed, appended to "EncoderFailed": the exit code; the signal; the time
    // limit
    // in seconds; the system's reason; nothing; the output's size and the least size expected.
    TBuiltinMessage{"EncoderExitCode", "Кодировщик завершился с кодом %s."},
    TBuiltinMessage{"EncoderSignal", "Кодировщик остановлен сигналом %s."},
    TBuiltinMessage{"EncoderTimeout", "Кодировщик не завершился за %s сек. и был остановлен."},
    TBuiltinMessage{"EncoderNotStarted", "Не удалось запустить кодировщик: %s."},
    TBuiltinMessage{"EncoderNoOutput", "Кодировщик не создал файл."},
    TBuiltinMessage{"EncoderOutputShort",
                    "Файл кодировщика слишком мал: %s байт, ожидалось не менее %s."},
    // Closing could wait no longer for an encoder: the WAV's name.
    // The end of what a failed encoder wrote (standard output and error).
    TBuiltinMessage{"EncoderSaid", "Вывод кодировщика: %s"},
    TBuiltinMessage{"EncoderCancelled",
                    "Сжатие прервано при закрытии программы. Запись %s оставлена в папке временных "
                    "файлов и будет сохранена при следующем запуске."},
    // A description file could not be written: the file and the system's reason.
    TBuiltinMessage{"InfWriteError", "Не удалось записать файл описания записи. %s"},
    // At start: a WAV left by a crash was repaired (its name, seconds), or could not be (its name,
    // the reason); the latter stays in the recording folder.
    TBuiltinMessage{"LeftoverRecovered",
                    "Найдена запись, прерванная сбоем: %s (%s сек.). Она будет сохранена."},
    // The same after a close in order that could not wait for finishing (a slow encoder).
    TBuiltinMessage{"LeftoverAfterClose", "Найдена запись, сохранение которой было прервано при "
                                          "закрытии программы: %s (%s сек.). Она будет сохранена."},
    TBuiltinMessage{"LeftoverDamaged", "Файл %s, оставшийся после сбоя, не удалось восстановить: "
                                       "%s. Он оставлен в папке временных файлов."},
    // Making room: the drive, the MB still missing after deleting every record that may go.
    TBuiltinMessage{"NoRoomByDeleting", "Удаление всех старых записей не освободит нужного места "
                                        "на диске %s: не хватает %s МБ. Записи не удалены."},
    // The WAV file refused sound: the file, the system's reason.
    TBuiltinMessage{"RecordWriteError", "Ошибка записи в файл %s: %s. Запись остановлена и будет "
                                        "возобновлена, когда появится место."},
    // Recording started again once the drives had room: seconds without recording.
    TBuiltinMessage{"RoomResumed",
                    "Место на диске появилось, запись возобновлена после перерыва %s сек."},

    // A file could not be written or read: the file, the system's reason. The old file stays.
    TBuiltinMessage{"FileWriteError", "Не удалось записать файл \"%s\": %s"},
    TBuiltinMessage{"FileReadError", "Не удалось прочитать файл \"%s\": %s"},
    // A damaged settings file: the file, then what was found (the parts below, joined by "; ").
    TBuiltinMessage{"SettingsFileDamaged",
                    "Файл настроек \"%s\" повреждён (%s). Прочитанные значения использованы, "
                    "остальные оставлены по умолчанию."},
    TBuiltinMessage{"SettingsUnreadableKeys", "не прочитаны ключи: %s"},
    TBuiltinMessage{"SettingsUnreadableLines", "не разобрано строк: %s"},
    TBuiltinMessage{"SettingsFileCut", "файл обрывается посреди строки"},
    // A schedule file's line that cannot be used: the file, the line's number, its text; the
    // count of further such lines and the file.
    TBuiltinMessage{"ScheduleLineUnreadable",
                    "Файл \"%s\", строка %s не читается и пропущена: \"%s\"."},
    TBuiltinMessage{"ScheduleLinesMore", "Ещё %s нечитаемых строк в файле \"%s\" пропущено."},
    // Where a damaged settings or schedule file goes before it is overwritten.
    TBuiltinMessage{"SettingsFileKept",
                    "Перед перезаписью повреждённый файл сохраняется как \"%s\"."},
    // A folder went away or cannot be written: the folder, why (one of the Folder... texts).
    TBuiltinMessage{"StorageUnavailable",
                    "Папка хранения %s недоступна: %s. Записи ждут в папке временных файлов и "
                    "будут сохранены, когда она вернётся."},
    TBuiltinMessage{"StorageBack", "Папка хранения %s снова доступна."},
    TBuiltinMessage{
        "RecordFolderUnavailable",
        "Папка временных файлов %s недоступна: %s. Запись начнётся, когда она вернётся."},
    TBuiltinMessage{"RecordFolderBack", "Папка временных файлов %s снова доступна."},
    TBuiltinMessage{"FolderUnmounted", "диск отключён"},
    TBuiltinMessage{"FolderReadOnly", "запись в папку невозможна"},
    TBuiltinMessage{"FolderMissing", "папка не найдена"},

    // A description file of a stored record could not be used; it was kept under this name and
    // its sound file stays listed.
    TBuiltinMessage{"DescriptionDamaged",
                    "Файл описания записи повреждён и отложен как %s. Запись остаётся в журнале."},
    TBuiltinMessage{"LptPortError",
                    "LPT: Port Error! Порт не открывается, сигналы на LPT не выдаются."},
    // The capture device gave no sound for a while (a stall) and the time was filled with
    // silence, so the record stays in step with the clock: milliseconds.
    TBuiltinMessage{"CaptureGap",
                    "Пропуск звука: устройство записи не давало звука %s мс, вставлена тишина."},
    // At start: the previous run did not end in order (a crash, a kill, a power cut); when it
    // began.
    TBuiltinMessage{"PreviousRunNotEnded",
                    "Предыдущий запуск программы (начат %s) не был завершён штатно."},
    TBuiltinMessage{"PreviousRunStartUnknown", "время неизвестно"},
    // Nobody can be asked while closing by a signal or running as a service: the question is logged
    // with the answer given.
    TBuiltinMessage{"AnsweredWithoutOperator", "(оператора нет; ответ: %s)"},
    // A further stop request while closing: the first one is being carried out.
    TBuiltinMessage{"CloseAlreadyRunning",
                    "Программа уже завершается: запись сохраняется, подождите."},
    // The settings, lists, blocks and encoder list were read again on request (SIGHUP).
    TBuiltinMessage{"SettingsReloaded",
                    "Настройки, списки времени, блоки и список кодировщиков перечитаны."},
    // Why no capture device could be chosen, after "NoDevicesFound": the sound server cannot be
    // reached (its own words of why), or it runs but has no source to record from.
    TBuiltinMessage{"SoundServerUnreachable", "Нет связи со звуковым сервером (%s)."},
    TBuiltinMessage{"SoundServerNoCaptureDevice", "У звукового сервера нет устройств записи."},
    // An export's range (from - to) whose end is not after its start.
    TBuiltinMessage{"ExportRangeEmpty", "Отрезок %s пуст: конец должен быть позже начала."},
    TBuiltinMessage{"ExportRangeTooLong", "Отрезок %s длиннее 24 часов."},
    // The export's output file cannot be used (a folder, no name, the extension .inf) or put in
    // place.
    TBuiltinMessage{"ExportTargetInvalid", "Недопустимый файл выгрузки: %s."},
    TBuiltinMessage{"ExportNoSound", "В отрезке %s нет звука: его не покрывает ни одна запись."},
    TBuiltinMessage{"ExportFormatInvalid", "Формат выгрузки %s не поддерживается."},
    // A record of the range could not be decoded: its file, the decoder's reason.
    TBuiltinMessage{"ExportRecordUnreadable",
                    "Запись %s не читается (%s); её время заполнено тишиной."},
    // Why the encoder gave no usable file (one of the Encoder... texts), then its command line.
    TBuiltinMessage{"ExportEncoderFailed", "Сжатие выгрузки не удалось: %s Команда: %s"},
    // The description of an exported file: its range, then the source files.
    TBuiltinMessage{"ExportDescription", "Выгрузка %s из записей: %s"},
    TBuiltinMessage{"ExportGap", "Нет записи с %s по %s: вставлена тишина."},
    // Export from the command line.
    TBuiltinMessage{"ExportPresetUnknown", "Формат сжатия \"%s\" не найден в списке кодировщиков."},
    TBuiltinMessage{"ExportBadMoment",
                    "Неверные дата и время \"%s\": нужен вид гггг-мм-ддTчч:мм:сс."},
    TBuiltinMessage{"ExportUsage",
                    "Использование: auravox [/Data=ПАПКА] --export С ПО ФАЙЛ [--format ФОРМАТ]"},
    // The export's output file.
    TBuiltinMessage{"ExportDone", "Выгружено: %s"},
    TBuiltinMessage{"ExportCancelled", "Выгрузка прервана, файл не создан."},
    // The export dialog's button that closes it (while an export runs it says "Cancel").
    TBuiltinMessage{"ExportClose", "Закрыть"},
    // Web access: the server could not start (the recorder goes on without it).
    TBuiltinMessage{"WebNoPassword",
                    "Веб-доступ не запущен: для адреса %s нужны пользователь и пароль (без них "
                    "доступен только адрес 127.0.0.1). Задайте их в настройках."},
    TBuiltinMessage{"WebAddressInvalid", "Веб-доступ не запущен: неверный адрес %s."},
    TBuiltinMessage{"WebListenFailed", "Веб-доступ не запущен: не удалось открыть %s (%s)."},
    TBuiltinMessage{"WebTlsFailed",
                    "Веб-доступ не запущен: не удалось прочитать сертификат или ключ %s."},
    // The web address the server listens on.
    TBuiltinMessage{"WebStarted", "Веб-доступ открыт: %s"},
    // Captions of the web pages.
    TBuiltinMessage{"WebStatus", "Состояние"},
    TBuiltinMessage{"WebArchive", "Архив"},
    TBuiltinMessage{"WebStatusTitle", "Auravox: состояние записи"},
    TBuiltinMessage{"WebArchiveTitle", "Архив за %s"},
    TBuiltinMessage{"WebRecording", "Идёт запись"},
    TBuiltinMessage{"WebStopped", "Запись остановлена"},
    TBuiltinMessage{"WebRecordStart", "Начало записи"},
    TBuiltinMessage{"WebRecordEnd", "Плановый конец"},
    TBuiltinMessage{"WebRecordName", "Блок"},
    TBuiltinMessage{"WebRecordFile", "Файл"},
    TBuiltinMessage{"WebNextStart", "Следующий старт"},
    TBuiltinMessage{"WebNextStop", "Следующий стоп"},
    TBuiltinMessage{"WebLevels", "Уровень, дБ"},
    TBuiltinMessage{"WebSignal", "Сигнал"},
    TBuiltinMessage{"WebSignalOk", "есть"},
    TBuiltinMessage{"WebSignalLost", "тишина %s сек."},
    TBuiltinMessage{"WebSignalOff", "детектор выключен"},
    TBuiltinMessage{"WebRecordDrive", "Диск записи"},
    TBuiltinMessage{"WebStorageDrive", "Диск хранения"},
    // Free megabytes, then the recording time they hold.
    TBuiltinMessage{"WebFreeSpace", "свободно %s Мб (%s записи)"},
    TBuiltinMessage{"WebFinishing", "Идёт сжатие записей"},
    TBuiltinMessage{"WebEvents", "События"},
    // The archive table's column captions, separated by "|".
    TBuiltinMessage{"WebColumns", "Начало|Конец|Длина|Название|Формат"},
    TBuiltinMessage{"WebPreviousDay", "Предыдущий день"},
    TBuiltinMessage{"WebNextDay", "Следующий день"},
    TBuiltinMessage{"WebDownload", "Скачать"},
    TBuiltinMessage{"WebNoRecords", "Записей нет."},
    // The web day page's export button.
    TBuiltinMessage{"WebExport", "Выгрузить"},
    // The export form's first moment.
    TBuiltinMessage{"WebExportFrom", "С"},
    // The export form's last moment.
    TBuiltinMessage{"WebExportTo", "По"},
    // A second recorder on a data folder in use: the folder, the pid and host of the holder.
    TBuiltinMessage{"DataFolderInUse",
                    "Папка данных %s уже используется другой программой записи (процесс %s на "
                    "%s). Эта копия не запускается."},
    // The lock file of the data folder cannot be used: the file, the system's reason.
    TBuiltinMessage{"DataFolderLockFailed",
                    "Папку данных нельзя закрепить за программой (%s: %s); работа идёт без этой "
                    "защиты."},
    // The data folder's lock was left by a process that has ended: the folder, its pid and host.
    TBuiltinMessage{"DataFolderLockTakenOver",
                    "Папку данных %s занимал процесс %s на %s, который уже завершился; теперь её "
                    "занимает эта программа."},
    // No device was ever chosen: the sound server's default source is recorded from.
    TBuiltinMessage{"DefaultDeviceTaken",
                    "Устройство записи не было выбрано: выбрано устройство звукового сервера по "
                    "умолчанию \"%s\"."},
    // The chosen device is not listed now; recording waits for it.
    TBuiltinMessage{"DeviceNotAvailable",
                    "Устройство записи \"%s\" недоступно; запись начнётся, когда оно появится."},
    // The device being recorded from vanished from the sound server.
    TBuiltinMessage{"CaptureDeviceGone", "Устройство записи \"%s\" пропало."},
    // A WAV file in the recording folder that another process holds open is no leftover of a
    // crash: the file, the process.
    // Choosing the input from the command line.
    TBuiltinMessage{"DeviceCommandUsage",
                    "Использование: auravox --list-devices | auravox [/Data=ПАПКА] --device "
                    "ИСТОЧНИК"},
    TBuiltinMessage{"DeviceCommandUnknown",
                    "Источника звука \"%s\" нет у звукового сервера (список: auravox "
                    "--list-devices)."},
    // The device stored, then the settings file.
    TBuiltinMessage{"DeviceCommandStored", "Устройство записи \"%s\" сохранено в %s."},
    // After the encoder's report: the stored file, from the storage folder's "Record/" on.
    TBuiltinMessage{"RecordStoredAs", "Файл записи: %s"},
    TBuiltinMessage{"LeftoverInUse",
                    "Файл %s в папке записи открыт другим процессом (%s) и не взят как остаток "
                    "прерванной записи."},
    // The recorder itself did not run (a stopped process, a paused machine): seconds; the sound
    // of that time was kept (by the sound server and the capture buffer).
    TBuiltinMessage{
        "CaptureStall",
        "Программа записи не работала %s сек.; звук за это время сохранён, потерь нет."},
    // The same, longer than the sound could be kept: seconds; milliseconds of silence put in
    // where the kept sound ends.
    TBuiltinMessage{"CaptureStallGap", "Пропуск звука: программа записи не работала %s сек.; звук "
                                       "сверх сохранённого потерян, вставлена тишина %s мс."},
};

} // namespace

std::span<const TBuiltinMessage> BuiltinMessages() {
    return kBuiltinMessages;
}

} // namespace av
