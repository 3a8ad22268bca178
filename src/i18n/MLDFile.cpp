/*
 * Turns a stream of the dictionary format into languages, locales and translation rows. The
 * constructor decodes the header once; its version, byte order and text width then steer the small
 * readers that the record readers are built from. A language or locale is reached by seeking to
 * its table and reading forward. The readers share one stream position, so a language or locale
 * read between two translation rows loses the place in the translation table.
 */
#include "i18n/MLDFile.h"

#include "core/Exception.h"
#include "core/VexUtils.h"
#include "i18n/CodePageConverter.h"
#include "i18n/IvErrors.h"
#include "i18n/LocaleProvider.h"

#include <QFile>
#include <QtEndian>

namespace ovd {

namespace {

constexpr char kMagic[] = "MLD";
constexpr int kFirstRecordVersion = 3;
constexpr int kIsoCodeLength = 2;
constexpr int kMonths = 12;
constexpr int kDays = 7;

const QString kReadError = QStringLiteral("Stream read error");

}  // namespace

// FSize comes from FStream, since the parameter is null after the move; this relies on FStream
// being declared before FSize. The bounds checks all use this one reading of the size.
TIvMLDFile::TIvMLDFile(std::unique_ptr<QIODevice> stream, const ILocaleProvider& provider)
    : FStream(std::move(stream)), FProvider(provider), FSize(FStream->size())
{
    ReadHeader();
}

std::unique_ptr<TIvMLDFile> TIvMLDFile::Open(const QString& fileName, const ILocaleProvider& provider)
{
    auto file = std::make_unique<QFile>(fileName);
    if (!file->open(QIODevice::ReadOnly))
        throw EIvReadError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file->errorString()));
    return std::make_unique<TIvMLDFile>(std::move(file), provider);
}

// Byte 4 has to be decoded first, because it decides how the counts and offsets after it are read:
// 03 00 at offset 12 means 3 languages in little-endian order and 768 in big-endian order. Offsets
// count from the start of the stream.
void TIvMLDFile::ReadHeader()
{
    FStream->seek(0);
    const QByteArray h = ReadBytes(kHeaderSize);
    if (!h.startsWith(kMagic))
        throw EIvNotMLDFile(QStringLiteral("The stream is not a valid MLD stream"));
    const auto* b = reinterpret_cast<const uchar*>(h.constData());
    FVersion = b[3];
    FLittleEndian = b[4] != 0;
    // Version 1 kept the text-encoding flag at offset 7.
    FEightBit = (FVersion <= 1 ? b[7] : b[5]) != 0;
    FContextKind = b[6];
    auto word = [&](int at) { return FLittleEndian ? qFromLittleEndian<quint16>(b + at) : qFromBigEndian<quint16>(b + at); };
    auto dword = [&](int at) { return FLittleEndian ? qFromLittleEndian<quint32>(b + at) : qFromBigEndian<quint32>(b + at); };
    FLanguageCount = word(12);
    FLanguageOffset = dword(14);
    FTranslationCount = word(18);
    FTranslationOffset = dword(20);
    FLocaleCount = word(24);
    FLocaleOffset = dword(26);
}

// Offset 0 stands for a missing table. The header is read without this test, so a bad offset
// raises its error when the table is asked for.
void TIvMLDFile::SeekTable(std::uint32_t offset, const char* invalidMessage)
{
    if (offset == 0 || offset >= FSize)
        throw EIvMulti(QString::fromLatin1(invalidMessage));
    FStream->seek(offset);
}

// Index n costs n + 1 record reads, so use ReadLanguages to walk the whole table in one pass. Only
// the record asked for is completed.
const TIvLanguage& TIvMLDFile::GetLanguage(int index)
{
    if (index < 0 || index >= FLanguageCount)
        throw ERangeError(QStringLiteral("Language index %1 is out of range").arg(index));
    SeekTable(FLanguageOffset, "Invalid language offset");
    // Records have no index: reach the one asked for by reading those before it.
    for (int i = 0; i <= index; ++i)
        ReadLanguageRecord(FLanguage);
    FLanguage.Complete(FProvider);
    return FLanguage;
}

