/*
 * Answers locale questions from a small table in memory instead of from the machine, so the
 * results do not depend on where the tests run. The constructor fills the table through Add,
 * lookups read it by locale id, and the public fields let a test change an answer after
 * construction. Requests to set the thread locale are only recorded, in call order.
 */
#pragma once
// Locale data the tests decide: a few known locales, the user's and the system's locale, the
// ANSI code page and the installed code pages.

#include "i18n/LocaleProvider.h"

#include <QList>
#include <map>

namespace ovd::test {

class TFakeLocaleProvider : public ILocaleProvider {
public:
    TFakeLocaleProvider()
    {
        Add(9, 1, "en", "US", "English", "English", 1252, 1);
        Add(9, 2, "en", "GB", "English", "English", 1252, 0);
        Add(12, 1, "fr", "FR", "French", "français", 1252, 0);
        Add(12, 3, "fr", "CA", "French", "français", 1252, 0);
        Add(7, 1, "de", "DE", "German", "Deutsch", 1252, 0);
        Add(25, 1, "ru", "RU", "Russian", "русский", 1251, 0);
        // Code page 950 is not in Installed, so this locale is known while its code page is
        // reported as not installed.
        Add(4, 1, "zh", "TW", "Chinese (Taiwan)", "中文", 950, 0);
    }

    void Add(int primary, int sub, const char* iso639, const char* iso3166, const QString& english,
             const QString& native, int codePage, int measurement)
    {
        TIvLocale l;
        l.PrimaryId = primary;
        l.SubId = sub;
        l.Iso639 = QLatin1String(iso639);
        l.Iso3166 = QLatin1String(iso3166);
        l.EnglishLanguageName = english;
        l.NativeLanguageName = native;
        l.CodePage = codePage;
        l.MeasurementSystem = static_cast<std::uint8_t>(measurement);
        // The key is built from the two ids set above, so adding the same pair again replaces the
        // earlier entry.
        Locales[l.LocaleId()] = l;
    }

    int UserDefaultLocaleId() const override { return UserLocale; }
    int SystemDefaultLocaleId() const override { return SystemLocale; }
    int SystemAnsiCodePage() const override { return AnsiCodePage; }
    bool IsCodePageInstalled(int codePage) const override { return Installed.contains(codePage); }
    std::optional<TIvLocale> GetLocaleInfo(int localeId) const override
    {
        // An id that was not added gives an empty optional, and the lookup adds nothing to the
        // table.
        const auto it = Locales.find(localeId);
        return it == Locales.end() ? std::nullopt : std::optional<TIvLocale>(it->second);
    }
    void SetThreadLocale(int localeId) override { ThreadLocales.append(localeId); }

    int UserLocale = MakeLocaleId(9, 1);
    int SystemLocale = MakeLocaleId(9, 1);
    int AnsiCodePage = 1252;
    QList<int> Installed = {1250, 1251, 1252, 1253};
    std::map<int, TIvLocale> Locales;
    QList<int> ThreadLocales;
};

}  // namespace ovd::test
