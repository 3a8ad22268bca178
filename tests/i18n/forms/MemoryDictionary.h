/*
 * Gives window tests a working TIvDictionary whose languages and texts come from plain lists in
 * memory. A case builds its rows with Row and calls OpenDictionary, which sets the language and
 * then opens. LoadTranslations takes from each row the text at the current language's index and
 * hands the list to the base class. The lists and switches are public, so a case can alter them.
 */
#pragma once
// A dictionary held in memory for the window tests: languages 0 neutral, 1 English, 2 French,
// 3 German, 4 Russian (code page 1251), and rows with one text per language.

#include "i18n/Dictionary.h"
#include "i18n/IvErrors.h"
#include "i18n/FakeLocaleProvider.h"

#include <QStringList>

namespace ovd::test {

// Positions in Languages as the constructor fills it, and in TMemoryRow::Texts; a change of order
// must be made in all three.
constexpr int kEnglish = 1;
constexpr int kFrench = 2;
constexpr int kGerman = 3;
constexpr int kRussian = 4;

struct TMemoryRow {
    QString Native;
    // May be shorter than the language list; a language past its end gets an empty text.
    QStringList Texts;  // by language index
    QString Context = {};
    QString Identifier = {};
};

// The provider must exist before the dictionary that keeps a reference to it.
struct TProviderHolder {
    TFakeLocaleProvider LocaleProvider;
};

// Bases are built in the order listed, so TProviderHolder must stay first: LocaleProvider is then
// built before TIvDictionary receives it and destroyed after it.
class TMemoryDictionary : public TProviderHolder, public TIvDictionary {
public:
    explicit TMemoryDictionary(QList<TMemoryRow> rows, bool hasContexts = false)
        : TIvDictionary(LocaleProvider), Rows(std::move(rows)), HasContexts(hasContexts)
    {
        Languages = {Make(0, "", "", 0), Make(9, "English", "English", 1252),
                     Make(12, "French", QStringLiteral("Français"), 1252),
                     Make(7, "German", "Deutsch", 1252),
                     Make(25, "Russian", QStringLiteral("Русский"), 1251)};
    }

    int GetLanguageCount() const override { return static_cast<int>(Languages.size()); }
    TIvLanguage ReadLanguage(int index) const override
    {
        // Both ends are checked, so a negative index raises as well.
        if (index < 0 || index >= Languages.size())
            throw ERangeError(QStringLiteral("Out of language range"));
        return Languages[index];
    }
    QList<TIvLanguage> GetLanguages() const override { return Languages; }
    int GetLocaleCount() const override { return 0; }
    QList<TIvLocale> GetLocales() const override { return {}; }
    bool CanOpen() override { return Openable; }

    QList<TIvLanguage> Languages;
    QList<TMemoryRow> Rows;
    bool HasContexts;
    // The answer CanOpen gives; a case can clear it to make the dictionary refuse.
    bool Openable = true;

protected:
    void LoadTranslations() override
    {
        QList<TIvTranslation> rows;
        for (const TMemoryRow& row : Rows) {
            const int i = CurrentLanguageIndex();
            // Row fills indexes 0 to 3, so with Russian (4) current the text is an empty string.
            rows.append({.Native = row.Native, .Context = row.Context, .Identifier = row.Identifier,
                         .Text = i < row.Texts.size() ? row.Texts[i] : QString()});
        }
        SetTranslations(rows, HasContexts);
    }

private:
    static TIvLanguage Make(int primary, const char* english, const QString& native, int codePage)
    {
        TIvLanguage l;
        l.PrimaryId = primary;
        // The neutral language has no sublanguage; the others get 1.
        l.DefaultSubId = primary == 0 ? 0 : 1;
        l.EnglishName = QString::fromLatin1(english);
        l.NativeName = native;
        l.CodePage = codePage;
        return l;
    }
};

// A row whose English text is the native text.
inline TMemoryRow Row(const QString& native, const QString& french, const QString& german = {})
{
    // Indexes 0 and 1, neutral and English, both take the native text; an omitted German text
    // stays empty.
    return {.Native = native, .Texts = {native, native, french, german}};
}

// An open dictionary in the given language.
inline std::unique_ptr<TMemoryDictionary> OpenDictionary(QList<TMemoryRow> rows, int language,
                                                         bool hasContexts = false)
{
    auto d = std::make_unique<TMemoryDictionary>(std::move(rows), hasContexts);
    // Set before opening, so that the dictionary opens in the wanted language.
    d->SetLanguage(language);
    d->Open();
    return d;
}

}  // namespace ovd::test
