/*
 * Drives a dictionary from choosing a language to looking up texts. Open and SetLanguage both
 * resolve the language, then the locale, and then call Changed, which loads the rows and tells the
 * observers and callbacks. The rows are held sorted by a key built from the native text, and each
 * lookup bisects them, so the sort and the search must use the same comparison.
 */
#include "i18n/Dictionary.h"

#include "core/Format.h"
#include "i18n/Dictionaries.h"
#include "i18n/IvErrors.h"
#include "i18n/LocaleProvider.h"

#include <algorithm>

namespace ovd {

namespace {

// Separates the native text from context and identifier in the sort key of a row.
constexpr QChar kKeySeparator = QChar(127);
constexpr QChar kNativeTag = QLatin1Char('@');

}  // namespace

TIvDictionary::TIvDictionary(ILocaleProvider& provider) : FProvider(provider)
{
    TIvDictionaries::Add(this);
}

TIvDictionary::~TIvDictionary()
{
    // Iterates over a copy because an observer may unregister inside DictionaryClosing, which
    // erases from FTranslators. The derived part is already destroyed here, so observers must not
    // call the pure virtual readers such as GetLanguages.
    const auto translators = FTranslators;
    for (auto* translator : translators)
        translator->DictionaryClosing();
    TIvDictionaries::Remove(this);
}

QString TIvDictionary::Translate(const QString& s) const
{
    if (s.isEmpty())
        return s;
    QString text;
    const bool found = Lookup(s, text);
    // A row with an empty text counts as missing, just like no row at all; only the exception
    // messages below tell the two apart.
    if (found && !text.isEmpty())
        return text;
    switch (MissingTranslation) {
    case TIvMissingTranslation::ivmtUseNative:
        return s;
    case TIvMissingTranslation::ivmtUseNull:
        return QString();
    case TIvMissingTranslation::ivmtTagNative:
        return kNativeTag + s + kNativeTag;
    case TIvMissingTranslation::ivmtRaiseException:
        if (!found)
            throw EIvMulti(QStringLiteral("Dictionary does not contain a translation for the word \"%1\"").arg(s));
        throw EIvMulti(QStringLiteral("Translation for the word \"%1\" is missing").arg(s));
    }
    return s;
}

void TIvDictionary::SetLanguage(int index)
{
    // While closed, the index is stored unchecked; Open resolves and checks it later.
    if (!FActive) {
        FLanguage = index;
        return;
    }
    // The lower bound is -2, so the user and system placeholders pass along with the real indexes.
    if (index < kSystemLanguage || index >= GetLanguageCount())
        throw ERangeError(QStringLiteral("Language index %1 is out of range").arg(index));
    if (index == FLanguage)
        return;
    // Throws before it stores anything when the language is refused, so FLanguage is set only
    // after it succeeds.
    SelectLanguage(index);
    FLanguage = index;
    const int oldLocale = FLocaleId;
    SetLocale(FLanguageLocaleId);
    Changed(true, FLocaleId != oldLocale);
}

void TIvDictionary::Open()
{
    if (FActive || !CanOpen())
        return;
    // Remembers whether the system or the user locale was asked for at opening; SelectLanguage
    // takes its sublanguage proposal from that locale even after a later SetLanguage.
    FOpenedLanguage = FLanguage;
    try {
        SelectLanguage(FLanguage);
        SetLocale(FLanguageLocaleId);
        // Set before Changed so that observers and callbacks already see an active dictionary; if
        // anything throws, Close takes it back.
        FActive = true;
        Changed(true, true);
    } catch (...) {
        Close();
        throw;
    }
}

void TIvDictionary::Close()
{
    const auto translators = FTranslators;
    for (auto* translator : translators)
        translator->DictionaryClosing();
    // Cleared after the notifications, so observers still see the dictionary as active while they
    // deactivate. The rows stay loaded.
    FActive = false;
}

void TIvDictionary::UpdateLocale()
{
    if (!FActive)
        return;
    const int oldLocale = FLocaleId;
    SetLocale(FCurrent.DefaultLocaleId());
    if (FLocaleId != oldLocale)
        Changed(false, true);
}

const TIvLanguage& TIvDictionary::GetLanguageInfo(int index)
{
    if (index < 0 || index >= GetLanguageCount())
        throw ERangeError(QStringLiteral("Out of language range"));
    // The current language is returned as selected, with its chosen sublanguage; any other is read
    // afresh into FCache. Both are references to members, so a language switch changes the first
    // and a later call overwrites the second.
    if (FActive && index == FCurrentIndex)
        return FCurrent;
    FCache = ReadLanguage(index);
    return FCache;
}

bool TIvDictionary::IsRightToLeft() const
{
    return FCurrent.Type() == TIvLanguageType::ivltRightToLeft;
}

// Stricter than PassesSystemTest: the code page must be the system's own, not merely installed. On
// a system with 1252, a language with 1251 fails here but passes there if 1251 is installed.
bool TIvDictionary::IsCodePageCompatible(const TIvLanguage& language) const
{
    return IsCodePageNeutralPrimary(language.PrimaryId) || language.IsCodePageNeutral()
        || language.CodePage == 0 || language.CodePage == FProvider.SystemAnsiCodePage();
}

bool TIvDictionary::PassesSystemTest(const TIvLanguage& language) const
{
    return IsCodePageNeutralPrimary(language.PrimaryId) || language.IsCodePageNeutral()
        || language.CodePage == 0 || FProvider.IsCodePageInstalled(language.CodePage);
}

int TIvDictionary::ReplaceDefaultLocale(int localeId) const
{
    if (localeId == kUserDefaultLocaleId)
        return FProvider.UserDefaultLocaleId();
    if (localeId == kSystemDefaultLocaleId)
        return FProvider.SystemDefaultLocaleId();
    return localeId;
}

int TIvDictionary::FindLanguage(int localeId) const
{
    // Locale id 0 stands for the first language in the table; -1 is returned only when no entry
    // has the wanted primary id.
    if (localeId == 0)
        return 0;
    localeId = ReplaceDefaultLocale(localeId);
    const int primary = PrimaryLanguageId(localeId);
    const int sub = SubLanguageId(localeId);
    const QList<TIvLanguage> languages = GetLanguages();
    auto first = [&](auto&& matches) {
        for (int i = 0; i < languages.size(); ++i)
            if (languages[i].PrimaryId == primary && matches(languages[i]))
                return i;
        return -1;
    };
    // Three passes from strict to loose: an entry that names the sublanguage, one without a
    // sublanguage list, then any of the same primary. With entry 0 = (9, default 1, no list) and
    // entry 1 = (9, default 2, list {2}), locale (9, 2) gives 1 and (9, 3) gives 0.
    int found = first([&](const TIvLanguage& l) { return l.DefaultSubId == sub || l.SubLanguages.contains(sub); });
    if (found < 0)
        found = first([](const TIvLanguage& l) { return l.SubLanguages.isEmpty(); });
    if (found < 0)
        found = first([](const TIvLanguage&) { return true; });
    return found;
}

int TIvDictionary::FirstSupportedLanguage() const
{
    const QList<TIvLanguage> languages = GetLanguages();
    // A neutral native language is only the key of the rows, not a language to show.
    const int start = !languages.isEmpty() && languages.first().PrimaryId == 0 ? 1 : 0;
    for (int i = start; i < languages.size(); ++i)
        if (PassesLanguageCheck(languages[i]))
            return i;
    return -1;
}

bool TIvDictionary::PassesLanguageCheck(const TIvLanguage& language) const
{
    switch (CheckLevel) {
    case TIvCheckLevel::ivclNone:
        return true;
    case TIvCheckLevel::ivclSystem:
        return PassesSystemTest(language);
    case TIvCheckLevel::ivclCodePage:
        return IsCodePageCompatible(language);
    }
    return true;
}

bool TIvDictionary::FindLocale(int localeId, TIvLocale& locale) const
{
    // The dictionary's own locales win over the provider's for the same id. If neither knows the
    // id, the caller gets a blank locale and false.
    for (const TIvLocale& custom : GetLocales()) {
        if (custom.LocaleId() == localeId) {
            locale = custom;
            return true;
        }
    }
    const auto info = FProvider.GetLocaleInfo(localeId);
    if (!info) {
        locale = TIvLocale{};
        return false;
    }
    locale = *info;
    locale.Charset = CodePageToCharset(locale.CodePage);
    locale.Custom = 0;
    return true;
}

void TIvDictionary::SelectLanguage(int requested)
{
    int index = requested;
    if (requested == kSystemLanguage)
        index = FindLanguage(FProvider.SystemDefaultLocaleId());
    else if (requested == kUserLanguage)
        index = FindLanguage(FProvider.UserDefaultLocaleId());
    // Reached with a negative index when no language fits the system or user locale; the first one
    // that passes CheckLevel is taken instead.
    if (index < 0)
        index = FirstSupportedLanguage();
    if (index < 0)
        throw EIvMulti(QStringLiteral("System does not support any language of the dicitonary!"));
    // ReadLanguage refuses an index outside the table, whatever was stored.
    TIvLanguage language = ReadLanguage(index);

    const int base = FOpenedLanguage == kSystemLanguage ? FProvider.SystemDefaultLocaleId()
                                                        : FProvider.UserDefaultLocaleId();
    const int proposal = PrimaryLanguageId(base) == language.PrimaryId ? SubLanguageId(base)
                                                                       : language.DefaultSubId;
    // An empty list allows every sublanguage. With a user locale of (9, 2), a language 9 without a
    // list gets 2, while one with list {1} goes back to its DefaultSubId.
    const bool allowed = language.SubLanguages.isEmpty() || language.SubLanguages.contains(proposal);
    language.CurrentSubId = proposal >= 0 && allowed ? proposal : language.DefaultSubId;

    int fallback = 0;
    if (!language.SubLanguages.isEmpty())
        fallback = std::max(0, FindLanguage(MakeLocaleId(language.PrimaryId, 0)));

    if (CheckLevel == TIvCheckLevel::ivclSystem && !PassesSystemTest(language))
        throw EIvMulti(language.EnglishName + QStringLiteral(" is not supported by the system"));
    if (CheckLevel == TIvCheckLevel::ivclCodePage && !IsCodePageCompatible(language))
        throw EIvMulti(language.EnglishName + QStringLiteral(" is not supported by the code page"));

    // Stored only after every check has passed, so a refused language leaves the earlier selection
    // intact. LoadTranslations reads these members, so they must be set before Changed runs.
    FCurrentIndex = index;
    FCurrent = language;
    FFallback = fallback;
    FLanguageLocaleId = language.LanguageLocaleId();
}

void TIvDictionary::SetLocale(int localeId)
{
    // Placeholders are resolved first, so that FLocaleId holds the id that SetLanguage and
    // UpdateLocale compare to detect a change.
    localeId = ReplaceDefaultLocale(localeId);
    TIvLocale locale;
    FindLocale(localeId, locale);
    const int primary = PrimaryLanguageId(localeId);
    const int sub = SubLanguageId(localeId);
    if (CheckLevel == TIvCheckLevel::ivclSystem && !FProvider.IsCodePageInstalled(locale.CodePage))
        throw EIvMulti(Format("The locale (%d, %d) is not supported by the system", {primary, sub}));
    if (CheckLevel == TIvCheckLevel::ivclCodePage && !IsCodePageNeutralPrimary(locale.PrimaryId)
        && locale.CodePage != FProvider.SystemAnsiCodePage())
        throw EIvMulti(Format("The locale (%d, %d) is not supported by the current code page", {primary, sub}));
    FLocale = locale;
    FLocaleId = localeId;
}

void TIvDictionary::Changed(bool languageChanged, bool localeChanged)
{
    // The order matters: rows are loaded and the thread locale is set before observers translate
    // again, and the callbacks run last, even when automatic translation is off.
    if (languageChanged)
        LoadTranslations();
    if (localeChanged)
        FProvider.SetThreadLocale(FLocaleId);
    if (Options.testFlag(TIvDictionaryOption::ivdoAutoTranslate)) {
        const auto translators = FTranslators;
        for (auto* translator : translators)
            translator->DictionaryChanged(languageChanged, localeChanged);
    }
    if (languageChanged && OnLanguageChange)
        OnLanguageChange();
    if (localeChanged && OnLocaleChange)
        OnLocaleChange();
}

QString TIvDictionary::KeyOf(const TIvTranslation& row) const
{
    if (!FHasContexts)
        return row.Native;
    // For example "Open", character 127, "MainForm", "Caption". LookupInContext must build exactly
    // the same string to find the row.
    return row.Native + kKeySeparator + row.Context + row.Identifier;
}

void TIvDictionary::SetTranslations(QList<TIvTranslation> rows, bool hasContexts)
{
    FHasContexts = hasContexts;
    FRows.clear();
    FRows.reserve(rows.size());
    for (auto& row : rows)
        FRows.push_back(TRow{KeyOf(row), std::move(row)});
    std::stable_sort(FRows.begin(), FRows.end(),
                     [](const TRow& a, const TRow& b) { return QString::compare(a.Key, b.Key) < 0; });
}

const TIvDictionary::TRow* TIvDictionary::FindFirst(const QString& key, bool prefixOnly) const
{
    // The first of equal keys, so that duplicates always give the row that came first in the file.
    const auto it = std::lower_bound(FRows.begin(), FRows.end(), key, [](const TRow& row, const QString& k) {
        // Must order keys as the sort in SetTranslations does, or the bisection misses rows. Keys
        // sharing a prefix lie side by side, so the first key not below the prefix is the only one
        // to test. The pointer returned is valid until the rows are replaced.
        return QString::compare(row.Key, k) < 0;
    });
    if (it == FRows.end())
        return nullptr;
    const bool match = prefixOnly ? it->Key.startsWith(key) : it->Key == key;
    return match ? &*it : nullptr;
}

bool TIvDictionary::Lookup(const QString& native, QString& text) const
{
    // Without a context, the row whose context and identifier sort first is taken. The separator
    // in the prefix keeps "Open" from matching "Open file". When nothing matches, text is left
    // untouched.
    const TRow* row = FHasContexts ? FindFirst(native + kKeySeparator, true) : FindFirst(native, false);
    if (row)
        text = row->Translation.Text;
    return row != nullptr;
}

bool TIvDictionary::LookupInContext(const QString& native, const QString& context, QString& text,
                                    const QString& identifier) const
{
    if (!FHasContexts)
        return Lookup(native, text);
    const TRow* row = FindFirst(native + kKeySeparator + context + identifier, false);
    if (row)
        text = row->Translation.Text;
    return row != nullptr;
}

void TIvDictionary::RegisterTranslator(IIvDictionaryObserver* translator)
{
    // A second registration is ignored, so each observer is notified once per change.
    if (std::find(FTranslators.begin(), FTranslators.end(), translator) == FTranslators.end())
        FTranslators.push_back(translator);
}

void TIvDictionary::UnregisterTranslator(IIvDictionaryObserver* translator)
{
    std::erase(FTranslators, translator);
}

}  // namespace ovd
