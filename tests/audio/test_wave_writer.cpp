// The WAV writer thread: chunks reach the attached file in order, a stop waits for every chunk
// handed over before it, and the chunks after a cut go to the next file and nowhere else.
#include "audio/recording/WaveWriter.h"
#include "audio/wave/WaveFileStream.h"
#include "support/TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace av;

namespace {

std::unique_ptr<TWaveFileStream> NewWave(const QString& path) {
    auto stream = std::make_unique<TWaveFileStream>(path, TWaveFileMode::Create);
    stream->SetPCMFormat(8000, 8, 1);
    stream->SetOpened(true);
    return stream;
}

QByteArray Data(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll().mid(46);
}

QByteArray Chunk(int n) {
    return QByteArray(1000 + n, static_cast<char>('a' + n));
}

} // namespace

TEST(WaveWriter, ChunksAfterACutGoToTheNextFileAndNowhereElse) {
    const avtest::TTempFolder folder;
    const QString first = folder.Path() + QStringLiteral("/1.wav");
    const QString second = folder.Path() + QStringLiteral("/2.wav");
    const QString third = folder.Path() + QStringLiteral("/3.wav");
    TWaveWriter writer;

    EXPECT_FALSE(writer.Push(Chunk(0))) << "no file and none to come";
    writer.Attach(NewWave(first));
    for (int n = 1; n <= 50; ++n)
        ASSERT_TRUE(writer.Push(Chunk(n)));
    // A cut: the file comes back with every chunk handed over before, the rest wait.
    std::unique_ptr<TWaveFileStream> stream = writer.Detach(true);
    ASSERT_TRUE(stream);
    qint64 expected = 0;
    for (int n = 1; n <= 50; ++n)
        expected += Chunk(n).size();
    EXPECT_EQ(stream->GetDataSize(), expected);
    stream.reset();
    EXPECT_TRUE(writer.Push(Chunk(51)));
    EXPECT_TRUE(writer.Push(Chunk(52)));
    writer.WaitUntilWritten(); // returns while they wait for a file
    writer.Attach(NewWave(second));
    EXPECT_TRUE(writer.Push(Chunk(53)));
    EXPECT_TRUE(writer.Detach(false));
    EXPECT_FALSE(writer.Push(Chunk(54))) << "a stop keeps nothing";

    // Kept chunks of a capture that stopped are dropped.
    writer.Attach(NewWave(third));
    EXPECT_TRUE(writer.Detach(true));
    EXPECT_TRUE(writer.Push(Chunk(55)));
    writer.DropKept();
    EXPECT_FALSE(writer.Push(Chunk(56)));
    writer.Attach(NewWave(third));
    EXPECT_TRUE(writer.Push(Chunk(57)));
    writer.Detach(false).reset();

    QByteArray all;
    for (int n = 1; n <= 50; ++n)
        all += Chunk(n);
    EXPECT_EQ(Data(first), all);
    EXPECT_EQ(Data(second), Chunk(51) + Chunk(52) + Chunk(53));
    EXPECT_EQ(Data(third), Chunk(57));
    EXPECT_FALSE(writer.Failed());
}

TEST(WaveWriter, AFileLeftAttachedIsFinishedByTheNextAttachAndByTheEnd) {
    const avtest::TTempFolder folder;
    const QString first = folder.Path() + QStringLiteral("/1.wav");
    const QString second = folder.Path() + QStringLiteral("/2.wav");
    {
        TWaveWriter writer;
        writer.Attach(NewWave(first));
        for (int n = 0; n < 20; ++n)
            writer.Push(Chunk(n));
        writer.Attach(NewWave(second));
        writer.Push(Chunk(20));
        writer.WaitUntilWritten();
    }
    QByteArray all;
    for (int n = 0; n < 20; ++n)
        all += Chunk(n);
    EXPECT_EQ(Data(first), all);
    EXPECT_EQ(Data(second), Chunk(20));
    TWaveFileStream check(first, TWaveFileMode::OpenRead);
    check.BeginRead();
    EXPECT_EQ(check.GetDataSize(), all.size()) << "the header has the sizes";
}