// With a count of 0 the offset is not looked at and may be 0. The list holds copies, which later
// reads into FLanguage do not touch.
QList<TIvLanguage> TIvMLDFile::ReadLanguages()
{
    QList<TIvLanguage> result;
    if (FLanguageCount == 0)
        return result;
    SeekTable(FLanguageOffset, "Invalid language offset");
    for (int i = 0; i < FLanguageCount; ++i) {
        ReadLanguageRecord(FLanguage);
        FLanguage.Complete(FProvider);
        result.append(FLanguage);
    }
    return result;
}

const TIvLocale& TIvMLDFile::GetLocale(int index)
{
    if (FLocaleCount == 0)
        throw EIvMulti(QStringLiteral("No custom locales"));
    if (index < 0 || index >= FLocaleCount)
        throw ERangeError(QStringLiteral("Locale index %1 is out of range").arg(index));
    SeekTable(FLocaleOffset, "Invalid locale offset");
    for (int i = 0; i <= index; ++i)
        ReadLocaleRecord(FLocale);
    return FLocale;
}

QList<TIvLocale> TIvMLDFile::ReadLocales()
{
    QList<TIvLocale> result;
    if (FLocaleCount == 0)
        return result;
    SeekTable(FLocaleOffset, "Invalid locale offset");
    for (int i = 0; i < FLocaleCount; ++i) {
        ReadLocaleRecord(FLocale);
        result.append(FLocale);
    }
    return result;
}

void TIvMLDFile::SeekTranslations()
{
    SeekTable(FTranslationOffset, "Invalid translation offset");
}

// Reads at the current position, so SeekTranslations must come first, and the caller counts rows
// against TranslationCount. Each column is read or skipped even after a text is found, because the
// next row starts right behind the last column. With 4 languages, current 2 and fallback 1, column
// 1 becomes the fallback, 2 the current text and 3 is skipped.
bool TIvMLDFile::ReadTranslation(TIvTranslation& row, int currentLanguage, int currentCodePage,
                                 int fallbackLanguage)
{
    row = TIvTranslation{};
    row.Native = ReadText(0);
    if (HasContext())
        row.Context = ReadText(0);
    if (HasIdentifier())
        row.Identifier = ReadText(0);
    QString current;
    QString fallback;
    // Language 0 is the key and has no column.
    for (int column = 1; column < FLanguageCount; ++column) {
        if (column == currentLanguage)
            current = ReadText(currentCodePage);
        else if (column == fallbackLanguage)
            fallback = ReadText(currentCodePage);
        else
            SkipText();
    }
    // An empty current text counts as untranslated. With both texts empty, Source stays ivtsNone
    // and only the key fields are filled.
    if (!current.isEmpty()) {
        row.Text = current;
        row.Source = TIvTranslationSource::ivtsCurrent;
    } else if (!fallback.isEmpty()) {
        row.Text = fallback;
        row.Source = TIvTranslationSource::ivtsFallback;
    }
    return row.Source != TIvTranslationSource::ivtsNone;
}

// Fields carry no tags, so the order of these reads is the file format. Version 1 has neither ISO
// codes nor names; version 2 has both but no record length and no charset word.
void TIvMLDFile::ReadLanguageRecord(TIvLanguage& language)
{
    language = TIvLanguage{};
    BeginRecord();
    language.PrimaryId = ReadWord();
    if (FVersion >= 2)
        language.Iso639 = ReadFixedText(kIsoCodeLength, 0);
    language.DefaultSubId = ReadWord();
    if (FVersion >= 2)
        language.Iso3166 = ReadFixedText(kIsoCodeLength, 0);
    language.SubLanguages = ParseSubLanguages(ReadText(0));
    if (FVersion >= 2) {
        const QString names = ReadText(0);
        if (!names.isEmpty())
            language.Names = names.split(QLatin1Char(','));
    }
    if (FVersion >= kFirstRecordVersion)
        ReadWord();  // the charset always follows from the code page
    // Has to be read before NativeName, the one text here that is decoded with the language's own
    // code page.
    language.CodePage = ReadWord();
    language.Flags = ReadByte();
    language.EnglishName = ReadText(0);
    language.NativeName = ReadText(language.CodePage);
    language.FontName = ReadText(0);
    language.FontSize = ReadByte();
    EndRecord();
}

