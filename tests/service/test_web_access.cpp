// The web access of the core object over real sockets: status while recording, an archive day,
// records with byte ranges, the metrics text, and what it refuses.
#include "CoreFixture.h"
#include "WebClient.h"

#include "journal/JournalRec.h"
#include "language/Lang.h"
#include "service/web/WebAccess.h"
#include "service/web/WebPassword.h"
#include "service/web/WebServer.h"
#include "settings/IniFile32.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTcpServer>

#include <cmath>
#include <cstdlib>

namespace {

// A local moment as the web answers give it: ISO 8601 with this machine's offset.
QString IsoMoment(const QString& local) {
    // Without an offset in the text, the moment is read as local time, so the offset is the one
    // that holds on that date, summer time included.
    const QDateTime moment = QDateTime::fromString(local, Qt::ISODate);
    const int offset = moment.offsetFromUtc();
    // The offset in seconds becomes ±hh:mm: 10800 gives +03:00, -16200 gives -04:30 and 0 gives
    // +00:00.
    return local + (offset < 0 ? u'-' : u'+') +
           QStringLiteral("%1:%2")
               .arg(std::abs(offset) / 3600, 2, 10, QLatin1Char('0'))
               .arg(std::abs(offset) % 3600 / 60, 2, 10, QLatin1Char('0'));
}

} // namespace

