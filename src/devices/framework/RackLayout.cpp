#include "devices/framework/RackLayout.h"

#include "core/Translations.h"
#include "devices/framework/CheckSum.h"
#include "mib/MibObject.h"

#include <QByteArray>
#include <algorithm>
#include <optional>
#include <tuple>
#include <utility>

namespace ovd {
namespace {

// Record byte positions and fixed contents.
constexpr int kFormatAt = 1;
constexpr int kCrcHighAt = 3;
constexpr int kCrcLowAt = 4;
constexpr int kSizeAt = 5;
constexpr int kFlagsAt = 6;
constexpr int kRackCountAt = 7;
constexpr int kWidthAt = 8;
constexpr int kMagazinesAt = 9;
constexpr int kMagazineBytes = kMaxRackCount / 2;

constexpr std::uint8_t kRecordFormat = 6;
constexpr std::uint8_t kRecordHeader[] = {kRackLayoutRecordSize, kRecordFormat, 3};

constexpr std::uint8_t kFlagAlwaysSet = 0x01;
constexpr std::uint8_t kFlagRightToLeft = 0x02;
constexpr std::uint8_t kFlagOptionB = 0x04;
constexpr std::uint8_t kFlagOptionC = 0x08;

// A stored size byte from 8 up reads as size code 2, and encoding size code 2 keeps it.
constexpr std::uint8_t kSizeCodeWithVariants = 2;
constexpr std::uint8_t kFirstVariantSizeByte = 8;

// Older text formats: each value is stored plus 32, and values are swapped in pairs.
constexpr int kTextOffset = 32;
constexpr int kLastTextFormat = 5;

std::optional<QByteArray> RawValue(const TMibObject& object)
{
    if (!object.GetSpec())
        return std::nullopt;
    return object.GetRawValue();
}

// CRC of the record with its two CRC bytes taken as 0, each byte raised to at least 1 so that
// the record never holds a zero byte.
std::pair<std::uint8_t, std::uint8_t> StoredCrc(TRackLayoutRecord record)
{
    record[kCrcHighAt] = 0;
    record[kCrcLowAt] = 0;
    TCheckSum16 crc;
    crc.Update(record.data(), kRackLayoutRecordSize);
    return {std::max<std::uint8_t>(1, crc.GetByte(0)), std::max<std::uint8_t>(1, crc.GetByte(1))};
}

bool IsValidRecord(const TRackLayoutRecord& record)
{
    if (std::find(record.begin(), record.end(), 0) != record.end() || record[0] != kRackLayoutRecordSize)
        return false;
    const auto [high, low] = StoredCrc(record);
    return record[kCrcHighAt] == high && record[kCrcLowAt] == low;
}

bool DecodeRecord(const TMibObject& layoutObject, TRackLayout& layout)
{
    TRackLayoutRecord record;
    if (!ReadRackLayoutRecord(layoutObject, record))
        return false;
    // The record table allows 1..18 racks; more would index past the magazine counts.
    if (record[kRackCountAt] > kMaxRackCount)
        return false;
    TRackLayout decoded;
    decoded.SizeCode = record[kSizeAt] >= kFirstVariantSizeByte ? kSizeCodeWithVariants
                                                                 : static_cast<std::uint8_t>(record[kSizeAt] - 1);
    decoded.RightToLeft = record[kFlagsAt] & kFlagRightToLeft;
    decoded.OptionB = record[kFlagsAt] & kFlagOptionB;
    decoded.OptionC = record[kFlagsAt] & kFlagOptionC;
    decoded.RackCount = record[kRackCountAt];
    decoded.MagazineWidth = record[kWidthAt];
    for (int i = 0; i < kMagazineBytes; ++i) {
        decoded.MagazinesPerRack[2 * i] = record[kMagazinesAt + i] >> 4;
        decoded.MagazinesPerRack[2 * i + 1] = record[kMagazinesAt + i] & 0x0F;
    }
    layout = decoded;
    return true;
}

// Value k (from 1) of a text layout, or none when the text is too short for it or the byte is
// not printable.
std::optional<int> TextValue(const QByteArray& text, int k)
{
    const int at = k % 2 == 1 ? k : k - 2;
    if (at >= text.size())
        return std::nullopt;
    const int value = static_cast<std::uint8_t>(text[at]) - kTextOffset;
    return value >= 0 ? std::optional<int>(value) : std::nullopt;
}

bool DecodeText(const QByteArray& text, TRackLayout& layout)
{
    const auto format = TextValue(text, 1);
    if (!format || *format < 1 || *format > kLastTextFormat)
        return false;
    // Format 1 holds three racks and no width; formats 2 to 5 eighteen racks after the width.
    const int lastRequired = *format == 1 ? 6 : 4 + kMaxRackCount;
    std::array<int, 4 + kMaxRackCount + 1> values{};
    for (int k = 1; k <= lastRequired; ++k) {
        const auto value = TextValue(text, k);
        if (!value)
            return false;
        values[k] = *value;
    }

    TRackLayout decoded;
    const int sizeCode = values[2] > kRackSizeCodeCount - 1 ? 0 : values[2];
    decoded.SizeCode = static_cast<std::uint8_t>(sizeCode);
    decoded.RackCount = std::clamp(values[3], 1, kMaxRackCount);
    if (*format == 1) {
        decoded.MagazineWidth = sizeCode == 1 ? 1 : 3;
        for (int r = 0; r < 3; ++r)
            decoded.MagazinesPerRack[r] = values[4 + r];
    } else {
        decoded.MagazineWidth = sizeCode == 1 ? 1 : (sizeCode == 0 && values[4] == 0 ? 3 : values[4]);
        for (int r = 0; r < kMaxRackCount; ++r)
            decoded.MagazinesPerRack[r] = values[5 + r];
    }
    for (int r = 0; r < kMaxRackCount; ++r) {
        int& magazines = decoded.MagazinesPerRack[r];
        const bool tooManyForMedium = sizeCode == 0 && magazines > 6;
        const bool emptyWithinCount = r < decoded.RackCount && magazines == 0;
        if ((sizeCode != 1 || magazines <= 15) && (tooManyForMedium || emptyWithinCount))
            magazines = 6;
    }
    if (*format >= 3)
        decoded.RightToLeft = TextValue(text, 23) == 1;
    layout = decoded;
    return true;
}

// A zero byte would make the record unreadable, by this program and by the controller. The header,
// the flags and the kept bytes are never zero; the CRC bytes are raised later.
void CheckNoZeroField(const TRackLayoutRecord& record, const TRackLayout& layout)
{
    if (record[kSizeAt] == 0)
        throw ERackLayoutError(TranslateFormat(QStringLiteral("Invalid rectifier size code: %d"), {layout.SizeCode}));
    if (record[kWidthAt] == 0)
        throw ERackLayoutError(TranslateFormat(QStringLiteral("Invalid magazine width: %d"), {layout.MagazineWidth}));
    for (int j = 0; j < kMagazineBytes; ++j) {
        if (record[kMagazinesAt + j] != 0)
            continue;
        // Racks beyond the count repeat the last one, so there it is the last rack that is empty.
        if (2 * j + 1 >= layout.RackCount)
            throw ERackLayoutError(
                TranslateFormat(QStringLiteral("The last rack (%d) cannot be without magazines"), {layout.RackCount}));
        throw ERackLayoutError(TranslateFormat(QStringLiteral("Racks %d and %d cannot both be without magazines"),
                                               {2 * j + 1, 2 * j + 2}));
    }
}

}  // namespace

const TRackLayoutRecord kDefaultRackLayoutRecord = {
    24,   6,    1,    1,    1,    3,    1,    1,    1,    0x88, 0x88, 0x88,
    0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
};

bool ReadRackLayoutRecord(const TMibObject& layoutObject, TRackLayoutRecord& record)
{
    record = kDefaultRackLayoutRecord;
    const auto value = RawValue(layoutObject);
    if (!value || value->size() < 2 || (*value)[kFormatAt] < 1 || (*value)[kFormatAt] > kRecordFormat)
        return false;
    std::copy_n(value->constData(), std::min<qsizetype>(value->size(), kRackLayoutRecordSize), record.begin());
    return IsValidRecord(record);
}

bool DecodeRackLayout(const TMibObject& layoutObject, TRackLayout& layout)
{
    const auto value = RawValue(layoutObject);
    if (!value || value->size() < 2)
        return false;
    // Text layouts carry their format as a printable character; a record its format as a number.
    if ((*value)[kFormatAt] == kRecordFormat)
        return DecodeRecord(layoutObject, layout);
    return DecodeText(*value, layout);
}

void EncodeRackLayout(TMibObject& layoutObject, const TRackLayout& layout)
{
    if (layout.RackCount < 1 || layout.RackCount > kMaxRackCount)
        throw ERackLayoutError(TranslateFormat(QStringLiteral("Invalid number of racks: %d"), {layout.RackCount}));

    TRackLayoutRecord record;
    if (!ReadRackLayoutRecord(layoutObject, record))
        record = kDefaultRackLayoutRecord;
    std::copy(std::begin(kRecordHeader), std::end(kRecordHeader), record.begin());
    record[kCrcHighAt] = 0;
    record[kCrcLowAt] = 0;

    if (layout.SizeCode != kSizeCodeWithVariants || record[kSizeAt] < kFirstVariantSizeByte)
        record[kSizeAt] = static_cast<std::uint8_t>(layout.SizeCode + 1);

    std::uint8_t flags = record[kFlagsAt] & ~(kFlagRightToLeft | kFlagOptionB | kFlagOptionC);
    flags |= kFlagAlwaysSet;
    if (layout.RightToLeft)
        flags |= kFlagRightToLeft;
    if (layout.OptionB && layout.SizeCode == kSizeCodeWithVariants)
        flags |= kFlagOptionB;
    if (layout.OptionC && layout.SizeCode < kSizeCodeWithVariants)
        flags |= kFlagOptionC;
    record[kFlagsAt] = flags;

    record[kRackCountAt] = static_cast<std::uint8_t>(layout.RackCount);
    record[kWidthAt] = static_cast<std::uint8_t>(layout.MagazineWidth);
    // Racks beyond the count repeat the last rack, so that no pair of unused racks makes a zero byte.
    const auto magazines = [&](int rack) {
        return layout.MagazinesPerRack[std::min(rack, layout.RackCount) - 1] & 0x0F;
    };
    for (int j = 0; j < kMagazineBytes; ++j)
        record[kMagazinesAt + j] = static_cast<std::uint8_t>(magazines(2 * j + 1) << 4 | magazines(2 * j + 2));

    CheckNoZeroField(record, layout);
    std::tie(record[kCrcHighAt], record[kCrcLowAt]) = StoredCrc(record);
    layoutObject.SetRawValue(record.data(), kRackLayoutRecordSize);
}

}  // namespace ovd