void TIvMLDFile::ReadLocaleRecord(TIvLocale& locale)
{
    locale = TIvLocale{};
    BeginRecord();
    locale.PrimaryId = ReadWord();
    if (FVersion >= 2)
        locale.Iso639 = ReadFixedText(kIsoCodeLength, 0);
    locale.SubId = ReadWord();
    if (FVersion >= 2)
        locale.Iso3166 = ReadFixedText(kIsoCodeLength, 0);
    if (FVersion >= kFirstRecordVersion)
        locale.Charset = ReadWord();
    locale.CodePage = ReadWord();
    // Native names, symbols, formats and calendar names use the locale's code page; English and
    // abbreviated names use 0, which ReadFixedText replaces by the system's.
    const int cp = locale.CodePage;
    locale.Custom = ReadByte();
    locale.EnglishLanguageName = ReadText(0);
    locale.EnglishCountryName = ReadText(0);
    locale.NativeLanguageName = ReadText(cp);
    locale.NativeCountryName = ReadText(cp);
    locale.AbbrevLanguageName = ReadText(0);
    locale.AbbrevCountryName = ReadText(0);
    locale.MeasurementSystem = ReadByte();
    locale.CurrencySymbol = ReadText(cp);
    locale.PositiveCurrencyFormat = ReadByte();
    locale.NegativeCurrencyFormat = ReadByte();
    locale.CurrencyDigits = ReadByte();
    locale.ThousandSeparator = ReadChar(cp);
    locale.DecimalSeparator = ReadChar(cp);
    locale.DateSeparator = ReadChar(cp);
    locale.ShortDateFormat = ReadText(cp);
    locale.LongDateFormat = ReadText(cp);
    locale.TimeSeparator = ReadChar(cp);
    locale.TimeAMString = ReadText(cp);
    locale.TimePMString = ReadText(cp);
    locale.LeadingZeroInHours = ReadByte();
    locale.Clock = ReadByte();
    locale.TimeMarkerPosition = ReadByte();
    locale.CalendarType = ReadByte();
    locale.OptionalCalendar = ReadByte();
    locale.FirstDayOfWeek = ReadByte();
    locale.FirstWeekOfYear = ReadByte();
    for (int i = 0; i < kMonths; ++i)
        locale.ShortMonthNames[i] = ReadText(cp);
    for (int i = 0; i < kMonths; ++i)
        locale.LongMonthNames[i] = ReadText(cp);
    for (int i = 0; i < kDays; ++i)
        locale.ShortDayNames[i] = ReadText(cp);
    for (int i = 0; i < kDays; ++i)
        locale.LongDayNames[i] = ReadText(cp);
    EndRecord();
}

void TIvMLDFile::BeginRecord()
{
    if (FVersion < kFirstRecordVersion)
        return;
    // Noted before the length word is read, so the stored length includes its own two bytes.
    FRecordStart = FStream->pos();
    FRecordLength = ReadWord();
}

void TIvMLDFile::EndRecord()
{
    if (FVersion < kFirstRecordVersion)
        return;
    // Later writers may add fields: skip what this reader does not know.
    const qint64 consumed = FStream->pos() - FRecordStart;
    // With a length of 60 and 52 bytes read, 8 are skipped. A length no greater than the bytes
    // read moves nothing.
    if (FRecordLength > consumed)
        Skip(FRecordLength - consumed);
}

