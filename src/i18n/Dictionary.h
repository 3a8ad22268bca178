#pragma once
// The translation state of the process: the languages of the dictionary, the current language
// and locale, and the translation rows of the current language, held sorted for bisection.
// Derived classes say where languages, locales and rows come from.

#include "core/Translations.h"
#include "i18n/DictionaryObserver.h"
#include "i18n/Language.h"
#include "i18n/MLDFile.h"

#include <QFlags>
#include <QList>
#include <QString>
#include <functional>
#include <vector>

namespace ovd {

class ILocaleProvider;

enum class TIvCheckLevel { ivclNone, ivclSystem, ivclCodePage };
enum class TIvMissingTranslation { ivmtUseNative, ivmtUseNull, ivmtTagNative, ivmtRaiseException };
enum class TIvDictionaryOption {
    ivdoUpdateLocaleVariables = 0x01,
    ivdoAutoTranslate = 0x02,
    ivdoYear2000 = 0x04,
    ivdoTranslateResourceStrings = 0x08,
    ivdoRecreateMDIChild = 0x10,
};
Q_DECLARE_FLAGS(TIvDictionaryOptions, TIvDictionaryOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TIvDictionaryOptions)

class TIvDictionary : public ITextDictionary {
public:
    static constexpr int kUserLanguage = -1;
    static constexpr int kSystemLanguage = -2;

    explicit TIvDictionary(ILocaleProvider& provider);
    ~TIvDictionary() override;
    TIvDictionary(const TIvDictionary&) = delete;
    TIvDictionary& operator=(const TIvDictionary&) = delete;

    bool GetActive() const override { return FActive; }
    QString Translate(const QString& s) const override;

    const QString& DictionaryName() const { return FDictionaryName; }
    void SetDictionaryName(const QString& name) { FDictionaryName = name; }
    int Language() const { return FLanguage; }
    void SetLanguage(int index);

    TIvCheckLevel CheckLevel = TIvCheckLevel::ivclCodePage;
    TIvMissingTranslation MissingTranslation = TIvMissingTranslation::ivmtUseNative;
    TIvDictionaryOptions Options = TIvDictionaryOptions(0x1F);
    std::function<void()> OnLanguageChange;
    std::function<void()> OnLocaleChange;

    virtual int GetLanguageCount() const = 0;
    // The completed language at Index.
    virtual TIvLanguage ReadLanguage(int index) const = 0;
    virtual QList<TIvLanguage> GetLanguages() const = 0;
    virtual int GetLocaleCount() const = 0;
    virtual QList<TIvLocale> GetLocales() const = 0;
    virtual bool CanOpen() = 0;
    int GetTranslationCount() const { return static_cast<int>(FRows.size()); }

    void Open();
    void Close();
    // The locale follows the current language's default sublanguage.
    void UpdateLocale();
    // Valid until the next call for another index.
    const TIvLanguage& GetLanguageInfo(int index);

    int CurrentLanguageIndex() const { return FCurrentIndex; }
    const TIvLanguage& CurrentLanguage() const { return FCurrent; }
    int FallbackLanguage() const { return FFallback; }
    int LocaleId() const { return FLocaleId; }
    const TIvLocale& CurrentLocale() const { return FLocale; }
    // The reading order of the current language; the windows' translators apply it.
    bool IsRightToLeft() const;

    bool IsCodePageCompatible(const TIvLanguage& language) const;
    bool PassesSystemTest(const TIvLanguage& language) const;
    int FindLanguage(int localeId) const;
    int FirstSupportedLanguage() const;
    bool FindLocale(int localeId, TIvLocale& locale) const;

    bool Lookup(const QString& native, QString& text) const;
    bool LookupInContext(const QString& native, const QString& context, QString& text,
                         const QString& identifier) const;

    void RegisterTranslator(IIvDictionaryObserver* translator);
    void UnregisterTranslator(IIvDictionaryObserver* translator);

protected:
    const ILocaleProvider& Provider() const { return FProvider; }
    virtual void Changed(bool languageChanged, bool localeChanged);
    virtual void LoadTranslations() = 0;
    // Replaces the rows; equal keys keep their file order, so a lookup always finds the same one.
    void SetTranslations(QList<TIvTranslation> rows, bool hasContexts);

private:
    struct TRow {
        QString Key;
        TIvTranslation Translation;
    };

    int ReplaceDefaultLocale(int localeId) const;
    void SelectLanguage(int requested);
    void SetLocale(int localeId);
    bool PassesLanguageCheck(const TIvLanguage& language) const;
    QString KeyOf(const TIvTranslation& row) const;
    const TRow* FindFirst(const QString& key, bool prefixOnly) const;

    ILocaleProvider& FProvider;
    QString FDictionaryName;
    bool FActive = false;
    int FLanguage = kUserLanguage;
    int FOpenedLanguage = kUserLanguage;
    int FCurrentIndex = 0;
    int FFallback = 0;
    int FLocaleId = 0;
    int FLanguageLocaleId = 0;
    TIvLanguage FCurrent;
    TIvLanguage FCache;
    TIvLocale FLocale;
    bool FHasContexts = false;
    std::vector<TRow> FRows;
    std::vector<IIvDictionaryObserver*> FTranslators;
};

}  // namespace ovd
