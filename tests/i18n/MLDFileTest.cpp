/*
 * Checks the dictionary reader against files that WriteMLD builds in memory. The tests start from
 * SampleContent, vary it or the written bytes, and open the result through Reader with a fake
 * locale provider. Languages and locales can be read by index or as a whole list, while
 * translations are a sequence: SeekTranslations comes first, then one ReadTranslation call for
 * each row, whether or not the row is kept. Damaged and shortened files are expected to end in an
 * exception.
 */
#include "i18n/MLDFile.h"

#include "core/Exception.h"
#include "i18n/IvErrors.h"
#include "i18n/ErrorMessage.h"
#include "i18n/FakeLocaleProvider.h"
#include "i18n/MLDWriter.h"

#include <QBuffer>
#include <gtest/gtest.h>

namespace ovd {
namespace {

using test::MessageOf;
using test::Raised;
using test::TFakeLocaleProvider;
using test::TLanguageEntry;
using test::TLocaleEntry;
using test::TMLDContent;
using test::WriteMLD;

// The buffer holds its own copy of the bytes, so a temporary array may be passed in. Ownership of
// the buffer moves into the returned file.
std::unique_ptr<TIvMLDFile> Reader(const QByteArray& bytes, const ILocaleProvider& provider)
{
    auto buffer = std::make_unique<QBuffer>();
    // QBuffer ignores setData while it is open, so the data has to be set before open.
    buffer->setData(bytes);
    buffer->open(QIODevice::ReadOnly);
    return std::make_unique<TIvMLDFile>(std::move(buffer), provider);
}

// The parameters change how the content is stored, not the content itself. The rows cover the four
// cases for the two translated languages: both texts, only Russian, none, and only English.
TMLDContent SampleContent(int version, bool littleEndian, bool eightBit)
{
    TMLDContent s;
    s.Version = version;
    s.LittleEndian = littleEndian;
    s.EightBit = eightBit;
    s.ContextKind = 1;
    // The three extra bytes of English stand in front of the Russian record. A version 3 reader
    // that did not use the record length to skip them would misread Russian.
    s.Languages = {
        {.PrimaryId = 0, .DefaultSubId = 0, .EnglishName = "Base", .NativeName = "Base"},
        {.PrimaryId = 9, .Iso639 = "en", .Iso3166 = "US", .Names = "English,Anglais", .CodePage = 1252,
         .EnglishName = "English", .NativeName = "English", .FontName = "Arial", .FontSize = 10,
         .ExtraBytes = 3},
        {.PrimaryId = 25, .Iso639 = "ru", .Iso3166 = "RU", .SubLanguages = "1,", .Charset = 0,
         .CodePage = 1251, .EnglishName = "Russian", .NativeName = QStringLiteral("Русский")},
    };
    // The first locale uses the default code page 1252 and the second 1251, so in an 8-bit file
    // the texts come back intact only if each record is decoded with its own code page.
    s.Locales = {
        {.PrimaryId = 12, .Iso639 = "fr", .SubId = 3, .Iso3166 = "CA", .EnglishLanguageName = "French",
         .NativeLanguageName = QStringLiteral("français"), .MeasurementSystem = 1, .CurrencySymbol = "$",
         .DecimalSeparator = QLatin1Char(','), .ShortDateFormat = "yyyy-MM-dd", .FirstMonthName = "janvier",
         .LastDayName = "dimanche", .ExtraBytes = 2},
        {.PrimaryId = 25, .Iso639 = "ru", .SubId = 1, .Iso3166 = "RU", .CodePage = 1251,
         .EnglishLanguageName = "Russian", .NativeLanguageName = QStringLiteral("русский"),
         .CurrencySymbol = QStringLiteral("руб"), .LastDayName = QStringLiteral("воскресенье")},
    };
    // The first column belongs to language 1 and the second to language 2. Language 0 has no
    // column because the native text takes its place.
    s.Rows = {
        {"Open", "TMainForm", "mnuOpen", {"Open", QStringLiteral("Открыть")}},
        {"Close", "", "", {"", QStringLiteral("Закрыть")}},
        {"Save", "", "", {"", ""}},
        {"Exit", "TMainForm", "", {"Quit", ""}},
    };
    return s;
}

// Every version, byte order and text encoding of the same content reads the same.
TEST(MLDFile, EveryVariantOfTheFormatReadsTheSameContent)
{
    TFakeLocaleProvider provider;
    // Three versions, two byte orders and two encodings make 12 files from one description.
    for (int version : {1, 2, 3})
        for (bool little : {true, false})
            for (bool eightBit : {true, false}) {
                SCOPED_TRACE(testing::Message() << "version " << version << (little ? " LE" : " BE")
                                                << (eightBit ? " 8-bit" : " UTF-16"));
                auto file = Reader(WriteMLD(SampleContent(version, little, eightBit)), provider);
                EXPECT_EQ(file->Version(), version);
                EXPECT_EQ(file->IsLittleEndian(), little);
                EXPECT_EQ(file->IsEightBit(), eightBit);
                EXPECT_TRUE(file->HasContext() && file->HasIdentifier());
                EXPECT_EQ(file->LanguageCount(), 3);
                EXPECT_EQ(file->LocaleCount(), 2);
                EXPECT_EQ(file->TranslationCount(), 4);

                const auto languages = file->ReadLanguages();
                // This has to stop the test on failure, because the entries are indexed right
                // after it.
                ASSERT_EQ(languages.size(), 3);
                // The file says "Base" here, but for language 0 both names are expected to read as
                // "Native".
                EXPECT_EQ(languages[0].EnglishName, "Native");
                EXPECT_EQ(languages[0].NativeName, "Native");
                EXPECT_TRUE(languages[0].IsCodePageNeutral());
                const TIvLanguage& english = languages[1];
                EXPECT_EQ(english.PrimaryId, 9);
                EXPECT_EQ(english.Iso639, "en");  // version 1 takes it from the locale data
                EXPECT_EQ(english.Iso3166, "US");
                EXPECT_EQ(english.FontName, "Arial");
                EXPECT_EQ(english.FontSize, 10);
                // Version 1 has no place for the list of names, so it reads as empty there.
                EXPECT_EQ(english.Names, version >= 2 ? QStringList({"English", "Anglais"}) : QStringList());
                const TIvLanguage& russian = languages[2];
                EXPECT_EQ(russian.NativeName, QStringLiteral("Русский"));
                EXPECT_EQ(russian.SubLanguages, QList<int>({1}));
                EXPECT_EQ(russian.CodePage, 1251);
                // The sample writes charset 0, and only in version 3, yet 204 is expected in all
                // three versions, so the value cannot be the stored one.
                EXPECT_EQ(russian.Charset, 204);
                // Access by index has to find the same record as reading the whole list, also in
                // versions 1 and 2, where records have no length word.
                EXPECT_EQ(file->GetLanguage(2).NativeName, russian.NativeName);

                const auto locales = file->ReadLocales();
                ASSERT_EQ(locales.size(), 2);
                EXPECT_EQ(locales[0].LocaleId(), MakeLocaleId(12, 3));
                // Unlike the English language above, a version 1 locale stays without its country
                // code, although the provider knows 12/3 as "CA".
                EXPECT_EQ(locales[0].Iso3166, version >= 2 ? "CA" : "");
                EXPECT_EQ(locales[0].MeasurementSystem, 1);
                EXPECT_EQ(locales[0].DecimalSeparator, QLatin1Char(','));
                EXPECT_EQ(locales[0].ShortDateFormat, "yyyy-MM-dd");
                EXPECT_EQ(locales[0].ShortMonthNames[0], "janvier");
                // The writer stores 14 day names, 7 short ones and then 7 long ones, and puts this
                // one at index 13, which makes it long name 13 - 7 = 6.
                EXPECT_EQ(locales[0].LongDayNames[6], "dimanche");
                EXPECT_EQ(locales[1].CurrencySymbol, QStringLiteral("руб"));
                EXPECT_EQ(locales[1].LongDayNames[6], QStringLiteral("воскресенье"));
                EXPECT_EQ(file->GetLocale(1).LongDayNames[6], locales[1].LongDayNames[6]);

                // Current language 2 in its code page, fallback language 1.
                file->SeekTranslations();
                QStringList kept;
                TIvTranslation row;
                for (int i = 0; i < file->TranslationCount(); ++i)
                    if (file->ReadTranslation(row, 2, 1251, 1))
                        kept << QStringLiteral("%1|%2|%3|%4|%5")
                                    .arg(row.Native, row.Context, row.Identifier, row.Text)
                                    .arg(static_cast<int>(row.Source));
                // "Save" is missing because both of its columns are empty. "Exit" has no Russian
                // text, so it takes the English one and reports source 1 instead of 0.
                EXPECT_EQ(kept, QStringList({QStringLiteral("Open|TMainForm|mnuOpen|Открыть|0"),
                                             QStringLiteral("Close|||Закрыть|0"), "Exit|TMainForm||Quit|1"}));
            }
}

// Kind 1 stores both fields, 2 only the identifier, 3 only the context and 0 neither. A reader
// that disagreed would take one field for another and lose its place, so getting "Quit" from the
// fourth row also shows that the rows before it were passed over correctly.
TEST(MLDFile, ContextKindDecidesWhichRowFieldsArePresent)
{
    TFakeLocaleProvider provider;
    for (int kind : {0, 1, 2, 3}) {
        SCOPED_TRACE(kind);
        TMLDContent s = SampleContent(3, true, true);
        s.ContextKind = kind;
        auto file = Reader(WriteMLD(s), provider);
        EXPECT_EQ(file->HasContext(), kind == 1 || kind == 3);
        EXPECT_EQ(file->HasIdentifier(), kind == 1 || kind == 2);
        file->SeekTranslations();
        TIvTranslation row;
        // With 0 as the fallback language, an empty English text is not replaced by anything and
        // the row is dropped.
        ASSERT_TRUE(file->ReadTranslation(row, 1, 1252, 0));
        EXPECT_EQ(row.Context, file->HasContext() ? "TMainForm" : "");
        EXPECT_EQ(row.Identifier, file->HasIdentifier() ? "mnuOpen" : "");
        EXPECT_FALSE(file->ReadTranslation(row, 1, 1252, 0));  // "Close" has no English text
        // "Save" has no text in either language. The call still has to move past the row, or the
        // next one would not land on "Exit".
        EXPECT_FALSE(file->ReadTranslation(row, 1, 1252, 0));
        ASSERT_TRUE(file->ReadTranslation(row, 1, 1252, 0));
        EXPECT_EQ(row.Text, "Quit");
    }
}

// Language 0 is the native text itself, so asking for it yields no translation in any of the rows.
TEST(MLDFile, OnlyTheNativeLanguageOrLanguageZeroKeepsNoRow)
{
    TFakeLocaleProvider provider;
    TMLDContent s = SampleContent(2, true, true);
    auto file = Reader(WriteMLD(s), provider);
    file->SeekTranslations();
    TIvTranslation row;
    for (int i = 0; i < file->TranslationCount(); ++i)
        EXPECT_FALSE(file->ReadTranslation(row, 0, 1252, 0));

    // With one language left, the rows are written without translation columns. Asking for
    // language 1 then has to return false for each row instead of throwing or reading into the
    // next row.
    s.Languages.resize(1);
    auto single = Reader(WriteMLD(s), provider);
    single->SeekTranslations();
    for (int i = 0; i < single->TranslationCount(); ++i)
        EXPECT_FALSE(single->ReadTranslation(row, 1, 1252, 0));
}

TEST(MLDFile, SubLanguageListKeepsNumbersAboveZero)
{
    TFakeLocaleProvider provider;
    // A trailing comma, spaces around a number and an empty list are accepted, and zero is
    // dropped, so "0,3" gives just 3.
    const struct {
        const char* list;
        QList<int> expected;
    } cases[] = {{"1,2,", {1, 2}}, {"0,3", {3}}, {"", {}}, {" 4 , 5", {4, 5}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        TMLDContent s = SampleContent(2, true, true);
        s.Languages[1].SubLanguages = c.list;
        EXPECT_EQ(Reader(WriteMLD(s), provider)->GetLanguage(1).SubLanguages, c.expected);
    }
    // An empty item with a number after it is an error, unlike the empty end that the trailing
    // comma leaves in "1,2,".
    for (const char* bad : {"1,,2", "x", ",1"}) {
        SCOPED_TRACE(bad);
        TMLDContent s = SampleContent(2, true, true);
        s.Languages[1].SubLanguages = bad;
        EXPECT_THROW(Reader(WriteMLD(s), provider)->GetLanguage(1), EConvertError);
    }
}

TEST(MLDFile, VersionOneReadsTheEncodingFlagFromByteSeven)
{
    TFakeLocaleProvider provider;
    QByteArray bytes = WriteMLD(SampleContent(1, true, true));
    ASSERT_EQ(bytes[5], 0);
    ASSERT_NE(bytes[7], 0);
    EXPECT_TRUE(Reader(bytes, provider)->IsEightBit());
    // Both bytes are changed so that they contradict each other: byte 5 would answer true, byte 7
    // answers false. The texts in the file are still 8-bit, which does not matter here because
    // only the flag is asked for.
    bytes[5] = 1;
    bytes[7] = 0;
    EXPECT_FALSE(Reader(bytes, provider)->IsEightBit());
}

// Both helpers store little-endian values, so they fit only files written in that byte order. The
// position counts from the start of the file.
void PutWord(QByteArray& b, int at, quint16 v) { qToLittleEndian(v, b.data() + at); }
void PutDWord(QByteArray& b, int at, quint32 v) { qToLittleEndian(v, b.data() + at); }

// The results are ignored because the callers only want the exception. Language 1 is chosen so
// that the column holding "Quit" is one of the texts asked for.
void ReadAllRows(TIvMLDFile& file)
{
    TIvTranslation row;
    file.SeekTranslations();
    for (int i = 0; i < file.TranslationCount(); ++i)
        file.ReadTranslation(row, 1, 1252, 0);
}

TEST(MLDFile, DamagedHeadersFailWithTheirMessage)
{
    TFakeLocaleProvider provider;
    // This file ends with the length word of "Quit", its four letters and the zero length word of
    // the empty Russian column. The seventh byte from the end is therefore the high byte of the
    // length of "Quit", and setting it to 0xFF turns 4 into 0xFF04, or 65284 bytes, far more than
    // the file has left.
    const QByteArray good = WriteMLD(SampleContent(3, true, true));
    // Each case damages a copy of the good file and then reads the part that should notice. An
    // empty read function means that opening the file must already fail. In the header, the counts
    // of languages, rows and locales are words at 12, 18 and 24, each followed by the offset of
    // its section.
    const struct {
        const char* name;
        std::function<void(QByteArray&)> damage;
        std::function<void(TIvMLDFile&)> read;
        const char* message;
    } cases[] = {
        {"magic", [](QByteArray& b) { b[2] = 'X'; }, [](TIvMLDFile&) {}, "The stream is not a valid MLD stream"},
        {"short header", [](QByteArray& b) { b.truncate(41); }, [](TIvMLDFile&) {}, "Stream read error"},
        {"language offset 0", [](QByteArray& b) { PutDWord(b, 14, 0); },
         [](TIvMLDFile& f) { f.GetLanguage(0); }, "Invalid language offset"},
        {"language offset past the end", [](QByteArray& b) { PutDWord(b, 14, 0xFFFFFF00); },
         [](TIvMLDFile& f) { f.ReadLanguages(); }, "Invalid language offset"},
        {"translation offset 0", [](QByteArray& b) { PutDWord(b, 20, 0); },
         [](TIvMLDFile& f) { f.SeekTranslations(); }, "Invalid translation offset"},
        {"no locales", [](QByteArray& b) { PutWord(b, 24, 0); },
         [](TIvMLDFile& f) { f.GetLocale(0); }, "No custom locales"},
        {"locale offset 0", [](QByteArray& b) { PutDWord(b, 26, 0); },
         [](TIvMLDFile& f) { f.GetLocale(0); }, "Invalid locale offset"},
        {"more languages than written", [](QByteArray& b) { PutWord(b, 12, 900); },
         [](TIvMLDFile& f) { f.ReadLanguages(); }, "Stream read error"},
        {"more rows than written", [](QByteArray& b) { PutWord(b, 18, 9); },
         ReadAllRows,
         "Stream read error"},
        {"language index past the table", [](QByteArray&) {}, [](TIvMLDFile& f) { f.GetLanguage(3); },
         "Language index 3 is out of range"},
        {"text longer than the file", [](QByteArray& b) { b[b.size() - 7] = '\xFF'; },
         ReadAllRows,
         "Stream read error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray bytes = good;
        c.damage(bytes);
        // The reader is created inside the lambda so that an exception from its constructor is
        // caught as well.
        EXPECT_EQ(MessageOf([&] { c.read(*Reader(bytes, provider)); }), Raised(c.message));
    }
}

// Cut anywhere, the file fails with an error of the dictionary and is never read past its end.
TEST(MLDFile, TruncatedFilesFailAtEveryLength)
{
    TFakeLocaleProvider provider;
    for (bool eightBit : {true, false}) {
        const QByteArray good = WriteMLD(SampleContent(3, false, eightBit));
        // The longest cut is one byte short of the whole file. It still splits the last length
        // word, that of the empty Russian column in the last row, so reading language 2 has to
        // fail even there.
        for (qsizetype length = 0; length < good.size(); ++length) {
            SCOPED_TRACE(length);
            // Opening and reading sit together inside the check, because a cut within the 42
            // header bytes shows up on opening and a later one only when its section is read.
            EXPECT_THROW(
                {
                    auto file = Reader(good.left(length), provider);
                    file->ReadLanguages();
                    file->ReadLocales();
                    file->SeekTranslations();
                    TIvTranslation row;
                    for (int i = 0; i < file->TranslationCount(); ++i)
                        file->ReadTranslation(row, 2, 1251, 1);
                },
                EIvMulti);
        }
    }
}

}  // namespace
}  // namespace ovd
