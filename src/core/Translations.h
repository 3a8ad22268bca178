#pragma once
// Every user-visible text passes through TranslateText or TranslateFormat. They translate through
// the main window's dictionary, else the Guardian's, else leave the text as it is.

#include "core/Format.h"

#include <QString>

namespace ovd {

// What the translation functions need of a dictionary; the dictionary component implements it.
class ITextDictionary {
public:
    virtual ~ITextDictionary() = default;
    // True while the dictionary's language data is loaded.
    virtual bool GetActive() const = 0;
    // The translation of s in the current language; s itself when there is none.
    virtual QString Translate(const QString& s) const = 0;
};

// The dictionaries of the two top-level windows, registered while those windows exist.
void SetMainWindowDictionary(const ITextDictionary* dictionary);
void SetGuardianDictionary(const ITextDictionary* dictionary);
const ITextDictionary* GetMainWindowDictionary();
const ITextDictionary* GetGuardianDictionary();

QString TranslateText(const QString& s);
// Translates the template, then formats it: the dictionary holds templates, never filled-in texts.
QString TranslateFormat(const QString& fmt, const FormatArgs& args);

}  // namespace ovd
