/*
 * Chooses a dictionary for each text at the moment of translation: the first registered one that
 * is active, the main window's before the Guardian's. Formatting comes after translation.
 */
#include "core/Translations.h"

#include <atomic>

namespace ovd {

namespace {

// Not owned: a dictionary must be unregistered with null before it is destroyed. The atomics
// protect the pointers, not the objects behind them.
std::atomic<const ITextDictionary*> gMainDictionary{nullptr};
std::atomic<const ITextDictionary*> gGuardianDictionary{nullptr};

const ITextDictionary* ActiveDictionary()
{
    if (const auto* d = gMainDictionary.load(); d && d->GetActive())
        return d;
    if (const auto* d = gGuardianDictionary.load(); d && d->GetActive())
        return d;
    return nullptr;
}

}  // namespace

void SetMainWindowDictionary(const ITextDictionary* dictionary)
{
    gMainDictionary = dictionary;
}

void SetGuardianDictionary(const ITextDictionary* dictionary)
{
    gGuardianDictionary = dictionary;
}

const ITextDictionary* GetMainWindowDictionary()
{
    return gMainDictionary;
}

const ITextDictionary* GetGuardianDictionary()
{
    return gGuardianDictionary;
}

QString TranslateText(const QString& s)
{
    const auto* dictionary = ActiveDictionary();
    // An empty text comes back as it is, without asking the dictionary.
    return dictionary && !s.isEmpty() ? dictionary->Translate(s) : s;
}

QString TranslateFormat(const QString& fmt, const FormatArgs& args)
{
    return Format(TranslateText(fmt), args);
}

}  // namespace ovd
