#pragma once
// Sets the locale's number and date formats for one test and puts the previous ones back when
// it ends, also when an assertion ends it early, so that no later test sees them.

#include "core/Format.h"

namespace ovd::test {

class TFormatSettingsGuard {
public:
    TFormatSettingsGuard() : FSaved(GetFormatSettings()) {}
    ~TFormatSettingsGuard() { SetFormatSettings(FSaved); }
    TFormatSettingsGuard(const TFormatSettingsGuard&) = delete;
    TFormatSettingsGuard& operator=(const TFormatSettingsGuard&) = delete;

    // The settings of a locale that writes "2,5".
    static void UseDecimalComma()
    {
        TFormatSettings comma = GetFormatSettings();
        comma.DecimalSeparator = QLatin1Char(',');
        SetFormatSettings(comma);
    }
    void Restore() const { SetFormatSettings(FSaved); }

private:
    const TFormatSettings FSaved;
};

}  // namespace ovd::test
