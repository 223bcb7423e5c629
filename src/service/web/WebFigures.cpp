/*
 * Derives what the web pages and metrics show from the core's options and storage: each drive's
 * free bytes and write rate, the chosen block length, and date and time texts in fixed forms that
 * do not depend on the locale.
 */
#include "service/web/WebFigures.h"

#include "journal/DescriptionDates.h"

#include "encoders/EncoderSelection.h"
#include "schedule/BlockLength.h"
#include "service/AuravoxCore.h"
#include "storage/SpaceFigures.h"

#include <QRegularExpression>

namespace av {

namespace {

// The uncompressed byte rate from the three input option indices.
qint64 PcmRate(TAuravoxCore& core) {
    const TOptions& options = core.Options();
    return PcmBytesPerSec(options.InFreqBox_ItemIndex(), options.InBitBox_ItemIndex(),
                          options.InMonoBox_ItemIndex());
}

} // namespace

TDriveFigures RecordDriveFigures(TAuravoxCore& core) {
    return {core.StorageSpace().RecordFreeSpace(), PcmRate(core)};
}

TDriveFigures StorageDriveFigures(TAuravoxCore& core) {
    qint64 rate = PcmRate(core);
    if (core.Options().MP3Check_Checked()) {
        // A format that does not tell its bitrate leaves the PCM rate: the longest a WAV
        // stored instead would take.
        const qint64 encoded = EncodedBytesPerSec(
            SelectedFormat(core.EncoderList(), core.Options().EncoderBox_ItemIndexSave(),
                           core.Options().FormatBox_ItemIndexSave()));
        // Only a rate above 1 replaces the PCM rate.
        if (encoded > 1)
            rate = encoded;
    }
    return {core.StorageSpace().SaveFreeSpace(), rate};
}

int ChosenBlockSeconds(TAuravoxCore& core) {
    // The index may name no length, and BlockLengthSeconds throws then; the page shows 0 instead
    // of failing.
    try {
        return BlockLengthSeconds(core.Options().LengthBox_ItemIndex());
    } catch (const std::exception&) {
        return 0;
    }
}

QString WebMomentText(TDateTime moment) {
    // Both 0 and NoDateTime give an empty text.
    if (moment == 0 || moment == NoDateTime)
        return {};
    // ISO 8601 with the zone's offset, to the second the record names and logs show.
    QString text = ExactMomentText(StartSecond(moment));
    // In the exact form "yyyy-mm-dd hh:nn:ss.zzzzzz+hh:mm", removing seven characters at index 19
    // leaves the offset right after the seconds.
    text.remove(19, 7); // ".zzzzzz"
    text[10] = u'T';
    return text;
}

QString WebExactMomentText(TDateTime moment) {
    QString text = ExactMomentText(moment);
    text[10] = u'T';
    return text;
}

QString WebDateText(TDateTime day) {
    return ToQDate(day).toString(QStringLiteral("yyyy-MM-dd"));
}

std::optional<TDateTime> WebDateOf(const QString& text) {
    // The pattern demands exactly 4-2-2 digits, so a one-digit month is refused. fromString then
    // refuses impossible dates such as month 13.
    static const QRegularExpression shape(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    if (!shape.match(text).hasMatch())
        return std::nullopt;
    const QDate date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid())
        return std::nullopt;
    return ToDateTime(date);
}

// Two digits each for hours, minutes and seconds, with no separators.
QString WebTimeKey(TDateTime moment) {
    return ToQDateTime(moment).toString(QStringLiteral("HHmmss"));
}

} // namespace av
