#pragma once

// A fixture archive for exporting stretches of air: records cut from one continuous sine, so
// that every sample of the air is known. WAV records are written with the project's WAV
// writer, MP3 records with the real lame.
#include "audio/export/RangeExport.h"
#include "audio/export/RangeRecords.h"
#include "audio/playback/AudioFileReader.h"
#include "audio/wave/WaveFileStream.h"
#include "encoders/Encoder.h"
#include "journal/JournalRec.h"
#include "settings/CommonSettings.h"
#include "support/TestSupport.h"
#include "time/LocaleFormat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace avtest {

using namespace av;

inline constexpr quint32 Rate = 16000;
inline constexpr double ToneHz = 440.0;
inline constexpr double Amplitude = 12000.0;
// MPEG-2 layer III (16 kHz) frames hold 576 samples.
inline constexpr qint64 Mp3FrameSamples = 576;

inline const TDateTime Day1 = EncodeDate(2026, 3, 3);
inline const TDateTime Day2 = Day1 + 1;

inline TDateTime At(TDateTime day, int hour, int minute, int second) {
    return day + EncodeTime(hour, minute, second);
}

// The air: one continuous sine, its sample g counted at Rate from midnight of Day1.
inline qint16 AirSample(qint64 g) {
    const double phase = 2.0 * std::numbers::pi * ToneHz * static_cast<double>(g) / Rate;
    return static_cast<qint16>(std::lround(Amplitude * std::sin(phase)));
}

inline qint64 AirIndex(TDateTime moment) {
    return std::llround((moment - Day1) * MsPerDay) * Rate / 1000;
}

inline void RunTool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    ASSERT_TRUE(process.waitForStarted(30000)) << program.toStdString() << " is needed";
    ASSERT_TRUE(process.waitForFinished(120000));
    ASSERT_EQ(process.exitCode(), 0)
        << program.toStdString() << ": " << process.readAllStandardError().toStdString();
}

inline void WriteWav(const QString& path, const std::vector<qint16>& samples) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    TWaveFileStream wav(path, TWaveFileMode::Create);
    wav.SetPCMFormat(Rate, 16, 1);
    wav.SetOpened(true);
    wav.WriteBuffer(samples.data(), static_cast<qint64>(samples.size() * sizeof(qint16)));
    wav.Close();
}

// A stored record of the archive: the air from start on for the seconds, as WAV or as MP3,
// with its description file in the day folder of its start.
struct TFixtureRecord {
    TDateTime Start;
    int Seconds;
    bool Mp3 = false;
};

inline void StoreRecord(const TSettings& settings, const TFixtureRecord& fixture) {
    const QString base = settings.RecordFolder(fixture.Start) +
                         FormatDateTime(QStringLiteral("yyyymmdd-hhnnss"), fixture.Start);
    std::vector<qint16> samples(static_cast<std::size_t>(fixture.Seconds) * Rate);
    const qint64 first = AirIndex(fixture.Start);
    for (std::size_t k = 0; k < samples.size(); ++k)
        samples[k] = AirSample(first + static_cast<qint64>(k));
    QString path = base + QStringLiteral(".wav");
    WriteWav(path, samples);
    if (fixture.Mp3) {
        const QString mp3 = base + QStringLiteral(".mp3");
        RunTool(QStringLiteral("lame"),
                {QStringLiteral("--quiet"), QStringLiteral("-b"), QStringLiteral("64"), path, mp3});
        QFile::remove(path);
        path = mp3;
    }
    TJournalRec record;
    record.FileName = QFileInfo(path).fileName();
    record.FilePath = path;
    record.Start = fixture.Start;
    record.Stop = fixture.Start + fixture.Seconds / SecondsPerDay;
    record.Encoder = fixture.Mp3 ? QStringLiteral("LAME MP3") : QStringLiteral("Wave PCM");
    record.Format = QStringLiteral("16000 Hz 16 bit Mono");
    record.SaveToFile(InfFileNameOf(path));
}

inline QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// An encoder run through sh: the script gets the output file as $1.
inline TEncoder ScriptEncoder(const QString& script) {
    TEncoder encoder;
    encoder.Description = QStringLiteral("Script");
    encoder.FileName = QStringLiteral("sh");
    encoder.ParamOrder = QStringLiteral("-c \"[Param]\" sh \"[Dest]\" \"[Source]\"");
    encoder.Formats.push_back({QStringLiteral("Script"), 0, script});
    return encoder;
}

struct TPcm {
    TWaveFormatRecord Format;
    std::vector<qint16> Samples;
};

inline TPcm ReadWav(const QString& path) {
    TWaveFileStream wav(path, TWaveFileMode::OpenRead);
    wav.BeginRead();
    TPcm pcm;
    pcm.Format = wav.Format();
    pcm.Samples.resize(static_cast<std::size_t>(wav.GetDataSize() / 2));
    wav.ReadBuffer(pcm.Samples.data(), wav.GetDataSize());
    return pcm;
}

// Decoded with the player's decoder, as 16-bit mono at Rate.
inline std::vector<qint16> Decode(const QString& path) {
    TAudioFileReader reader;
    reader.Open(path, PcmWaveFormat(Rate, 16, 1));
    std::vector<qint16> all;
    std::vector<qint16> block(8192);
    for (;;) {
        const qint64 bytes = reader.Read(reinterpret_cast<char*>(block.data()),
                                         static_cast<qint64>(block.size() * sizeof(qint16)));
        if (bytes <= 0)
            break;
        all.insert(all.end(), block.begin(), block.begin() + bytes / 2);
    }
    return all;
}

// How well the samples from index j on follow the air from index g on (1 = exactly).
inline double Correlation(const std::vector<qint16>& samples, qint64 j, qint64 g, qint64 count) {
    double dot = 0, a2 = 0, b2 = 0;
    for (qint64 i = 0; i < count; ++i) {
        const double a = samples[static_cast<std::size_t>(j + i)];
        const double b = AirSample(g + i);
        dot += a * b;
        a2 += a * a;
        b2 += b * b;
    }
    return a2 > 0 && b2 > 0 ? dot / std::sqrt(a2 * b2) : 0.0;
}

class RangeExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        Settings = avtest::MakeSettings(Root);
        Output = Root.Path() + QStringLiteral("out/");
    }

    void Store(const std::vector<TFixtureRecord>& records) {
        for (const TFixtureRecord& record : records)
            StoreRecord(*Settings, record);
    }

    TRangeExportResult Export(TDateTime from, TDateTime to, const QString& file,
                              const TEncoder* encoder = nullptr,
                              const TEncoderFormat* preset = nullptr) {
        TRangeExport exporter(LoadRangeRecords(*Settings, from, to));
        exporter.SetProgress([this](double fraction) { Progress.push_back(fraction); });
        exporter.SetCancelFlag(&Cancel);
        TRangeExportRequest request;
        request.From = from;
        request.To = to;
        request.TargetFile = file;
        request.Format = PcmWaveFormat(Rate, 16, 1);
        request.Encoder = encoder;
        request.Preset = preset;
        return exporter.Run(request);
    }

    // The files of the output folder, hidden ones included.
    QStringList OutputFiles() const {
        return QDir(Output).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    avtest::TTempFolder Root;
    std::unique_ptr<TSettings> Settings;
    QString Output;
    std::vector<double> Progress;
    std::atomic<bool> Cancel{false};
};

} // namespace avtest
