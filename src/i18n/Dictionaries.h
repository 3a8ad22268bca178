#pragma once
// The process-wide list of dictionaries: every dictionary joins it when created and leaves it
// when destroyed. Translators find their dictionary in it by name.

#include <QString>

namespace ovd {

class TIvDictionary;

class TIvDictionaries {
public:
    static int Count();
    // The dictionary created first; none when the list is empty.
    static TIvDictionary* First();
    // Exact, case-sensitive comparison with the dictionary's name.
    static TIvDictionary* FindByName(const QString& name);

private:
    friend class TIvDictionary;
    static void Add(TIvDictionary* dictionary);
    static void Remove(TIvDictionary* dictionary);
};

// Translates s with the first dictionary of the process; s itself when there is none.
QString IvTranslate(const QString& s);
// The text the application's exception handler shows: the message translated while the first
// dictionary is active, closed with a full stop.
QString IvExceptionText(const QString& message);

}  // namespace ovd
