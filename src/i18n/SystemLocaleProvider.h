#pragma once
// Locale data of this machine: the user's locale from LC_ALL or LANG, the data of a locale from
// QLocale, code pages from iconv. Locale ids are mapped to ISO codes through a table of the
// platform's primary language ids.

#include "i18n/LocaleProvider.h"

#include <QLocale>

namespace ovd {

class TSystemLocaleProvider : public ILocaleProvider {
public:
    int UserDefaultLocaleId() const override;
    // The machine has no locale apart from the user's.
    int SystemDefaultLocaleId() const override { return UserDefaultLocaleId(); }
    int SystemAnsiCodePage() const override;
    bool IsCodePageInstalled(int codePage) const override;
    std::optional<TIvLocale> GetLocaleInfo(int localeId) const override;
    void SetThreadLocale(int localeId) override;
};

// The locale id of a POSIX locale name ("fr_CA.UTF-8"); English (United States) for "C",
// "POSIX", an empty name or a language outside the table.
int LocaleIdFromName(const QString& name);
// The QLocale of a locale id; none when the language is outside the table.
std::optional<QLocale> QLocaleFromLocaleId(int localeId);

TSystemLocaleProvider& GetSystemLocaleProvider();

}  // namespace ovd
