#pragma once
// The platform's locale data as the dictionary needs it. The program uses the system provider;
// tests hand the dictionary a fake.

#include "i18n/Language.h"

#include <optional>

namespace ovd {

class ILocaleProvider {
public:
    virtual ~ILocaleProvider() = default;

    virtual int UserDefaultLocaleId() const = 0;
    virtual int SystemDefaultLocaleId() const = 0;
    // The system's default ANSI code page: the code page of 8-bit text in "code page 0".
    virtual int SystemAnsiCodePage() const = 0;
    virtual bool IsCodePageInstalled(int codePage) const = 0;
    // The data of a locale id, with its default ANSI code page in CodePage; none when the
    // platform does not know the locale.
    virtual std::optional<TIvLocale> GetLocaleInfo(int localeId) const = 0;
    // The locale of the running program follows the dictionary's current locale.
    virtual void SetThreadLocale(int localeId) = 0;
};

}  // namespace ovd
