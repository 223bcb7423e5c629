/*
 * Provides helpers shared by the tests: waiting on the event loop or a child process until a
 * condition holds, and temporary folders with read and write. A scripted prompter records each
 * message and answers from a queue. Builders produce little-endian bytes, PCM WAV files, sine
 * samples and a WAV header as a crash leaves it. MakeSettings ties a temporary folder to settings
 * with minimal default files. The wait functions check the condition once more after the deadline,
 * so a condition met during the last pause still counts.
 */
#include "support/TestSupport.h"

#include "eventlog/EventLog.h"
#include "settings/CommonSettings.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <QtEndian>

#include <cmath>
#include <numbers>
#include <stdexcept>

namespace avtest {

QStringList FilesBelow(const QString& folder, const QString& pattern) {
    QStringList files;
    QDirIterator it(folder, {pattern}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(it.next());
    return files;
}

bool PumpUntil(const std::function<bool()>& condition, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return condition();
        // Processes events for up to 10 ms, then sleeps 2 ms so the poll does not spin.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

bool WaitCollecting(QProcess& process, QString& errors, const std::function<bool()>& condition,
                    int timeoutMs, QString* output) {
    const auto collect = [&] {
        errors += QString::fromUtf8(process.readAllStandardError());
        if (output)
            *output += QString::fromUtf8(process.readAllStandardOutput());
    };
    QDeadlineTimer deadline(timeoutMs);
    // Each round waits up to 100 ms for output, then drains stderr and, when wanted, stdout.
    while (!condition() && !deadline.hasExpired()) {
        process.waitForReadyRead(100);
        collect();
    }
    // A final drain catches what arrived after the last wait.
    collect();
    return condition();
}

TTempFolder::TTempFolder() {
    // Throws rather than leaving an object whose Path() names no folder.
    if (!FDir.isValid())
        throw std::runtime_error("cannot create a temporary folder");
}

QString TTempFolder::Path() const {
    return FDir.path() + u'/';
}

QString TTempFolder::Write(const QString& relative, const QByteArray& content) const {
    const QString path = Path() + relative;
    // Parent folders are created first, e.g. "prog/Ini_Def/" for "prog/Ini_Def/StartTimes.ini".
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        throw std::runtime_error("cannot write " + path.toStdString());
    return path;
}

QByteArray TTempFolder::Read(const QString& relative) const {
    QFile file(Path() + relative);
    // A missing or unreadable file gives an empty array, the same as an empty file.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

av::TMsgButton TScriptedPrompter::Show(const QString& text, av::TMsgKind kind,
                                       av::TMsgButtons buttons) {
    Texts.append(text);
    Kinds.append(kind);
    // Each queued answer is used once, in queue order.
    if (!Answers.empty()) {
        const av::TMsgButton answer = Answers.front();
        Answers.pop_front();
        return answer;
    }
    // Yes turns into Ok when Yes is not among the offered buttons, e.g. for an Ok-only message.
    if (Fallback == av::TMsgButton::Yes && !buttons.testFlag(av::TMsgButton::Yes))
        return av::TMsgButton::Ok;
    return Fallback;
}

QByteArray U16(quint16 value) {
    char bytes[2];
    // For example, 0x1234 gives the bytes 34 12.
    qToLittleEndian(value, bytes);
    return QByteArray(bytes, 2);
}

QByteArray U32(quint32 value) {
    char bytes[4];
    qToLittleEndian(value, bytes);
    return QByteArray(bytes, 4);
}

QByteArray U64(quint64 value) {
    char bytes[8];
    qToLittleEndian(value, bytes);
    return QByteArray(bytes, 8);
}

QByteArray PcmWav(int rate, int channels, int bits, const QByteArray& data) {
    // Bytes per frame: 2 channels of 16 bits give 4.
    const auto frame = static_cast<quint16>(channels * bits / 8);
    const auto size = static_cast<quint32>(data.size());
    // The RIFF size counts everything after its own 8 bytes, which is the remaining 36 header
    // bytes plus the data. The fmt chunk is 16 bytes with format 1, and the byte rate is rate
    // times frame, e.g. 48000 * 4 = 192000.
    return "RIFF" + U32(36 + size) + "WAVEfmt " + U32(16) + U16(1) +
           U16(static_cast<quint16>(channels)) + U32(static_cast<quint32>(rate)) +
           U32(static_cast<quint32>(rate) * frame) + U16(frame) + U16(static_cast<quint16>(bits)) +
           "data" + U32(size) + data;
}

QByteArray SinePcm16(int rate, int channels, double seconds, double frequency, double amplitude) {
    // Truncates, so 48000 Hz for 0.5 s gives 24000 frames.
    const auto frames = static_cast<qint64>(rate * seconds);
    QByteArray pcm;
    pcm.reserve(frames * channels * 2);
    for (qint64 i = 0; i < frames; ++i) {
        // Amplitude is in sample units, so 16384 is half scale. Each rounded value is stored as a
        // signed 16-bit little-endian sample.
        const QByteArray sample = U16(static_cast<quint16>(static_cast<qint16>(
            std::lround(amplitude * std::sin(2.0 * std::numbers::pi * frequency *
                                             static_cast<double>(i) / rate)))));
        for (int c = 0; c < channels; ++c)
            pcm += sample;
    }
    return pcm;
}

QByteArray CrashedWav(int rate, int channels, int bits, const QByteArray& data) {
    // The header is 46 bytes because the fmt chunk is 18 bytes. The RIFF size at offset 4 and the
    // data size at offset 42 stay zero.
    QByteArray header(46, '\0');
    const auto put16 = [&](int at, int v) {
        qToLittleEndian<quint16>(static_cast<quint16>(v), header.data() + at);
    };
    const auto put32 = [&](int at, qint64 v) {
        qToLittleEndian<quint32>(static_cast<quint32>(v), header.data() + at);
    };
    header.replace(0, 4, "RIFF");
    header.replace(8, 8, "WAVEfmt ");
    put32(16, 18);
    put16(20, 1);
    put16(22, channels);
    put32(24, rate);
    // qint64 keeps rate * channels * bits from overflowing int before the division.
    put32(28, static_cast<qint64>(rate) * channels * bits / 8);
    put16(32, channels * bits / 8);
    put16(34, bits);
    header.replace(38, 4, "data");
    return header + data;
}

QStringList EventTexts(const av::TEventLog& log, double moment, av::TEventKind kind) {
    QStringList texts;
    // Only the day file that holds the moment is read.
    for (const av::TEventLine& e : av::ReadEventLog(log.LogFileOf(moment)).Lines)
        if (e.Kind == kind)
            texts.append(e.Text);
    return texts;
}

std::unique_ptr<av::TSettings> MakeSettings(const TTempFolder& root) {
    // Writes a start time file and an empty LogBlocks section as the Ini_Def defaults.
    root.Write(QStringLiteral("prog/Ini_Def/StartTimes.ini"), "06:00:00\r\n");
    root.Write(QStringLiteral("prog/Ini_Def/LogBlocks.ini"), "[LogBlocks]\r\n");
    av::TSettingsSources sources;
    sources.ExecutablePath = root.Path() + QStringLiteral("prog/auravox");
    // Data goes to data/ through the /Data= argument, and the common data root goes to common/.
    sources.Arguments = {QStringLiteral("/Data=") + root.Path() + QStringLiteral("data")};
    sources.Title = QStringLiteral("Auravox");
    sources.CommonDataRoot = root.Path() + QStringLiteral("common");
    sources.Wait = [](int) {};
    return std::make_unique<av::TSettings>(sources);
}

} // namespace avtest