// Testing the remaining size first keeps a damaged length from asking for a buffer larger than the
// file. Callers may rely on getting exactly count bytes.
QByteArray TIvMLDFile::ReadBytes(qint64 count)
{
    if (count > FSize - FStream->pos())
        throw EIvReadError(kReadError);
    QByteArray bytes = FStream->read(count);
    if (bytes.size() != count)
        throw EIvReadError(kReadError);
    return bytes;
}

void TIvMLDFile::Skip(qint64 count)
{
    const qint64 target = FStream->pos() + count;
    // The bound is tested separately because a file can accept a seek beyond its end without
    // reporting an error.
    if (count > FSize - FStream->pos() || !FStream->seek(target))
        throw EIvReadError(kReadError);
}

std::uint8_t TIvMLDFile::ReadByte()
{
    return static_cast<std::uint8_t>(ReadBytes(1)[0]);
}

std::uint16_t TIvMLDFile::ReadWord()
{
    const QByteArray b = ReadBytes(2);
    const auto* p = reinterpret_cast<const uchar*>(b.constData());
    return FLittleEndian ? qFromLittleEndian<quint16>(p) : qFromBigEndian<quint16>(p);
}

// The length counts characters: bytes in an eight-bit file, 16-bit units otherwise. The whole
// field is consumed before the text is cut at a zero, so the stream always stands at the next
// field. An eight-bit ISO field holding "d" and a zero gives "d" but advances by 2.
QString TIvMLDFile::ReadFixedText(int length, int codePage)
{
    const int cp = codePage == 0 ? FProvider.SystemAnsiCodePage() : codePage;
    if (FEightBit) {
        QByteArray bytes = ReadBytes(length);
        // Fixed fields are padded with zeros: a text ends at its first zero.
        const auto end = bytes.indexOf('\0');
        if (end >= 0)
            bytes.truncate(end);
        return CodePageToString(bytes, cp);
    }
    const QByteArray raw = ReadBytes(2 * static_cast<qint64>(length));
    const auto* p = reinterpret_cast<const uchar*>(raw.constData());
    QString wide(length, Qt::Uninitialized);
    for (int i = 0; i < length; ++i)
        wide[i] = QChar(FLittleEndian ? qFromLittleEndian<quint16>(p + 2 * i)
                                      : qFromBigEndian<quint16>(p + 2 * i));
    // The text is handed out in the code page of its field, so what that code page cannot show
    // is lost here already, as it would be on screen; a U+0000 ends the text.
    const auto end = wide.indexOf(QChar(0));
    if (end >= 0)
        wide.truncate(end);
    return CodePageToString(StringToCodePage(wide, cp), cp);
}

QString TIvMLDFile::ReadText(int codePage)
{
    return ReadFixedText(ReadWord(), codePage);
}

void TIvMLDFile::SkipText()
{
    const qint64 length = ReadWord();
    // Must move as far as ReadFixedText would: a length of 5 is 5 bytes in an eight-bit file and
    // 10 in a wide one.
    Skip(FEightBit ? length : 2 * length);
}

QChar TIvMLDFile::ReadChar(int codePage)
{
    const QString text = ReadFixedText(1, codePage);
    return text.isEmpty() ? QChar() : text[0];
}

// "1,2," splits into "1", "2" and an empty item, which is dropped. An empty list still splits into
// one empty item, so last() is valid and the result is empty. Numbers below 1 are left out without
// an error.
QList<int> TIvMLDFile::ParseSubLanguages(const QString& list) const
{
    QList<int> result;
    QStringList items = list.split(QLatin1Char(','));
    // A trailing comma closes the list; any other empty item is an error.
    if (items.last().trimmed().isEmpty())
        items.removeLast();
    for (const QString& item : items) {
        const int id = StrToSignedInt(item.trimmed());
        if (id >= 1)
            result.append(id);
    }
    return result;
}

}  // namespace ovd
