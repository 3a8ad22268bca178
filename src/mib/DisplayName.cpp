/*
 * Turns a dashed MIB name into a caption: dashes become spaces, each word gets a capital, and a
 * fixed list then restores the spelling of abbreviations and units.
 */
#include "mib/DisplayName.h"

#include <array>
#include <utility>

namespace ovd {

namespace {

// Whole words that keep their own spelling in captions, replaced in this order.
const std::array<std::pair<const char*, const char*>, 16> kCanonicalWords = {{
    {" lvd ", " LVD "},
    {" lvd1 ", " LVD1 "},
    {" lvd2 ", " LVD2 "},
    {" atd ", " ATD "},
    {" ac ", " AC "},
    {" dc ", " DC "},
    {" mov ", " MOV "},
    {" acd ", " ACD "},
    {" mii ", " MII "},
    {" tarselp ", " TarselP "},
    {" ovsd ", " OVSD "},
    {" sms ", " SMS "},
    {" ai ", " AI "},
    {" di ", " DI "},
    {" do ", " DO "},
    {" mmh2o ", " mmH2O "},
}};

}  // namespace

QString MakeDisplayName(const QString& name, bool stripPrefix)
{
    QString s = name;
    // Without a dash indexOf gives -1, so zero characters are removed and the name stays whole.
    if (stripPrefix)
        s.remove(0, s.indexOf(QLatin1Char('-')) + 1);
    if (s.isEmpty())
        return s;
    s[0] = s[0].toUpper();
    for (int dash = s.indexOf(QLatin1Char('-')); dash >= 0; dash = s.indexOf(QLatin1Char('-'), dash)) {
        s[dash] = QLatin1Char(' ');
        if (dash + 1 < s.size())
            s[dash + 1] = s[dash + 1].toUpper();
    }
    // The listed words carry a space on both sides, so this padding lets the first and last words
    // match too.
    s = QLatin1Char(' ') + s + QLatin1Char(' ');
    for (const auto& [word, canonical] : kCanonicalWords)
        s.replace(QLatin1String(word), QLatin1String(canonical), Qt::CaseInsensitive);
    return s.trimmed();
}

}  // namespace ovd
