/*
 * Turns internal names into captions, asking the dictionary first. A translation equal to the name
 * is taken to mean that there is no entry, and the fallback text is used.
 */
#include "core/DisplayTexts.h"

#include "core/Translations.h"

namespace ovd {

QString TranslateEnumName(const QString& name, const QString& text)
{
    const QString translated = TranslateText(name);
    return translated == name ? TranslateText(text) : translated;
}

QString TranslateVariableName(const QString& name)
{
    const QString translated = TranslateText(name);
    const QLatin1String prefix("v-");
    if (translated != name || !name.startsWith(prefix) || name.size() == prefix.size())
        return translated;
    QString item = name.mid(prefix.size());
    // The group goes only if text stands on both sides of its hyphen, so "v-Voltage" still reads
    // "Voltage".
    if (const qsizetype group = item.indexOf(QLatin1Char('-')); group > 0 && group + 1 < item.size())
        item = item.mid(group + 1);
    return item.replace(QLatin1Char('-'), QLatin1Char(' '));
}

QString CommProtocolText(TCommProtocol protocol)
{
    const auto i = static_cast<std::size_t>(protocol);
    return TranslateEnumName(QString::fromLatin1(CommProtocolNames.at(i)), QString::fromLatin1(CommProtocolTexts.at(i)));
}

}  // namespace ovd
