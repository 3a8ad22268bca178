/*
 * Keeps the dictionaries in order of creation and names them, without owning them. The free
 * functions at the end translate through the oldest one still alive, and return the text
 * untranslated when there is none.
 */
#include "i18n/Dictionaries.h"

#include "i18n/Dictionary.h"

#include <algorithm>
#include <vector>

namespace ovd {

namespace {

const QString kNamePrefix = QStringLiteral("Dictionary");

std::vector<TIvDictionary*>& List()
{
    static std::vector<TIvDictionary*> list;
    return list;
}

}  // namespace

int TIvDictionaries::Count()
{
    return static_cast<int>(List().size());
}

TIvDictionary* TIvDictionaries::First()
{
    return List().empty() ? nullptr : List().front();
}

TIvDictionary* TIvDictionaries::FindByName(const QString& name)
{
    for (auto* dictionary : List())
        if (dictionary->DictionaryName() == name)
            return dictionary;
    return nullptr;
}

void TIvDictionaries::Add(TIvDictionary* dictionary)
{
    int number = Count() + 1;
    // The count is only a starting guess: with Dictionary1 gone and Dictionary2 left, it proposes
    // 2, finds it taken and settles on 3.
    while (FindByName(kNamePrefix + QString::number(number)))
        ++number;
    List().push_back(dictionary);
    dictionary->SetDictionaryName(kNamePrefix + QString::number(number));
}

void TIvDictionaries::Remove(TIvDictionary* dictionary)
{
    std::erase(List(), dictionary);
}

QString IvTranslate(const QString& s)
{
    const auto* dictionary = TIvDictionaries::First();
    return dictionary ? dictionary->Translate(s) : s;
}

QString IvExceptionText(const QString& message)
{
    const auto* dictionary = TIvDictionaries::First();
    QString text = dictionary && dictionary->GetActive() ? dictionary->Translate(message) : message;
    // Compares character codes: letters and digits lie above '.' and get a full stop, while a
    // closing '.', '!' or ')' stays as it is.
    if (!text.isEmpty() && text.back() > QLatin1Char('.'))
        text += QLatin1Char('.');
    return text;
}

}  // namespace ovd
