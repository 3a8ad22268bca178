// Feeds arbitrary bytes to the dictionary file reader: header, languages, custom locales and every
// translation row for each language in turn. Checked: the reader raises nothing but its own read
// errors (and the conversion error of a sublanguage list that is no list of numbers), and returns
// no more languages, locales or rows than its header promised.

#include "FuzzSupport.h"

#include "i18n/FakeLocaleProvider.h"
#include "i18n/IvErrors.h"
#include "i18n/MLDFile.h"
#include "i18n/MLDWriter.h"

#include <QBuffer>

using namespace ovd;

namespace {

void ReadAll(const QByteArray& bytes)
{
    static const test::TFakeLocaleProvider provider;
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(bytes);
    buffer->open(QIODevice::ReadOnly);
    try {
        TIvMLDFile file(std::move(buffer), provider);
        const QList<TIvLanguage> languages = file.ReadLanguages();
        fuzz::Check(languages.size() == file.LanguageCount(), "language count differs from the header");
        if (file.LocaleCount() > 0)
            fuzz::Check(file.ReadLocales().size() == file.LocaleCount(), "locale count differs from the header");
        // Each language as the current one, the first as its fallback, in its own code page.
        for (int current = 1; current < std::min<qsizetype>(languages.size(), 4); ++current) {
            file.SeekTranslations();
            TIvTranslation row;
            for (int i = 0; i < file.TranslationCount(); ++i)
                file.ReadTranslation(row, current, languages[current].CodePage, current > 1 ? 1 : 0);
        }
    } catch (const EIvMulti&) {
    } catch (const EConvertError&) {
        // A sublanguage list item that is no number: the format's own conversion error.
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (!fuzz::SeedsAsked())
        return 0;
    test::TMLDContent s;
    s.ContextKind = 1;
    s.Languages = {
        {.PrimaryId = 0, .DefaultSubId = 0, .EnglishName = "Base", .NativeName = "Base"},
        {.PrimaryId = 9,
         .Iso639 = "en",
         .Iso3166 = "US",
         .Names = "English,Anglais",
         .CodePage = 1252,
         .EnglishName = "English",
         .NativeName = "English",
         .FontName = "Arial",
         .FontSize = 10,
         .ExtraBytes = 3},
        {.PrimaryId = 25,
         .Iso639 = "ru",
         .Iso3166 = "RU",
         .SubLanguages = "1,",
         .CodePage = 1251,
         .EnglishName = "Russian",
         .NativeName = QStringLiteral("Русский")},
    };
    s.Locales = {{.PrimaryId = 12,
                  .Iso639 = "fr",
                  .SubId = 3,
                  .Iso3166 = "CA",
                  .EnglishLanguageName = "French",
                  .NativeLanguageName = QStringLiteral("français"),
                  .CurrencySymbol = "$",
                  .DecimalSeparator = QLatin1Char(','),
                  .ShortDateFormat = "yyyy-MM-dd",
                  .ExtraBytes = 2}};
    s.Rows = {
        {"Open", "TMainForm", "mnuOpen", {"Open", QStringLiteral("Открыть")}},
        {"Close", "", "", {"", QStringLiteral("Закрыть")}},
    };
    for (int version : {1, 2, 3})
        for (bool little : {true, false})
            for (bool eightBit : {true, false}) {
                s.Version = version;
                s.LittleEndian = little;
                s.EightBit = eightBit;
                fuzz::WriteSeed(
                    QStringLiteral("v%1-%2-%3").arg(version).arg(little ? "le" : "be").arg(eightBit ? "8bit" : "utf16"),
                    test::WriteMLD(s));
            }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ReadAll(fuzz::Bytes(data, size));
    return 0;
}