namespace {

using namespace av;
using avtest::Get;
using avtest::SendRequest;
using avtest::TWebResponse;

// Few iterations: the tests derive many keys; the stored text names its own count.
constexpr int TestIterations = 2000;

// Byte i is (7·i + i/251) mod 256, so i = 251 gives 1758 mod 256 = 222; the i/251 term shifts the
// 256-step cycle of 7·i, so equal-looking runs at different offsets differ and a slice taken from
// the wrong place fails the comparison.
QByteArray Pattern(qint64 size) {
    QByteArray data(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        data[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return data;
}

class TWebTest : public TCoreTest {
protected:
    void SetUp() override {
        TCoreTest::SetUp();
        WriteIni(QStringLiteral("AuravoxSet.ini"), Settings());
    }

    // Port 0 lets the system choose a free port, which is read back through Port() once the
    // listener is open.
    static QByteArray Settings(const QByteArray& address = "127.0.0.1", int port = 0,
                               bool enabled = true) {
        return "[Auravox]\r\nMP3Check_Checked=False\r\nCheck_WebAccess_Checked=" +
               QByteArray(enabled ? "True" : "False") + "\r\nEdit_WebAddress_Text=" + address +
               "\r\nEdit_WebPort_Value=" + QByteArray::number(port) + "\r\n";
    }

    // A gtest ASSERT inside a void helper only leaves the helper, so callers go on even if the
    // listener failed to open.
    void Start() {
        Launch();
        ASSERT_TRUE(Core->WebAccess().Listening()) << ErrorTexts().join(u'\n').toStdString();
        Port = Core->WebAccess().Port();
        ASSERT_NE(Port, 0);
    }

    QStringList ErrorTexts() {
        // Spin first so that events written just before are in the day's file when DayEvents reads
        // it.
        Spin(50);
        QStringList texts;
        for (const TEventLine& line : DayEvents())
            if (line.Kind == TEventKind::Error)
                texts.append(line.Text);
        return texts;
    }

    // A stored record of the day with the given bytes as its sound file.
    TJournalRecPtr AddRecord(int hour, int minute, int second, int seconds,
                             const QString& description, const QByteArray& data,
                             const QString& suffix = QStringLiteral(".wav")) {
        // Builds a journal entry that matches a file really present under Files/archive, so the
        // web routes can both list it and serve its bytes.
        auto record = std::make_shared<TJournalRec>();
        record->Start = EncodeDateTime(2026, 12, 13, hour, minute, second);
        // Times are counted in days, so a length in seconds is divided by 86400: 1800 s adds
        // 0.0208333 of a day.
        record->Stop = record->Start + seconds / 86400.0;
        record->Description = description;
        record->Encoder = QString::fromUtf16(UncompressedEncoderName);
        record->Format = QStringLiteral("PCM 44100 Hz 16 bit Mono");
        // The name is the start as yyyyMMdd-HHmmss plus the suffix, for example
        // 20261213-100000-1.wav for a second record in the same second.
        const QString name =
            ToQDateTime(record->Start).toString(QStringLiteral("yyyyMMdd-HHmmss")) + suffix;
        record->FilePath = Files.Write(QStringLiteral("archive/") + name, data);
        record->FileName = name;
        record->InfFileName = InfFileNameOf(record->FilePath);
        Core->Journal().Add(record);
        // The record is sorted into the journal as soon as it is added, so a day's list is in
        // order even when records are added out of order.
        Core->Journal().Sort();
        return record;
    }

    QJsonObject JsonOf(const TWebResponse& response) {
        EXPECT_EQ(response.Status, 200);
        EXPECT_TRUE(response.Header("content-type").startsWith("application/json"));
        // A body that is not a JSON object gives an empty object after the checks above fail, so
        // later field reads see null values.
        return QJsonDocument::fromJson(response.Body).object();
    }

    // name{labels} -> value of every sample line; fails the test on a line of another shape.
    QMap<QString, double> Metrics() {
        const TWebResponse response = Get(Port, "/metrics");
        EXPECT_EQ(response.Status, 200);
        EXPECT_TRUE(response.Header("content-type").startsWith("text/plain; version=0.0.4"));
        // The sample pattern follows the Prometheus text format: a metric name, optional label
        // pairs with quoted values, one space, then a number, NaN or ±Inf; the first capture, with
        // its labels, becomes the map key.
        static const QRegularExpression sample(QStringLiteral(
            R"(^([a-zA-Z_:][a-zA-Z0-9_:]*(?:\{[a-zA-Z_][a-zA-Z0-9_]*="[^"\\]*"(?:,[a-zA-Z_][a-zA-Z0-9_]*="[^"\\]*")*\})?) (-?[0-9]+(?:\.[0-9]+)?(?:e[+-]?[0-9]+)?|NaN|[+-]Inf)$)"));
        static const QRegularExpression comment(
            QStringLiteral(R"(^# (HELP|TYPE) [a-zA-Z_:][a-zA-Z0-9_:]* .+$)"));
        QMap<QString, double> values;
        const QString text = QString::fromUtf8(response.Body);
        EXPECT_TRUE(text.endsWith(u'\n'));
        // Empty lines are skipped, and the check above makes sure the last line still ends with a
        // newline.
        for (const QString& line : text.split(u'\n', Qt::SkipEmptyParts)) {
            if (line.startsWith(u'#')) {
                EXPECT_TRUE(comment.match(line).hasMatch()) << line.toStdString();
                continue;
            }
            const QRegularExpressionMatch match = sample.match(line);
            EXPECT_TRUE(match.hasMatch()) << line.toStdString();
            if (match.hasMatch())
                values.insert(match.captured(1), match.captured(2).toDouble());
        }
        return values;
    }

    void SetPassword(const QString& user, const QString& password) {
        Core->Options().SetEdit_WebUser_Text(user);
        Core->Options().SetWebPasswordHash(MakeWebPasswordHash(password, TestIterations));
        // Restart makes the listener take the new user and key; with port 0 it may open on a new
        // port, so Port is read again.
        Core->WebAccess().Restart();
        ASSERT_TRUE(Core->WebAccess().Listening());
        Port = Core->WebAccess().Port();
    }

    // The temporary folder that holds every test record's sound file under archive/.
    avtest::TTempFolder Files;
    quint16 Port = 0;
};

// --- Status ---

TEST_F(TWebTest, StatusShowsTheRunningRecordThenCountsItStored) {
    // The fixture's clock stands at 09:30:00, so the start is 5 s ahead and the stop 15 s ahead.
    WriteIni(QStringLiteral("StartTimes.ini"), "09:30:05\r\n");
    WriteIni(QStringLiteral("StopTimes.ini"), "09:30:15\r\n");
    Start();
    QJsonObject status = JsonOf(Get(Port, "/api/status"));
    EXPECT_FALSE(status[u"recording"].toBool());
    EXPECT_TRUE(status[u"record"].isNull());
    // Moments in ISO 8601 with the zone's offset; the window's text beside them for the page.
    EXPECT_EQ(status[u"nextStart"].toString(), IsoMoment(QStringLiteral("2026-12-13T09:30:05")));
    EXPECT_EQ(status[u"nextStartText"].toString(), Core->Recorder().NextStartText());
    // Before the start, the recording gauge is 0 and the status has no record object.
    EXPECT_EQ(Metrics().value(QStringLiteral("auravox_recording")), 0);

    // Eight seconds pass the start at 09:30:05, so a record is running when the status is read.
    Record(8);
    ASSERT_TRUE(Core->IsRecording());
    status = JsonOf(Get(Port, "/api/status"));
    EXPECT_TRUE(status[u"recording"].toBool());
    EXPECT_TRUE(status[u"due"].toBool());
    const QJsonObject record = status[u"record"].toObject();
    EXPECT_EQ(record[u"start"].toString(), IsoMoment(QStringLiteral("2026-12-13T09:30:05")));
    // Continuous mode cuts at the next full hour; the stop list ends the record earlier.
    EXPECT_EQ(record[u"plannedEnd"].toString(), IsoMoment(QStringLiteral("2026-12-13T10:00:00")));
    // The file name follows the start moment 09:30:05.
    EXPECT_EQ(record[u"file"].toString(), QStringLiteral("20261213-093005.wav"));
    EXPECT_EQ(status[u"nextStop"].toString(), IsoMoment(QStringLiteral("2026-12-13T09:30:15")));
    EXPECT_EQ(status[u"nextStopText"].toString(), Core->Recorder().NextStopText());
    // A sine at half scale: about -6 dB on the meter, far above the floor of -91.
    const QJsonArray levels = status[u"levels"].toArray();
    ASSERT_EQ(levels.size(), 2);
    EXPECT_GT(levels[0].toDouble(), -20);
    EXPECT_LT(levels[0].toDouble(), 0.1);
    EXPECT_GT(status[u"recordDrive"].toObject()[u"freeBytes"].toDouble(), 0);
    EXPECT_GT(status[u"storageDrive"].toObject()[u"freeSeconds"].toDouble(), 0);
    bool blockStart = false;
    for (const QJsonValue& event : status[u"events"].toArray())
        blockStart = blockStart || event[u"kind"].toString() == u"BlockStart";
    EXPECT_TRUE(blockStart) << "the status lists the run's events";
    QMap<QString, double> metrics = Metrics();
    EXPECT_EQ(metrics.value(QStringLiteral("auravox_recording")), 1);
    EXPECT_EQ(metrics.value(QStringLiteral("auravox_recording_due")), 1);
    EXPECT_EQ(metrics.value(QStringLiteral("auravox_records_stored_total")), 0);

    // Ten more seconds pass the stop at 09:30:15, which ends and stores the record.
    Record(10);
    ASSERT_FALSE(Core->IsRecording());
    ASSERT_TRUE(WaitFor([this] { return Core->Journal().Count() == 1; }));
    Spin(100);
    metrics = Metrics();
    EXPECT_EQ(metrics.value(QStringLiteral("auravox_recording")), 0);
    EXPECT_EQ(metrics.value(QStringLiteral("auravox_records_stored_total")), 1);
    // The stored length is 09:30:15 minus 09:30:05, which is 10 s.
    EXPECT_EQ(metrics.value(QStringLiteral("auravox_recorded_seconds_total")), 10);
    // The last-stored timestamp is the stop moment in Unix seconds, worked out here with the same
    // local-time conversion.
    EXPECT_EQ(metrics.value(QStringLiteral("auravox_last_record_stored_timestamp_seconds")),
              ToQDateTime(EncodeDateTime(2026, 12, 13, 9, 30, 15)).toSecsSinceEpoch());
}

// --- Metrics ---

TEST_F(TWebTest, MetricsHaveExactlyTheAgreedNamesAndParse) {
    // No record has been made, so every metric is at its starting value.
    Start();
    const QMap<QString, double> metrics = Metrics();
    const QStringList expected{
        QStringLiteral("auravox_recording"),
        QStringLiteral("auravox_recording_due"),
        QStringLiteral("auravox_recorded_seconds_total"),
        QStringLiteral("auravox_records_stored_total"),
        QStringLiteral("auravox_encoder_failures_total"),
        QStringLiteral("auravox_capture_losses_total"),
        QStringLiteral("auravox_capture_overruns_total"),
        QStringLiteral("auravox_signal_lost"),
        QStringLiteral("auravox_signal_losses_total"),
        QStringLiteral("auravox_free_bytes{drive=\"record\"}"),
        QStringLiteral("auravox_free_bytes{drive=\"storage\"}"),
        QStringLiteral("auravox_free_recording_seconds{drive=\"record\"}"),
        QStringLiteral("auravox_free_recording_seconds{drive=\"storage\"}"),
        QStringLiteral("auravox_last_record_stored_timestamp_seconds"),
        QStringLiteral("auravox_block_length_seconds"),
    };
    // Comparing sets catches both a missing name and an extra one, labels included.
    EXPECT_EQ(QSet<QString>(metrics.keyBegin(), metrics.keyEnd()),
              QSet<QString>(expected.begin(), expected.end()));
    // LengthBox 6 is the hour; 44100 Hz 16 bit mono writes 88200 bytes a second.
    EXPECT_EQ(metrics.value(QStringLiteral("auravox_block_length_seconds")), 3600);
    const double free = metrics.value(QStringLiteral("auravox_free_bytes{drive=\"record\"}"));
    EXPECT_GT(free, 0);
    // Free seconds are free bytes divided by 88200: 882000000 bytes give 10000 s; a tolerance of 1
    // s covers rounding.
    EXPECT_NEAR(metrics.value(QStringLiteral("auravox_free_recording_seconds{drive=\"record\"}")),
                free / 88200.0, 1.0);
    // Zero until a record has been stored.
    EXPECT_EQ(metrics.value(QStringLiteral("auravox_last_record_stored_timestamp_seconds")), 0);
}

TEST_F(TWebTest, CountersFollowTheEventsWritten) {
    Start();
    // Each case writes an event built from the language texts the core uses itself, and names the
    // one counter that must rise by exactly 1.
    struct TCase {
        TEventKind Kind;
        QString Text;
        const char* Counter;
    };
    const TCase cases[] = {
        {TEventKind::Error,
         LangText(QStringLiteral("EncoderFailed")) + u' ' +
             LangFormat(QStringLiteral("EncoderExitCode"), {QStringLiteral("2")}),
         "auravox_encoder_failures_total"},
        {TEventKind::Error, LangText(QStringLiteral("EncoderNotFound")),
         "auravox_encoder_failures_total"},
        {TEventKind::Error,
         LangFormat(QStringLiteral("CaptureOverrun"), {QStringLiteral("120"), QStringLiteral("9")}),
         "auravox_capture_overruns_total"},
        {TEventKind::Error,
         LangFormat(QStringLiteral("CaptureLost"), {QStringLiteral("5"), QStringLiteral("x")}),
         "auravox_capture_losses_total"},
        {TEventKind::SignalOut, LangText(QStringLiteral("SignalLost")),
         "auravox_signal_losses_total"},
    };
    // Every _total counter is compared with its value before each case, so a case that also moves
    // another counter fails.
    QMap<QString, double> before = Metrics();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Counter);
        Core->WriteEvent(c.Kind, c.Text, false);
        Spin(30);
        const QMap<QString, double> after = Metrics();
        for (auto it = after.cbegin(); it != after.cend(); ++it) {
            if (!it.key().endsWith(QStringLiteral("_total")))
                continue;
            // A counter missing from before reads as 0 through value(), so a counter that first
            // appears after the event must be 0 or 1.
            EXPECT_EQ(it.value(), before.value(it.key()) + (it.key() == c.Counter ? 1 : 0))
                << it.key().toStdString();
        }
        // The values after this case become the baseline for the next one, so the increases do not
        // add up across cases.
        before = after;
    }
    // An unrelated error counts nowhere.
    Core->WriteEvent(TEventKind::Error, QStringLiteral("something else"), false);
    Spin(30);
    const QMap<QString, double> after = Metrics();
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        if (it.key().endsWith(QStringLiteral("_total"))) {
            EXPECT_EQ(it.value(), before.value(it.key())) << it.key().toStdString();
        }
    }
}

// --- Archive ---

TEST_F(TWebTest, ADayListsItsRecordsAndEventsWithNeighbourDays) {
    // Three records on one day; the last two share the start 10:00:00 and differ only by the -1 in
    // the file name.
    Start();
    AddRecord(9, 0, 0, 1800, QStringLiteral("Утренний эфир"), Pattern(100));
    AddRecord(10, 0, 0, 60, QStringLiteral("News"), Pattern(50));
    AddRecord(10, 0, 0, 30, QStringLiteral("Second in the same second"), Pattern(40),
              QStringLiteral("-1.wav"));
    // The previous and next days are the days on either side of the asked date, even when those
    // days have no records.
    const QJsonObject day = JsonOf(Get(Port, "/api/day/2026-12-13"));
    EXPECT_EQ(day[u"previous"].toString(), QStringLiteral("2026-12-12"));
    EXPECT_EQ(day[u"next"].toString(), QStringLiteral("2026-12-14"));
    const QJsonArray records = day[u"records"].toArray();
    ASSERT_EQ(records.size(), 3);
    EXPECT_EQ(records[0][u"start"].toString(), QStringLiteral("09:00:00"));
    EXPECT_EQ(records[0][u"stop"].toString(), QStringLiteral("09:30:00"));
    EXPECT_EQ(records[0][u"length"].toString(), QStringLiteral("00:30:00"));
    EXPECT_EQ(records[0][u"name"].toString(), QStringLiteral("Утренний эфир"));
    EXPECT_EQ(records[0][u"format"].toString(),
              QStringLiteral("PCM 44100 Hz 16 bit Mono / Wave PCM"));
    EXPECT_EQ(records[0][u"url"].toString(), QStringLiteral("/record/2026-12-13/090000"));
    EXPECT_EQ(records[1][u"url"].toString(), QStringLiteral("/record/2026-12-13/100000"));
    // The -1 suffix of the file name carries into the URL, so the two records that start in the
    // same second each get their own address.
    EXPECT_EQ(records[2][u"url"].toString(), QStringLiteral("/record/2026-12-13/100000-1"));
    EXPECT_EQ(Get(Port, "/record/2026-12-13/100000-1").Body, Pattern(40));
    EXPECT_EQ(Get(Port, "/record/2026-12-13/100000").Body, Pattern(50));
    // No record starts at 10:00:01, and the 09:00:00 record belongs to the 13th, not the 14th, so
    // both give 404.
    EXPECT_EQ(Get(Port, "/record/2026-12-13/100001").Status, 404);
    EXPECT_EQ(Get(Port, "/record/2026-12-14/090000").Status, 404);
    // A day with no records still answers 200, with an empty list.
    EXPECT_TRUE(JsonOf(Get(Port, "/api/day/2026-12-12"))[u"records"].toArray().isEmpty());

    const TWebResponse page = Get(Port, "/day/2026-12-13");
    ASSERT_EQ(page.Status, 200);
    const QString html = QString::fromUtf8(page.Body);
    EXPECT_TRUE(html.contains(QStringLiteral("Утренний эфир")));
    EXPECT_TRUE(html.contains(QStringLiteral("src=\"/record/2026-12-13/090000\"")));
    EXPECT_TRUE(html.contains(QStringLiteral("href=\"/record/2026-12-13/090000?download=1\"")));
    EXPECT_TRUE(html.contains(QStringLiteral("href=\"/day/2026-12-12\"")));
    EXPECT_TRUE(html.contains(QStringLiteral("href=\"/day/2026-12-14\"")));
    EXPECT_TRUE(html.contains(QStringLiteral("type=\"date\"")));
    EXPECT_TRUE(page.Header("content-security-policy").contains("script-src 'self'"));

    const QJsonObject events = JsonOf(Get(Port, "/api/events/2026-12-13"));
    ASSERT_FALSE(events[u"events"].toArray().isEmpty());
    EXPECT_EQ(events[u"events"].toArray()[0][u"kind"].toString(), QStringLiteral("ProgStart"));
    EXPECT_TRUE(html.contains(QStringLiteral("<li class=\"kind-ProgStart\">")));
    EXPECT_TRUE(html.contains(LangText(QStringLiteral("ProgramStart")).toHtmlEscaped()));
    // The kinds' colours of the event lists, from the style sheet.
    const QByteArray style = Get(Port, "/style.css").Body;
    // Each kind's rule in the style sheet gives its colour as six hex digits padded with zeros, so
    // 0xff would appear as #0000ff.
    for (const TEventKind kind : {TEventKind::ProgStart, TEventKind::Error, TEventKind::SignalOut})
        EXPECT_TRUE(
            style.contains(".kind-" + EventKindName(kind).toLatin1() + " { background: #" +
                           QByteArray::number(EventKindColor(kind), 16).rightJustified(6, '0')))
            << EventKindName(kind).toStdString();

    // The date picker sends its date as a query string, and the server redirects that to the path
    // form of the day.
    const TWebResponse picked = Get(Port, "/day?date=2026-11-02");
    EXPECT_EQ(picked.Status, 302);
    EXPECT_EQ(picked.Header("location"), "/day/2026-11-02");
    // A date that does not exist, such as 30 February, is refused like an unknown route.
    EXPECT_EQ(Get(Port, "/day/2026-02-30").Status, 404);
}

// --- Records and byte ranges ---

TEST_F(TWebTest, RangeRequestsServeTheAskedBytes) {
    // A 1000-byte record, so every case below can be worked out by hand against its bytes.
    Start();
    const QByteArray data = Pattern(1000);
    AddRecord(9, 30, 0, 60, QStringLiteral("Range"), data);
    struct TCase {
        const char* Range;
        int Status;
        qint64 First;
        qint64 Last;
        const char* ContentRange;
    };
    // First and Last are inclusive byte positions; -100 asks for the last 100 bytes, 900-999; an
    // end past the file is cut to 999; a start at or past 1000, or a zero-length suffix, gives 416
    // with the total size and no body.
    const TCase cases[] = {
        {"", 200, 0, 999, ""},
        {"bytes=0-99", 206, 0, 99, "bytes 0-99/1000"},
        {"bytes=0-0", 206, 0, 0, "bytes 0-0/1000"},
        {"bytes=500-599", 206, 500, 599, "bytes 500-599/1000"},
        {"bytes=900-", 206, 900, 999, "bytes 900-999/1000"},
        {"bytes=990-5000", 206, 990, 999, "bytes 990-999/1000"},
        {"bytes=-100", 206, 900, 999, "bytes 900-999/1000"},
        {"bytes=-5000", 206, 0, 999, "bytes 0-999/1000"},
        {"bytes=1000-", 416, 0, -1, "bytes */1000"},
        {"bytes=5000-6000", 416, 0, -1, "bytes */1000"},
        {"bytes=-0", 416, 0, -1, "bytes */1000"},
        // Several ranges, another unit or nonsense: the whole file, as HTTP allows.
        {"bytes=0-1,5-6", 200, 0, 999, ""},
        {"items=0-5", 200, 0, 999, ""},
        {"bytes=9-1", 200, 0, 999, ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Range);
        // An empty Range in a case means no header is sent at all.
        const QByteArray header =
            *c.Range ? QByteArray("Range: ") + c.Range + "\r\n" : QByteArray();
        const TWebResponse response = Get(Port, "/record/2026-12-13/093000", header);
        // A wrong status would make the checks on the body and headers meaningless, so it ends the
        // case.
        ASSERT_EQ(response.Status, c.Status);
        EXPECT_EQ(response.Header("content-range"), QByteArray(c.ContentRange));
        if (c.Status == 416) {
            EXPECT_TRUE(response.Body.isEmpty());
            continue;
        }
        EXPECT_EQ(response.Body, data.mid(c.First, c.Last - c.First + 1));
        EXPECT_EQ(response.Header("content-length").toLongLong(), c.Last - c.First + 1);
        EXPECT_EQ(response.Header("accept-ranges"), "bytes");
        EXPECT_EQ(response.Header("content-type"), "audio/wav");
    }

    // HEAD gives the full Content-Length of 1000 but sends no body bytes.
    const TWebResponse head = SendRequest(Port, "HEAD", "/record/2026-12-13/093000");
    EXPECT_EQ(head.Status, 200);
    EXPECT_EQ(head.Header("content-length"), "1000");
    EXPECT_TRUE(head.Body.isEmpty());
    // download=1 turns the answer into an attachment named after the start moment, 09:30:00 as
    // 09-30-00.
    const TWebResponse download = Get(Port, "/record/2026-12-13/093000?download=1");
    EXPECT_EQ(download.Header("content-disposition"),
              "attachment; filename=\"2026-12-13_09-30-00.wav\"");
    EXPECT_EQ(download.Body, data);
}

TEST_F(TWebTest, ALargeRecordArrivesWholeInChunks) {
    Start();
    // Many chunks: a byte lost, doubled or reordered between them shows.
    const QByteArray data = Pattern(3 * 1024 * 1024 + 17);
    // An .mp3 name is served as audio/mpeg, where a .wav name gives audio/wav.
    AddRecord(11, 0, 0, 60, QStringLiteral("Long"), data, QStringLiteral(".mp3"));
    const TWebResponse whole = Get(Port, "/record/2026-12-13/110000");
    EXPECT_EQ(whole.Header("content-type"), "audio/mpeg");
    EXPECT_TRUE(whole.Body == data) << whole.Body.size();
    // The range is inclusive, so 1000000 to 2500000 is 1500001 bytes, as the mid call below
    // expects.
    const TWebResponse middle =
        Get(Port, "/record/2026-12-13/110000", "Range: bytes=1000000-2500000\r\n");
    EXPECT_EQ(middle.Status, 206);
    // Comparing with == and printing only the size keeps a failure message short for a body of
    // several megabytes.
    EXPECT_TRUE(middle.Body == data.mid(1000000, 1500001)) << middle.Body.size();
}

// --- Safety ---

TEST_F(TWebTest, PathsOutsideTheRoutesAreRefused) {
    // A 10-byte record exists, so a target that reaches it by another path would show up as
    // Pattern(10) in the body.
    Start();
    AddRecord(9, 30, 0, 60, QStringLiteral("x"), Pattern(10));
    const QByteArray longPath = "/day/" + QByteArray(600, 'a');
    // Targets that try to escape the routes: plain or encoded dot segments, encoded slashes and
    // backslashes, NUL bytes, doubled slashes, dot segments on real routes, a 600-character path,
    // and the record's own path on disk.
    const QByteArray targets[] = {
        "/../../../../etc/passwd",
        "/day/../../etc/passwd",
        "/%2e%2e/%2e%2e/etc/passwd",
        "/%2E%2E/etc/passwd",
        "/day/..%2f..%2fetc%2fpasswd",
        "/record/2026-12-13/093000/../../../../etc/passwd",
        "/record/2026-12-13/..%2F..%2F..%2Fetc%2Fpasswd",
        "/record/..%5c..%5cetc",
        "//etc/passwd",
        "/etc/passwd",
        "/day/2026-12-13%00.html",
        "/record/2026-12-13/093000%00",
        "/api/status/.",
        "/./api/status",
        longPath,
        "/record/" + QFile::encodeName(Files.Path()) + "archive/20261213-093000.wav",
    };
    for (const QByteArray& target : targets) {
        SCOPED_TRACE(target.left(80).toStdString());
        const TWebResponse response = Get(Port, target);
        EXPECT_TRUE(response.Status == 400 || response.Status == 404) << response.Status;
        // Neither the content of the system's passwd file nor the record's bytes may come back,
        // whatever the status.
        EXPECT_FALSE(response.Body.contains("root:"));
        EXPECT_NE(response.Body, Pattern(10));
    }
    // A working route still answers, so the refusals above do not come from a broken server.
    EXPECT_EQ(Get(Port, "/record/2026-12-13/093000").Status, 200) << "the record itself is served";
}

TEST_F(TWebTest, OnlyGetAndHeadAreAnswered) {
    Start();
    // Each method sends a small body with its length, so the refusal does not depend on a missing
    // body.
    for (const QByteArray method : {"POST", "PUT", "DELETE", "PATCH", "OPTIONS"}) {
        SCOPED_TRACE(method.toStdString());
        const TWebResponse response =
            SendRequest(Port, method, "/api/status", "Content-Length: 2\r\n\r\n{}");
        EXPECT_EQ(response.Status, 405);
        // Allow lists exactly the two methods that are answered.
        EXPECT_EQ(response.Header("allow"), "GET, HEAD");
    }
    // HEAD is answered with 200 just as GET is.
    EXPECT_EQ(SendRequest(Port, "HEAD", "/api/status").Status, 200);
}

TEST_F(TWebTest, APasswordIsAskedOfEveryRequest) {
    Start();
    AddRecord(9, 30, 0, 60, QStringLiteral("x"), Pattern(10));
    // A password with a space and Cyrillic letters checks that the non-ASCII characters are turned
    // into bytes the same way on both sides.
    SetPassword(QStringLiteral("operator"), QStringLiteral("s3cret пароль"));
    const QByteArray right = avtest::BasicAuth("operator", "s3cret пароль");
    struct TCase {
        const char* What;
        QByteArray Headers;
        int Status;
    };
    const TCase cases[] = {
        {"missing", {}, 401},
        {"wrong password", "Authorization: " + avtest::BasicAuth("operator", "s3cret") + "\r\n",
         401},
        {"wrong user", "Authorization: " + avtest::BasicAuth("admin", "s3cret пароль") + "\r\n",
         401},
        {"not basic", "Authorization: Bearer abc\r\n", 401},
        {"garbage", "Authorization: Basic !!!\r\n", 401},
        {"right", "Authorization: " + right + "\r\n", 200},
        {"right again (remembered)", "Authorization: " + right + "\r\n", 200},
    };
    // Every kind of route, including the root and the record files, must ask for the password.
    for (const QByteArray target :
         {"/", "/api/status", "/metrics", "/day/2026-12-13", "/record/2026-12-13/093000"}) {
        for (const TCase& c : cases) {
            SCOPED_TRACE(target.toStdString() + " " + c.What);
            // Time enough for the ration of key derivations to fill up again.
            Clock->AdvanceMs(2000);
            const TWebResponse response = Get(Port, target, c.Headers);
            EXPECT_EQ(response.Status, c.Status);
            // A refused request has an empty body and a Basic challenge, so the browser asks for
            // the login.
            if (c.Status == 401) {
                EXPECT_TRUE(response.Header("www-authenticate").startsWith("Basic realm="));
                EXPECT_TRUE(response.Body.isEmpty());
            }
        }
    }
    // A refused request learns nothing of the method either.
    EXPECT_EQ(SendRequest(Port, "POST", "/api/status").Status, 401);
}

// Each wrong password costs a key derivation on the main thread, so the derivations allowed are
// limited and are only refilled as the fixture's clock moves.
TEST_F(TWebTest, GuessingIsRationedSoItCannotHoldTheMainThread) {
    Start();
    SetPassword(QStringLiteral("operator"), QStringLiteral("right"));
    const QByteArray right = "Authorization: " + avtest::BasicAuth("operator", "right") + "\r\n";
    // Ten wrong guesses in a row, with no time passing between them.
    for (int guess = 0; guess < 10; ++guess)
        EXPECT_EQ(Get(Port, "/api/status",
                      "Authorization: " + avtest::BasicAuth("operator", QByteArray::number(guess)) +
                          "\r\n")
                      .Status,
                  401);
    // The eleventh request is refused before its password is even checked, so it fails too.
    EXPECT_EQ(Get(Port, "/api/status", right).Status, 401)
        << "the ration is spent: even the right password waits";
    // One second on the fixture's clock allows at least one more derivation.
    Clock->AdvanceMs(1000);
    EXPECT_EQ(Get(Port, "/api/status", right).Status, 200);
    // Once passed, the same header costs no derivation.
    for (int guess = 0; guess < 10; ++guess)
        Get(Port, "/api/status",
            "Authorization: " + avtest::BasicAuth("operator", QByteArray::number(guess)) + "\r\n");
    // After a pass the header is recognised as known, so wrong guesses sent in between neither use
    // up nor block the right one.
    EXPECT_EQ(Get(Port, "/api/status", right).Status, 200);
}

// An address open to every network is not opened without a password, and the refusal must not stop
// the recorder.
TEST_F(TWebTest, APublicAddressWithoutAPasswordIsNotOpenedAndRecordingGoesOn) {
    WriteIni(QStringLiteral("AuravoxSet.ini"), Settings("0.0.0.0"));
    WriteIni(QStringLiteral("StartTimes.ini"), "09:30:02\r\n");
    WriteIni(QStringLiteral("StopTimes.ini"), "09:40:00\r\n");
    Launch();
    // One error names the address, and the record still starts at 09:30:02.
    EXPECT_FALSE(Core->WebAccess().Listening());
    QStringList errors = ErrorTexts();
    ASSERT_EQ(errors.size(), 1) << errors.join(u'\n').toStdString();
    EXPECT_EQ(errors[0], LangFormat(QStringLiteral("WebNoPassword"), {QStringLiteral("0.0.0.0")}));
    Record(4);
    EXPECT_TRUE(Core->IsRecording()) << "the recorder goes on without its web access";

    // A user without a password is not enough; with both it opens.
    Core->Options().SetEdit_WebUser_Text(QStringLiteral("operator"));
    // With a user but no password the listener stays closed and a second error is written.
    Core->WebAccess().Restart();
    EXPECT_FALSE(Core->WebAccess().Listening());
    EXPECT_EQ(ErrorTexts().size(), 2);
    // With both a user and a password the listener opens, and a request without credentials gets
    // 401.
    SetPassword(QStringLiteral("operator"), QStringLiteral("pw"));
    EXPECT_EQ(Get(Port, "/api/status").Status, 401);
    EXPECT_EQ(
        Get(Port, "/api/status", "Authorization: " + avtest::BasicAuth("operator", "pw") + "\r\n")
            .Status,
        200);
}

TEST_F(TWebTest, APortInUseWritesOneErrorAndTheRecorderGoesOn) {
    // Holds a local port open so that the web listener's attempt to open the same port fails.
    QTcpServer taken;
    ASSERT_TRUE(taken.listen(QHostAddress::LocalHost, 0));
    WriteIni(QStringLiteral("AuravoxSet.ini"), Settings("127.0.0.1", taken.serverPort()));
    WriteIni(QStringLiteral("StartTimes.ini"), "09:30:02\r\n");
    WriteIni(QStringLiteral("StopTimes.ini"), "09:40:00\r\n");
    Launch();
    EXPECT_FALSE(Core->WebAccess().Listening());
    const QStringList errors = ErrorTexts();
    ASSERT_EQ(errors.size(), 1) << errors.join(u'\n').toStdString();
    // Only the part of the language text before its %s is compared, because the rest depends on
    // the port and the system's message.
    EXPECT_TRUE(errors[0].startsWith(
        LangText(QStringLiteral("WebListenFailed")).section(QStringLiteral("%s"), 0, 0)));
    EXPECT_TRUE(errors[0].contains(QString::number(taken.serverPort())));
    Record(4);
    EXPECT_TRUE(Core->IsRecording());
}

TEST_F(TWebTest, HtmlInABlockNameShowsAsText) {
    Start();
    // Tags, an event handler attribute, an ampersand and quotes, so every character that needs
    // escaping in HTML is present.
    const QString name =
        QStringLiteral("<script>alert(1)</script><img src=x onerror=alert(2)> & \"q\"");
    AddRecord(9, 30, 0, 60, name, Pattern(10));
    Core->WriteEvent(TEventKind::Info, name, false);
    Spin(50);
    const QString html = QString::fromUtf8(Get(Port, "/day/2026-12-13").Body);
    EXPECT_FALSE(html.contains(QStringLiteral("<script>alert")));
    EXPECT_FALSE(html.contains(QStringLiteral("<img src=x")));
    EXPECT_TRUE(html.contains(name.toHtmlEscaped())) << "shown, as text, in the table and events";
    // The escaped name appears exactly twice: once in the records table and once in the list of
    // events.
    EXPECT_EQ(html.count(name.toHtmlEscaped()), 2);
    // The data APIs carry it as a JSON string; the pages' scripts set text only.
    EXPECT_EQ(JsonOf(Get(Port, "/api/day/2026-12-13"))[u"records"][0][u"name"].toString(), name);
    bool listed = false;
    for (const QJsonValue& event : JsonOf(Get(Port, "/api/status"))[u"events"].toArray())
        listed = listed || event[u"text"].toString() == name;
    EXPECT_TRUE(listed);
    // The pages' scripts must set text only, so none of the calls that parse HTML appear in them.
    const QByteArray script = Get(Port, "/status.js").Body + Get(Port, "/day.js").Body;
    EXPECT_FALSE(script.contains("innerHTML"));
    EXPECT_FALSE(script.contains("insertAdjacentHTML"));
    EXPECT_FALSE(script.contains("document.write"));
}

TEST_F(TWebTest, MoreThanSixteenAnswersAtOnceAreTurnedAway) {
    Start();
    // Far more than the socket buffers of a listener that reads nothing.
    AddRecord(9, 30, 0, 60, QStringLiteral("Big"), Pattern(48 * 1024 * 1024));
    // Each of the MaxActive sockets asks for a 48 MiB record and never reads, so each answer stays
    // active while its data waits in the buffers.
    std::vector<std::unique_ptr<QTcpSocket>> stalled;
    for (int i = 0; i < TWebServer::MaxActive; ++i) {
        auto socket = std::make_unique<QTcpSocket>();
        // A small read buffer keeps the client from taking in much of the answer, so the server's
        // writes back up.
        socket->setReadBufferSize(4096);
        socket->connectToHost(QStringLiteral("127.0.0.1"), Port);
        ASSERT_TRUE(WaitFor([&] { return socket->state() == QAbstractSocket::ConnectedState; }));
        socket->write("GET /record/2026-12-13/093000 HTTP/1.1\r\nHost: x\r\n\r\n");
        stalled.push_back(std::move(socket));
    }
    // Gives the server time to accept every socket and start its answers.
    Spin(500);
    const TWebResponse busy = Get(Port, "/api/status");
    // Beyond the limit the server answers 503 with Retry-After: 1 rather than queueing the
    // request.
    EXPECT_EQ(busy.Status, 503);
    EXPECT_EQ(busy.Header("retry-after"), "1");
    // Destroying the sockets closes them, which frees their places for the requests polled below
    // for up to 10 s.
    stalled.clear();
    EXPECT_TRUE(WaitFor([this] { return Get(Port, "/api/status").Status == 200; }, 10000))
        << "closed listeners free their places";
}

// --- HTTPS ---

TEST_F(TWebTest, ACertificateAndKeyMakeItHttps) {
    const QString cert = Files.Path() + QStringLiteral("web.pem");
    const QString key = Files.Path() + QStringLiteral("web.key");
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                   QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"),
                   key, QStringLiteral("-out"), cert, QStringLiteral("-days"), QStringLiteral("2"),
                   QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1")});
    ASSERT_TRUE(openssl.waitForFinished(60000) && openssl.exitCode() == 0)
        << "openssl is needed to make the test certificate: "
        << openssl.readAllStandardError().toStdString();
    Start();
    Core->Options().SetEdit_WebCertFile_Text(cert);
    Core->Options().SetEdit_WebKeyFile_Text(key);
    Core->WebAccess().Restart();
    ASSERT_TRUE(Core->WebAccess().Listening()) << ErrorTexts().join(u'\n').toStdString();
    Port = Core->WebAccess().Port();
    // The last two arguments give a 20 s timeout and speak TLS on the connection.
    const TWebResponse secure = SendRequest(Port, "GET", "/api/status", {}, 20000, true);
    EXPECT_EQ(secure.Status, 200);
    EXPECT_TRUE(QJsonDocument::fromJson(secure.Body).object().contains(u"recording"));
    // Status 0 means no HTTP answer could be read at all from the TLS port.
    EXPECT_EQ(Get(Port, "/api/status").Status, 0) << "no plain HTTP on the HTTPS port";
    // The Info event that announces the listener gives its https address with the real port.
    bool told = false;
    for (const TEventLine& line : DayEvents())
        told = told ||
               (line.Kind == TEventKind::Info &&
                line.Text.contains(QStringLiteral("https://127.0.0.1:") + QString::number(Port)));
    EXPECT_TRUE(told);

    // A key that cannot be read: no server, one error, no fall-back to plain HTTP.
    const int errorsBefore = static_cast<int>(ErrorTexts().size());
    // A key path that does not exist makes the restart fail, with one error that names the path.
    Core->Options().SetEdit_WebKeyFile_Text(Files.Path() + QStringLiteral("missing.key"));
    Core->WebAccess().Restart();
    EXPECT_FALSE(Core->WebAccess().Listening());
    const QStringList errors = ErrorTexts();
    // Exactly one more error than before, and the listener stays closed instead of falling back to
    // plain HTTP.
    ASSERT_EQ(errors.size(), errorsBefore + 1);
    EXPECT_EQ(errors.last(), LangFormat(QStringLiteral("WebTlsFailed"),
                                        {Files.Path() + QStringLiteral("missing.key")}));
}

// --- Options ---

TEST_F(TWebTest, OffByDefault) {
    // An ini without any web option leaves web access closed and writes no error.
    WriteIni(QStringLiteral("AuravoxSet.ini"), "[Auravox]\r\nMP3Check_Checked=False\r\n");
    Launch();
    EXPECT_FALSE(Core->WebAccess().Listening());
    EXPECT_TRUE(ErrorTexts().isEmpty());
    // The default options: off, the loopback address, port 8080, and no user, certificate or key.
    TOptions defaults;
    EXPECT_FALSE(defaults.Check_WebAccess_Checked());
    EXPECT_EQ(defaults.Edit_WebAddress_Text(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(defaults.Edit_WebPort_Value(), 8080);
    EXPECT_TRUE(defaults.Edit_WebUser_Text().isEmpty());
    EXPECT_TRUE(defaults.Edit_WebCertFile_Text().isEmpty());
    EXPECT_TRUE(defaults.Edit_WebKeyFile_Text().isEmpty());
}

TEST_F(TWebTest, ChangedOptionsAndAReloadRestartTheListener) {
    Start();
    const quint16 first = Port;
    // Opens and closes a port only to learn a number that was free a moment ago.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 wanted = probe.serverPort();
    probe.close();
    // The window changes the option; the listener follows a moment later.
    Core->Options().SetEdit_WebPort_Value(wanted);
    // The port option changes the listener only after a delay, so the test polls for up to 10 s.
    ASSERT_TRUE(WaitFor([&] { return Core->WebAccess().Port() == wanted; }, 10000));
    EXPECT_EQ(Get(wanted, "/api/status").Status, 200);
    EXPECT_EQ(Get(first, "/api/status").Status, 0) << "the old port is closed";

    // A reload (SIGHUP) reads the file again and restarts at once.
    WriteIni(QStringLiteral("AuravoxSet.ini"), Settings("127.0.0.1", 0, false));
    // A reload reads the file and restarts the listener at once, so the closed state can be
    // checked right away.
    Core->ReloadSettings();
    EXPECT_FALSE(Core->WebAccess().Listening());
    WriteIni(QStringLiteral("AuravoxSet.ini"), Settings());
    Core->ReloadSettings();
    EXPECT_TRUE(Core->WebAccess().Listening());
}

TEST_F(TWebTest, ThePasswordIsStoredOnlyAsASaltedKey) {
    Start();
    Core->Options().SetEdit_WebUser_Text(QStringLiteral("operator"));
    const QString hash = MakeWebPasswordHash(QStringLiteral("topsecret"), TestIterations);
    Core->Options().SetWebPasswordHash(hash);
    Core->SaveSettings();
    // The ini holds the user and the salted key line exactly as made, and never the password
    // itself.
    const QByteArray ini = ReadIni(QStringLiteral("AuravoxSet.ini"));
    EXPECT_TRUE(ini.contains("WebPasswordHash=" + hash.toUtf8() + "\r\n"));
    EXPECT_FALSE(ini.contains("topsecret"));
    EXPECT_TRUE(ini.contains("Edit_WebUser_Text=operator\r\n"));

    // A new core reading the same file gets back the same key and user.
    MakeCore();
    Launch();
    EXPECT_EQ(Core->Options().WebPasswordHash(), hash);
    EXPECT_EQ(Core->Options().Edit_WebUser_Text(), QStringLiteral("operator"));
}

// --- The stored key ---

TEST(WebPassword, KeysAreSaltedSelfDescribingAndCheckedExactly) {
    // Two keys from one password must differ because each gets its own salt.
    const QString a = MakeWebPasswordHash(QStringLiteral("pässword"), TestIterations);
    const QString b = MakeWebPasswordHash(QStringLiteral("pässword"), TestIterations);
    EXPECT_NE(a, b) << "every key has its own salt";
    // The stored text has four fields split by $: the scheme, the iteration count, the salt and
    // the key.
    const QStringList parts = a.split(u'$');
    ASSERT_EQ(parts.size(), 4);
    EXPECT_EQ(parts[0], QStringLiteral("pbkdf2-sha256"));
    EXPECT_EQ(parts[1], QString::number(TestIterations));
    // Keys made for real use take at least 100000 iterations, while these tests use 2000 to stay
    // quick.
    EXPECT_GE(WebPasswordIterations, 100000);
    const TWebPasswordHash parsed = ParseWebPasswordHash(a);
    ASSERT_TRUE(parsed.Valid);
    // The derived key is 32 bytes long.
    EXPECT_EQ(parsed.Key.size(), 32);
    // A wrong password, one character short, one character longer, or empty, must not match.
    EXPECT_TRUE(WebPasswordMatches(parsed, QStringLiteral("pässword").toUtf8()));
    for (const char* wrong : {"password", "pässwor", "pässword ", ""})
        EXPECT_FALSE(WebPasswordMatches(parsed, QByteArray(wrong))) << wrong;
    // Each damaged text is refused: an empty text, an iteration count of 10, another scheme, a
    // count that is not a number, an empty salt and key, and a key that is not accepted.
    for (const char* damaged : {"", "pbkdf2-sha256$10$c2FsdA==$AAAA", "md5$2000$c2FsdA==$AAAA",
                                "pbkdf2-sha256$x$c2FsdA==$AAAA", "pbkdf2-sha256$2000$$",
                                "pbkdf2-sha256$2000$c2FsdA==$c2hvcnQ="})
        EXPECT_FALSE(ParseWebPasswordHash(QString::fromLatin1(damaged)).Valid) << damaged;
}

} // namespace
