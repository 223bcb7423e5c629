#pragma once

// Seed WAV files written by the recorder's own WAV writer, for the WAV reading targets.

#include "FuzzSupport.h"

#include "audio/wave/WaveFileStream.h"

namespace avfuzz {

inline void WriteWaveSeeds(const QString& folder) {
    const QString path = Folder() + QStringLiteral("seed.wav");
    struct TSeed {
        const char* Name;
        quint16 Channels;
        quint32 Rate;
        quint16 Bits;
        qint64 Bytes;
        bool Reserve; // a record planned near 4 GiB: the header has room for RF64
    };
    for (const TSeed& seed :
         {TSeed{"mono8.wav", 1, 8000, 8, 64, false},
          TSeed{"stereo16.wav", 2, 44100, 16, 256, false}, TSeed{"odd.wav", 1, 11025, 8, 33, false},
          TSeed{"reserve.wav", 2, 48000, 16, 128, true}}) {
        {
            av::TWaveFileStream stream(path, av::TWaveFileMode::Create);
            stream.SetPCMFormat(seed.Rate, seed.Bits, seed.Channels);
            if (seed.Reserve)
                stream.SetPlannedDataSize(av::TWaveStream::kRF64PlanLimit);
            stream.BeginWrite();
            const QByteArray sound(seed.Bytes, '\x40');
            stream.Write(sound.constData(), sound.size());
            stream.Close();
        }
        WriteSeed(folder, QString::fromLatin1(seed.Name), ReadFile(path));
    }
}

} // namespace avfuzz
