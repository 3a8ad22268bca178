/*
 * Completes a language record and derives what its numeric ids imply: code page, charset, writing
 * type and English name. Complete is the main path: it settles the sublanguage first, asks the
 * provider about the resulting locale, fills the gaps and computes the charset last, from the
 * final code page. The tables here step in where the provider has no answer, and for Chinese they
 * decide alone.
 */
#include "i18n/Language.h"

#include "i18n/LocaleProvider.h"

#include <utility>

namespace ovd {

namespace {

constexpr int kNeutral = 0;
constexpr int kDefaultSubLanguage = 1;
constexpr int kFallbackCodePage = 1252;
constexpr int kDefaultCharset = 1;

struct TCharsetRow {
    int CodePage;
    int Charset;
};

// Code page 0 has a row of its own and gives charset 0, while a code page that is not listed gives
// kDefaultCharset, 1.
constexpr TCharsetRow kCharsets[] = {
    {1252, 0},   {1250, 238}, {1251, 204}, {1253, 161}, {1254, 162},
    {1255, 177}, {1256, 178}, {1257, 186}, {874, 222},  {932, 128},
    {936, 134},  {949, 129},  {950, 136},  {1361, 130}, {1258, 163},
    {0, 0},
};

struct TQualifierRow {
    int PrimaryId;
    int CodePage;
    const char* Qualifier;
};

// Both the primary id and the code page must match, as one language can appear under two scripts.
constexpr TQualifierRow kQualifiers[] = {
    {4, 950, "Traditional"}, {4, 936, "Simplified"},
    {18, 1361, "Johab"},     {18, 949, "Wansung"},
    {26, 1250, "Latin"},     {26, 1251, "Cyrillic"},
    {44, 1254, "Latin"},     {44, 1251, "Cyrillic"},
    {67, 1254, "Latin"},     {67, 1251, "Cyrillic"},
};

// The platform's English name of some languages carries its own variant: keep the part before it.
QString CutEnglishName(const QString& name, int primaryId)
{
    // Returns the whole name when the character is absent; otherwise "Chinese (Simplified)"
    // becomes "Chinese".
    auto cutBefore = [&](QChar c) {
        const auto at = name.indexOf(c);
        return at < 0 ? name : name.left(at).trimmed();
    };
    switch (primaryId) {
    case 4:
    case 18:
        return cutBefore(QLatin1Char('('));
    case 10:
    case 20:
    case 26:
    case 44:
    case 67:
        return cutBefore(QLatin1Char(' '));
    default:
        return name;
    }
}

}  // namespace

// Languages with these ids pass the dictionary's language checks whatever their code page is.
bool IsCodePageNeutralPrimary(int primaryId)
{
    return primaryId == 0 || primaryId == 9 || primaryId == 33;
}

int CodePageToCharset(int codePage)
{
    for (const auto& row : kCharsets)
        if (row.CodePage == codePage)
            return row.Charset;
    return kDefaultCharset;
}

// The sublanguage matters only for 4, 26, 44 and 67: (26, 2) gives 1250 but (26, 3) gives 1251.
// The result is never 0.
int TableCodePage(int primaryId, int subLanguageId)
{
    switch (primaryId) {
    case 4:
        return subLanguageId == 1 || subLanguageId == 3 || subLanguageId == 5 ? 950 : 936;
    case 1: case 41:
        return 1256;
    case 5: case 14: case 21: case 24: case 27: case 28: case 36:
        return 1250;
    case 8:
        return 1253;
    case 13:
        return 1255;
    case 17:
        return 932;
    case 18:
        return 949;
    case 26:
        return subLanguageId == 1 || subLanguageId == 2 ? 1250 : 1251;
    case 2: case 25: case 34: case 35:
        return 1251;
    case 30:
        return 874;
    case 37: case 38: case 39:
        return 1257;
    case 42:
        return 1258;
    case 44: case 67:
        return subLanguageId == 2 ? 1251 : 1254;
    case 31:
        return 1254;
    default:
        return kFallbackCodePage;
    }
}

int DefaultCodePageOf(int localeId, const ILocaleProvider& provider)
{
    const int primary = PrimaryLanguageId(localeId);
    const int sub = SubLanguageId(localeId);
    // Chinese code pages follow the sublanguage, whatever the platform says.
    if (primary == 4)
        return TableCodePage(primary, sub);
    int codePage = 0;
    if (const auto info = provider.GetLocaleInfo(localeId))
        codePage = info->CodePage;
    // Covers both a locale the provider does not know and one it reports without a code page: (17,
    // 1) then gives 932 from the table.
    return codePage < 1 ? TableCodePage(primary, sub) : codePage;
}

// A platform name "Chinese (Traditional)" with id 4 and code page 950 becomes "Chinese,
// Traditional"; without a matching row only the shortened name is returned.
QString QualifiedEnglishName(const QString& platformName, int primaryId, int codePage)
{
    QString name = CutEnglishName(platformName, primaryId);
    for (const auto& row : kQualifiers)
        if (row.PrimaryId == primaryId && row.CodePage == codePage)
            return name + QStringLiteral(", ") + QLatin1String(row.Qualifier);
    return name;
}

TIvLanguageType LanguageTypeOf(int primaryId)
{
    switch (primaryId) {
    case 1: case 13: case 41:
        return TIvLanguageType::ivltRightToLeft;
    case 4: case 17: case 18:
        return TIvLanguageType::ivltFarEast;
    default:
        return TIvLanguageType::ivltPlain;
    }
}

int TIvLanguage::DefaultLocaleId() const
{
    // A neutral language's default sublanguage is 0, so its default locale id is 0.
    if (PrimaryId == kNeutral)
        return MakeLocaleId(DefaultSubId, 0);
    return MakeLocaleId(PrimaryId, DefaultSubId);
}

void TIvLanguage::Complete(const ILocaleProvider& provider)
{
    if (PrimaryId < 0)
        PrimaryId = kNeutral;
    // A neutral language has its names, flags and sublanguages overwritten, but its code page is
    // kept as it came, even 0.
    if (PrimaryId == kNeutral) {
        SubLanguages.clear();
        DefaultSubId = 0;
        Flags = kFlagCodePageNeutral;
        EnglishName = QStringLiteral("Native");
        NativeName = QStringLiteral("Native");
    } else {
        // Settled before the locale id is built, which needs a real sublanguage: the first listed
        // one, or 1 without a list.
        if (DefaultSubId <= 0)
            DefaultSubId = SubLanguages.isEmpty() ? kDefaultSubLanguage : SubLanguages.first();
        // The first listed sublanguage is asked about, even if the default differs: list {2, 1}
        // with default 1 queries sublanguage 2.
        const int localeId =
            MakeLocaleId(PrimaryId, SubLanguages.isEmpty() ? DefaultSubId : SubLanguages.first());
        if (const auto info = provider.GetLocaleInfo(localeId)) {
            // Only empty fields are filled, so values already in the record take precedence over
            // the platform's.
            if (Iso639.isEmpty())
                Iso639 = info->Iso639;
            if (Iso3166.isEmpty())
                Iso3166 = info->Iso3166;
            if (EnglishName.isEmpty())
                EnglishName = QualifiedEnglishName(info->EnglishLanguageName, PrimaryId, CodePage);
            if (NativeName.isEmpty())
                NativeName = info->NativeLanguageName;
        }
        if (CodePage == 0)
            CodePage = DefaultCodePageOf(localeId, provider);
        if (CodePage == 0)
            CodePage = kFallbackCodePage;
    }
    // Only a starting value; TIvDictionary::SelectLanguage replaces it in the language it makes
    // current.
    if (CurrentSubId == 0)
        CurrentSubId = DefaultSubId;
    Charset = CodePageToCharset(CodePage);
}

}  // namespace ovd
