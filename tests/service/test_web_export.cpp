// The day page's export form: the range's sound as one downloaded file, made by the program's
// export command in a process of its own.
#include "CoreFixture.h"
#include "WebClient.h"

#include "service/web/WebAccess.h"

#include <QtEndian>

namespace {

using namespace av;

class WebExportTest : public TCoreTest {
protected:
    void SetUp() override {
        TCoreTest::SetUp();
        WriteIni(QStringLiteral("AuravoxSet.ini"),
                 "[Auravox]\r\nMP3Check_Checked=False\r\nCheck_WebAccess_Checked=True\r\n"
                 "Edit_WebAddress_Text=127.0.0.1\r\nEdit_WebPort_Value=0\r\n");
        Launch();
        ASSERT_TRUE(Core->WebAccess().Listening());
        Port = Core->WebAccess().Port();
        // A stored WAV record of eight seconds from 09:30:00.
        Core->Recorder().StartRecording(false);
        ASSERT_TRUE(Core->IsRecording());
        Record(8);
        Core->Recorder().StopRecording(false);
        ASSERT_TRUE(WaitFor([this] { return Core->Journal().Count() == 1; }));
        // The export command reads the settings file: it must name the same folders.
        Core->SaveSettings();
    }

    QStringList ScratchFiles() const {
        return QDir(Core->Settings().TempFolder).entryList(QDir::Files | QDir::NoDotAndDotDot);
    }

    quint16 Port = 0;
};

TEST_F(WebExportTest, TheFormsRangeArrivesAsOneWavAndLeavesNothingBehind) {
    const avtest::TWebResponse page = avtest::Get(Port, "/day/2026-12-13");
    ASSERT_EQ(page.Status, 200);
    EXPECT_TRUE(page.Body.contains("action=\"/export\"")) << "the day page has the form";

    const avtest::TWebResponse file =
        avtest::SendRequest(Port, "GET",
                            "/export?from=2026-12-13T09%3A30%3A02&to=2026-12-13T09%3A30%3A05"
                            "&format=",
                            {}, 60000);
    ASSERT_EQ(file.Status, 200) << file.Body.toStdString();
    EXPECT_TRUE(file.Header("content-disposition").startsWith("attachment"));
    ASSERT_GE(file.Body.size(), 44);
    EXPECT_EQ(file.Body.left(4), QByteArray("RIFF"));
    // Three seconds of the recording format, to the sample.
    const quint32 byteRate = qFromLittleEndian<quint32>(file.Body.constData() + 28);
    const qsizetype data = file.Body.indexOf("data");
    ASSERT_GT(data, 0);
    const quint32 dataSize = qFromLittleEndian<quint32>(file.Body.constData() + data + 4);
    EXPECT_EQ(dataSize, 3 * byteRate);
    EXPECT_TRUE(ScratchFiles().filter(QStringLiteral("web-export")).isEmpty())
        << "the file is removed once sent";
}

TEST_F(WebExportTest, BadAsksAreRefusedWithoutRunningAnything) {
    const char* refused[] = {
        "/export",
        "/export?from=2026-12-13T09:30:02&to=tomorrow",
        "/export?from=2026-12-13T09:30:02&to=2026-12-13T09:30:05&format=--help",
        "/export?from=2026-12-13T09:30:02;rm%20-rf&to=2026-12-13T09:30:05",
        "/export?from=../../etc/passwd&to=2026-12-13T09:30:05",
    };
    for (const char* target : refused) {
        SCOPED_TRACE(target);
        EXPECT_EQ(avtest::Get(Port, target).Status, 400);
    }
    // A range without sound: the command's reason, no file.
    const avtest::TWebResponse empty = avtest::SendRequest(
        Port, "GET", "/export?from=2026-12-12T09:00:00&to=2026-12-12T09:01:00", {}, 60000);
    EXPECT_EQ(empty.Status, 400);
    EXPECT_FALSE(empty.Body.isEmpty());
    EXPECT_TRUE(ScratchFiles().filter(QStringLiteral("web-export")).isEmpty());
}

} // namespace
