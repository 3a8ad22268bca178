/*
 * Checks the binary dictionary from its file to the program's translation calls. Most tests
 * describe a small dictionary as data, write it to a temporary file, point a dictionary object at
 * it and open it; a fake locale provider plays the platform, so the user's locale and code page
 * are the test's to choose. Opening settles the language, its fallback and the locale, and a
 * recorder registered as translator notes which changes are announced. Dictionaries also join a
 * process-wide list, and two of them can be named as main window and Guardian dictionary for the
 * global translation functions.
 */
#include "i18n/BinaryDictionary.h"

#include "core/Translations.h"
#include "i18n/Dictionaries.h"
#include "i18n/ErrorMessage.h"
#include "i18n/FakeLocaleProvider.h"
#include "i18n/IvErrors.h"
#include "i18n/MLDWriter.h"
#include "TestPaths.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace ovd {
namespace {

using test::MessageOf;
using test::Raised;
using test::TFakeLocaleProvider;
using test::TMLDContent;

// A primary language id for MakeLocaleId, not a language index: in ShopContent the French entries
// have the indexes 2 and 3.
constexpr int kFrench = 12;

// Languages: 0 native, 1 English, 2 French with the sublanguages 1 and 3, 3 generic French,
// 4 Russian (code page 1251).
TMLDContent ShopContent()
{
    TMLDContent s;
    s.Version = 3;
    s.EightBit = false;
    s.LittleEndian = false;
    s.Languages = {
        {.PrimaryId = 0, .DefaultSubId = 0},
        {.PrimaryId = 9, .EnglishName = "English"},
        {.PrimaryId = kFrench, .SubLanguages = "1,3", .EnglishName = "French"},
        {.PrimaryId = kFrench, .EnglishName = "French"},
        {.PrimaryId = 25, .CodePage = 1251, .EnglishName = "Russian"},
    };
    // The measurement system 1 differs from the 0 that the provider gives for French, so a test
    // can tell which of the two sources was used.
    s.Locales = {{.PrimaryId = kFrench, .SubId = 3, .EnglishLanguageName = "French", .MeasurementSystem = 1}};
    // Language 0 has no column, so language n reads Columns[n - 1]: French at index 3 takes the
    // third text. An empty column means no translation. "Help" has none in any language, "Edit"
    // lacks one at index 2 but has one at 3, and the two "Dup" rows share a key.
    s.Rows = {
        {"File", "", "", {"File", "Fichier (CA)", "Fichier", QStringLiteral("Файл")}},
        {"Edit", "", "", {"Edit", "", QStringLiteral("Édition"), ""}},
        {"edit", "", "", {"edit!", "", "", ""}},
        {"Help", "", "", {"", "", "", ""}},
        {"Dup", "", "", {"first", "", "", ""}},
        {"Dup", "", "", {"second", "", "", ""}},
    };
    return s;
}

// Registers itself for its whole life, so it must be declared after the dictionary it watches and
// go before it.
class Recorder : public IIvDictionaryObserver {
public:
    explicit Recorder(TIvDictionary& d) : D(d) { D.RegisterTranslator(this); }
    ~Recorder() override { D.UnregisterTranslator(this); }
    void DictionaryChanged(bool language, bool locale) override
    {
        // "L" stands for a change of language and "T" for one of locale, so "changed T" means that
        // the language stayed.
        Events << QStringLiteral("changed %1%2").arg(language ? "L" : "").arg(locale ? "T" : "");
    }
    void DictionaryClosing() override
    {
        Events << QStringLiteral("closing");
        // Leaves the list from inside the notification, and the destructor unregisters once more.
        // The dictionary has to bear both: a list that shrinks while it is being told, and an
        // observer no longer in it.
        D.UnregisterTranslator(this);
    }
    TIvDictionary& D;
    QStringList Events;
};

class Dictionary : public testing::Test {
protected:
    // The name is the same at each call, so a second dictionary in a test overwrites the file of
    // the first. The first must have been loaded by then, or the content must be equal.
    QString Write(const TMLDContent& content)
    {
        const QString name = Dir.filePath(QStringLiteral("OVD2.MLD"));
        QFile file(name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(test::WriteMLD(content));
        return name;
    }

    // The dictionary comes back closed. A language of -1 leaves the choice to the user's locale
    // when it opens, and other indexes are stored without a check until then.
    std::unique_ptr<TIvBinaryDictionary> Make(const TMLDContent& content, int language = -1)
    {
        auto d = std::make_unique<TIvBinaryDictionary>(Provider);
        d->SetFileName(Write(content));
        d->SetLanguage(language);
        return d;
    }

    void TearDown() override
    {
        // Both global pointers may refer to dictionaries that were locals of the test.
        SetMainWindowDictionary(nullptr);
        SetGuardianDictionary(nullptr);
    }

    QTemporaryDir Dir;
    // Dictionaries refer to this object, so a change made after Make() still takes effect.
    TFakeLocaleProvider Provider;
};

TEST_F(Dictionary, UserLocalePicksTheLanguageAndItsGenericFallback)
{
    Provider.UserLocale = MakeLocaleId(kFrench, 3);
    auto d = Make(ShopContent());
    d->Open();
    ASSERT_TRUE(d->GetActive());
    EXPECT_EQ(d->CurrentLanguageIndex(), 2);
    EXPECT_EQ(d->CurrentLanguage().CurrentSubId, 3);
    // Index 2 lists the sublanguage 3 and is chosen; index 3 has the same primary id without
    // sublanguages and so serves as the fallback. "File" is found at 2, "Edit" is empty there and
    // comes from 3, and "Help" is empty in both, which leaves the key.
    EXPECT_EQ(d->FallbackLanguage(), 3);
    EXPECT_EQ(d->Translate("File"), "Fichier (CA)");
    EXPECT_EQ(d->Translate("Edit"), QStringLiteral("Édition"));  // from the fallback language
    EXPECT_EQ(d->Translate("Help"), "Help");
    EXPECT_EQ(d->Translate(""), "");
    // The file's custom locale replaces the platform's data for the same id.
    EXPECT_EQ(d->LocaleId(), MakeLocaleId(kFrench, 3));
    EXPECT_EQ(d->CurrentLocale().MeasurementSystem, 1);
    EXPECT_EQ(Provider.ThreadLocales, QList<int>({MakeLocaleId(kFrench, 3)}));

    Recorder translator(*d);
    d->UpdateLocale();  // to the default sublanguage 1, from the platform's data
    // The file has a custom locale for sublanguage 3 only, so for sublanguage 1 the measurement
    // system falls back to the platform's 0.
    EXPECT_EQ(d->LocaleId(), MakeLocaleId(kFrench, 1));
    EXPECT_EQ(d->CurrentLocale().MeasurementSystem, 0);
    EXPECT_EQ(translator.Events, QStringList({"changed T"}));
}

TEST_F(Dictionary, FindLanguageRules)
{
    TMLDContent s;
    s.Languages = {
        {.PrimaryId = 9, .DefaultSubId = 1},
        {.PrimaryId = kFrench, .DefaultSubId = 1, .SubLanguages = "1"},
        {.PrimaryId = kFrench, .DefaultSubId = 1},
        {.PrimaryId = 7, .DefaultSubId = 1, .SubLanguages = "2"},
    };
    // An entry that lists the sublanguage wins over a generic one, and a generic one wins over an
    // entry that lists others. So (12, 1) gives 1, while (12, 3) passes over index 1 and gives 2.
    // For primary id 7 there is no generic entry, and index 3 is taken although it lists only 2.
    auto d = Make(s);
    EXPECT_EQ(d->FindLanguage(MakeLocaleId(kFrench, 3)), 2);  // no sublanguage: the generic one
    EXPECT_EQ(d->FindLanguage(MakeLocaleId(kFrench, 1)), 1);
    EXPECT_EQ(d->FindLanguage(MakeLocaleId(7, 3)), 3);         // any with the primary id
    EXPECT_EQ(d->FindLanguage(MakeLocaleId(25, 1)), -1);
    // Locale id 0 gives index 0 whatever stands there; here that entry has the primary id 9.
    EXPECT_EQ(d->FindLanguage(0), 0);
    Provider.UserLocale = MakeLocaleId(7, 2);
    EXPECT_EQ(d->FindLanguage(kUserDefaultLocaleId), 3);
}

TEST_F(Dictionary, UnmatchedUserLocaleTakesTheFirstLanguageTheCodePageShows)
{
    Provider.UserLocale = MakeLocaleId(7, 1);
    TMLDContent s = ShopContent();
    // The columns of each row are swapped below in the same way, as index 1 reads Columns[0] and
    // index 4 reads Columns[3].
    std::swap(s.Languages[1], s.Languages[4]);  // Russian first: not shown under code page 1252
    for (auto& row : s.Rows)
        std::swap(row.Columns[0], row.Columns[3]);
    auto d = Make(s);
    d->Open();
    EXPECT_EQ(d->CurrentLanguageIndex(), 2);
    EXPECT_EQ(d->FirstSupportedLanguage(), 2);
    d->Close();
    // Without the check the search no longer passes over Russian at index 1.
    d->CheckLevel = TIvCheckLevel::ivclNone;
    EXPECT_EQ(d->FirstSupportedLanguage(), 1);
}

TEST_F(Dictionary, CodePageCompatibility)
{
    auto d = Make(ShopContent());
    TIvLanguage language;
    language.CodePage = 1251;
    language.PrimaryId = 9;
    // The primary id 9 is accepted although the code page 1251 differs from the current one; the
    // same code page with 25 is refused.
    EXPECT_TRUE(d->IsCodePageCompatible(language));
    language.PrimaryId = 25;
    EXPECT_FALSE(d->IsCodePageCompatible(language));
    // The two questions differ: the one above compares with the current code page, this one asks
    // whether the platform has the language's code page at all.
    EXPECT_TRUE(d->PassesSystemTest(language));  // installed here
    Provider.AnsiCodePage = 1251;
    EXPECT_TRUE(d->IsCodePageCompatible(language));
    language.CodePage = 1255;
    EXPECT_FALSE(d->PassesSystemTest(language));
    language.Flags = TIvLanguage::kFlagCodePageNeutral;
    // A language flagged as neutral passes even with the code page 1255, which was refused just
    // before.
    EXPECT_TRUE(d->PassesSystemTest(language));
}

TEST_F(Dictionary, OpeningFailuresLeaveTheDictionaryClosed)
{
    TMLDContent empty = ShopContent();
    empty.Languages.clear();
    empty.Rows.clear();
    TMLDContent neutralRussian = ShopContent();
    // The flag gets Russian past the check of the language, so that opening goes on and fails at
    // the later check of its locale.
    neutralRussian.Languages[4].Flags = TIvLanguage::kFlagCodePageNeutral;
    const struct {
        const char* name;
        TMLDContent content;
        int language;
        const char* message;
    } cases[] = {
        {"no languages", empty, -1, "System does not support any language of the dicitonary!"},
        {"stored index past the table", ShopContent(), 99, "Language index 99 is out of range"},
        {"language the code page cannot show", ShopContent(), 4, "Russian is not supported by the code page"},
        {"locale the code page cannot show", neutralRussian, 4,
         "The locale (25, 1) is not supported by the current code page"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto d = Make(c.content, c.language);
        Recorder translator(*d);
        EXPECT_EQ(MessageOf([&] { d->Open(); }), Raised(c.message));
        EXPECT_FALSE(d->GetActive());
        // Translators hear of the closing even though the dictionary never became active.
        EXPECT_EQ(translator.Events, QStringList({"closing"}));
    }
}

TEST_F(Dictionary, MissingFileIsNoErrorButAMissingNameIs)
{
    TIvBinaryDictionary d(Provider);
    // The folder does not exist either; the dictionary just stays closed and gives each key back.
    d.SetFileName(Dir.filePath("none/OVD2.MLD"));
    d.Open();
    EXPECT_FALSE(d.GetActive());
    EXPECT_EQ(d.Translate("File"), "File");
    d.SetFileName(QString());
    EXPECT_EQ(MessageOf([&] { d.Open(); }), "No FileName property set.");
}

TEST_F(Dictionary, LanguageZeroShowsEveryTextNative)
{
    auto d = Make(ShopContent(), 0);
    d->Open();
    ASSERT_TRUE(d->GetActive());
    // Language 0 has no column to load, so there are no rows and every lookup gives its key.
    EXPECT_EQ(d->GetTranslationCount(), 0);
    EXPECT_EQ(d->Translate("File"), "File");
    EXPECT_EQ(d->CurrentLocale().EnglishLanguageName, "");  // locale id 0: an empty locale, no error
}

TEST_F(Dictionary, KeysAreCaseSensitiveAndDuplicatesAlwaysGiveTheFirstRow)
{
    auto d = Make(ShopContent(), 1);
    d->Open();
    EXPECT_EQ(d->Translate("Edit"), "Edit");
    EXPECT_EQ(d->Translate("edit"), "edit!");
    EXPECT_EQ(d->Translate("Dup"), "first");

    TMLDContent s = ShopContent();
    // With contexts, a row is told apart by its form and component as well as by its native text.
    s.ContextKind = 1;
    s.Rows = {
        {"Dup", "TFormB", "", {"b", "", "", ""}},
        {"Dup", "TFormA", "btn", {"a first", "", "", ""}},
        {"Dup", "TFormA", "btn", {"a second", "", "", ""}},
    };
    auto c = Make(s, 1);
    c->Open();
    QString text;
    // The TFormB row stands first in the content, yet a lookup without context gives a TFormA row.
    // Among the two rows with equal text and context, the earlier one wins.
    EXPECT_EQ(c->Translate("Dup"), "a first");
    ASSERT_TRUE(c->LookupInContext("Dup", "TFormB", text, ""));
    EXPECT_EQ(text, "b");
    ASSERT_TRUE(c->LookupInContext("Dup", "TFormA", text, "btn"));
    EXPECT_EQ(text, "a first");
    // An unknown form finds nothing; the lookup does not turn to the rows of other forms.
    EXPECT_FALSE(c->LookupInContext("Dup", "TFormC", text, ""));
}

TEST_F(Dictionary, SetLanguageReloadsAndTellsTranslators)
{
    auto d = Make(ShopContent(), 1);
    d->SetLanguage(42);  // inactive: stored without complaint
    EXPECT_EQ(d->Language(), 42);
    d->SetLanguage(1);
    d->Open();
    int languageEvents = 0;
    d->OnLanguageChange = [&] { ++languageEvents; };
    Recorder translator(*d);

    d->SetLanguage(3);
    EXPECT_EQ(d->Translate("File"), "Fichier");
    EXPECT_EQ(languageEvents, 1);
    EXPECT_EQ(translator.Events, QStringList({"changed LT"}));
    // Setting the language it already has is no change, so nothing is reloaded or announced.
    d->SetLanguage(3);
    EXPECT_EQ(languageEvents, 1);

    // Valid indexes run from 0 to 4 here. Once the dictionary is open, an index outside them is
    // refused at once instead of being stored.
    EXPECT_THROW(d->SetLanguage(5), ERangeError);
    EXPECT_THROW(d->SetLanguage(-3), ERangeError);
    EXPECT_THROW(d->GetLanguageInfo(5), ERangeError);
    EXPECT_EQ(d->GetLanguageInfo(1).EnglishName, "English");
    EXPECT_EQ(d->GetLanguageInfo(3).PrimaryId, kFrench);

    d->Options = {};
    // Russian would not pass the check under the code page 1252, so the check is switched off
    // before the change.
    d->CheckLevel = TIvCheckLevel::ivclNone;
    d->SetLanguage(4);
    EXPECT_EQ(d->Translate("File"), QStringLiteral("Файл"));
    EXPECT_EQ(translator.Events.size(), 1);  // auto-translate off

    d->Close();
    EXPECT_EQ(translator.Events.last(), "closing");
    EXPECT_FALSE(d->GetActive());
    // IvTranslate goes to the first dictionary of the process-wide list, which is this one.
    EXPECT_EQ(IvTranslate("File"), QStringLiteral("Файл"));  // rows stay until the next load
}

TEST_F(Dictionary, TranslationFunctionsUseTheActiveDictionary)
{
    auto main = Make(ShopContent(), 3);
    TIvBinaryDictionary guardian(Provider);
    // Both read the same file, one in French and one in English, so the text shows which of them
    // answered.
    guardian.SetFileName(main->FileName());
    guardian.SetLanguage(1);
    SetMainWindowDictionary(main.get());
    SetGuardianDictionary(&guardian);
    EXPECT_EQ(TranslateText("File"), "File");  // neither is open

    guardian.Open();
    EXPECT_EQ(TranslateText("File"), "File");
    EXPECT_EQ(TranslateText("Edit"), "Edit");
    main->Open();
    EXPECT_EQ(TranslateText("File"), "Fichier");
    EXPECT_EQ(TranslateFormat("Edit", {}), QStringLiteral("Édition"));
    main->Close();
    // The English text "edit!" differs from its key, so it proves that the Guardian's dictionary
    // answered and not the plain key.
    EXPECT_EQ(TranslateText("edit"), "edit!");  // the Guardian's English
}

TEST_F(Dictionary, MissingTranslationModes)
{
    auto d = Make(ShopContent(), 1);
    d->Open();
    // The mode is read at each lookup, so it can change while the dictionary is open.
    d->MissingTranslation = TIvMissingTranslation::ivmtUseNull;
    EXPECT_EQ(d->Translate("Help"), "");
    d->MissingTranslation = TIvMissingTranslation::ivmtTagNative;
    EXPECT_EQ(d->Translate("Help"), "@Help@");
    // "File" has an English text equal to its key and is not tagged: what counts is whether a
    // translation exists, not whether it differs.
    EXPECT_EQ(d->Translate("File"), "File");
    d->MissingTranslation = TIvMissingTranslation::ivmtRaiseException;
    EXPECT_EQ(MessageOf([&] { d->Translate("Help"); }),
              "Dictionary does not contain a translation for the word \"Help\".");
}

TEST_F(Dictionary, ProcessWideListNamesAndFindsDictionaries)
{
    EXPECT_EQ(IvTranslate("File"), "File");
    auto first = Make(ShopContent(), 3);
    auto second = Make(ShopContent(), 1);
    // The numbers start at 1 only because no other dictionary is alive when the test begins.
    EXPECT_EQ(first->DictionaryName(), "Dictionary1");
    EXPECT_EQ(second->DictionaryName(), "Dictionary2");
    first->SetDictionaryName("Dictionary");
    EXPECT_EQ(TIvDictionaries::FindByName("Dictionary"), first.get());
    EXPECT_EQ(TIvDictionaries::FindByName("dictionary"), nullptr);
    second->Open();
    // The order of creation decides, not the state: the closed first one is asked although the
    // second is open.
    EXPECT_EQ(IvTranslate("File"), "File");  // the first one, never opened
    first->Open();
    EXPECT_EQ(IvTranslate("File"), "Fichier");
    // A full stop is added unless the text already ends in one or in an exclamation mark.
    EXPECT_EQ(IvExceptionText("File"), "Fichier.");
    EXPECT_EQ(IvExceptionText("Done."), "Done.");
    EXPECT_EQ(IvExceptionText("Done!"), "Done!");
    first.reset();
    // A destroyed dictionary leaves the list, and the next one moves up to be the first.
    EXPECT_EQ(TIvDictionaries::First(), second.get());
}

TEST(Language, CompletesFromTheLocaleData)
{
    TFakeLocaleProvider provider;
    TIvLanguage neutral;
    neutral.EnglishName = "Base";
    neutral.Complete(provider);
    // The primary id 0 stands for the native language, whose name replaces even one that was
    // already set.
    EXPECT_EQ(neutral.EnglishName, "Native");
    EXPECT_EQ(neutral.NativeName, "Native");

    TIvLanguage german;
    german.PrimaryId = 7;
    german.Complete(provider);
    EXPECT_EQ(german.DefaultSubId, 1);
    EXPECT_EQ(german.CurrentSubId, 1);
    EXPECT_EQ(german.EnglishName, "German");
    EXPECT_EQ(german.NativeName, "Deutsch");
    EXPECT_EQ(german.Iso639, "de");
    EXPECT_EQ(german.CodePage, 1252);

    TIvLanguage chinese;
    chinese.PrimaryId = 4;
    // With the sublanguage and code page given, the name is that of the variant, and the character
    // set 136 belongs to the code page 950.
    chinese.SubLanguages = {1};
    chinese.CodePage = 950;
    chinese.Complete(provider);
    EXPECT_EQ(chinese.EnglishName, "Chinese, Traditional");
    EXPECT_EQ(chinese.Charset, 136);

    TIvLanguage unknown;
    unknown.PrimaryId = 0x55;
    // An id without locale data raises nothing: the code page becomes 1252 and the name stays
    // empty.
    unknown.Complete(provider);
    EXPECT_EQ(unknown.CodePage, 1252);
    EXPECT_EQ(unknown.EnglishName, "");
}

// The installation's dictionary: the program's texts read as themselves in English, and a key the
// program asks for by name reads as its visible text, never as the key.
TEST_F(Dictionary, TheInstalledDictionaryGivesKeysTheirVisibleText)
{
    TIvBinaryDictionary d(Provider);
    d.SetFileName(test::DictionaryFile());
    // English is set explicitly, so the texts do not depend on the provider's user locale.
    d.SetLanguage(1);
    d.Open();
    ASSERT_TRUE(d.GetActive());
    EXPECT_EQ(d.Translate("db_null_data"), "N/A");
    EXPECT_EQ(d.Translate("Data export aborted."), "Data export aborted.");
}

}  // namespace
}  // namespace ovd
