/*
 * Checks how texts reach the user: through the dictionaries of the main window and the guardian,
 * and through the Delphi-style Format. The dictionaries are registered globally as plain pointers,
 * so the fixture owns two fakes and unregisters them after each test. A format string is
 * translated first and filled with its arguments afterwards.
 */
#include "core/DisplayTexts.h"
#include "core/Exception.h"
#include "core/Format.h"
#include "core/Translations.h"

#include <QHash>
#include <gtest/gtest.h>

namespace ovd {
namespace {

// Returns an unknown text unchanged. Translate does not look at Active, so the code under test has
// to ask GetActive itself.
class FakeDictionary : public ITextDictionary {
public:
    bool Active = true;
    QHash<QString, QString> Texts;
    bool GetActive() const override { return Active; }
    QString Translate(const QString& s) const override { return Texts.value(s, s); }
};

class TranslationTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The fakes die with the fixture, and a pointer left registered would dangle in the next
        // test.
        SetMainWindowDictionary(nullptr);
        SetGuardianDictionary(nullptr);
    }
    FakeDictionary main_;
    FakeDictionary guardian_;
};

TEST_F(TranslationTest, WithoutADictionaryTextsStayAsTheyAre)
{
    EXPECT_EQ(TranslateText(QStringLiteral("Not available")), QStringLiteral("Not available"));
    EXPECT_EQ(TranslateFormat(QStringLiteral("%d days, %s"), {2, QStringLiteral("1:00:00")}),
              QStringLiteral("2 days, 1:00:00"));
}

TEST_F(TranslationTest, MainWindowFirstThenGuardianWhileActive)
{
    main_.Texts[QStringLiteral("Yes")] = QStringLiteral("Ja");
    guardian_.Texts[QStringLiteral("Yes")] = QStringLiteral("Oui");
    guardian_.Texts[QStringLiteral("%d days, %s")] = QStringLiteral("%d jours, %s");
    SetGuardianDictionary(&guardian_);
    EXPECT_EQ(TranslateText(QStringLiteral("Yes")), QStringLiteral("Oui"));
    EXPECT_EQ(TranslateFormat(QStringLiteral("%d days, %s"), {3, QStringLiteral("x")}), QStringLiteral("3 jours, x"));

    SetMainWindowDictionary(&main_);
    EXPECT_EQ(TranslateText(QStringLiteral("Yes")), QStringLiteral("Ja"));
    // An inactive dictionary is passed over though still registered: first the guardian's answers,
    // then the text itself.
    main_.Active = false;
    EXPECT_EQ(TranslateText(QStringLiteral("Yes")), QStringLiteral("Oui"));
    guardian_.Active = false;
    EXPECT_EQ(TranslateText(QStringLiteral("Yes")), QStringLiteral("Yes"));
}

// Names the program keeps for itself reach the user as words: the dictionary's where it has one.
TEST_F(TranslationTest, InternalNamesReadAsWords)
{
    // With no dictionary entry the leading "v-csv-" or "v-c-" is dropped and the remaining hyphens
    // become spaces. A dictionary entry is found under the full internal name and wins. A bare
    // "v-" has nothing left to show and stays whole.
    struct TCase {
        const char* Name;
        const char* Shown;
    } variables[] = {
        {"v-csv-Float-Voltage", "Float Voltage"},
        {"v-c-A", "A"},
        {"v-cs-Boost-Voltage", "Spannung"},
        // Names set by the device's elements are captions already.
        {"Alarm Report[3] Mains", "Alarm Report[3] Mains"},
        {"v-", "v-"},
    };
    main_.Texts[QStringLiteral("v-cs-Boost-Voltage")] = QStringLiteral("Spannung");
    main_.Texts[QStringLiteral("cpLisko")] = QStringLiteral("Lisko-Protokoll");
    SetMainWindowDictionary(&main_);
    for (const TCase& c : variables)
        EXPECT_EQ(TranslateVariableName(QString::fromLatin1(c.Name)), QString::fromLatin1(c.Shown)) << c.Name;
    EXPECT_EQ(CommProtocolText(cpTarselPPassthrough), QStringLiteral("TarselP Passthrough"));
    EXPECT_EQ(CommProtocolText(cpLisko), QStringLiteral("Lisko-Protokoll"));
    // The second argument is the fallback, used here because no dictionary has "pcsPending".
    EXPECT_EQ(TranslateEnumName(QStringLiteral("pcsPending"), QStringLiteral("Pending")), QStringLiteral("Pending"));
}

TEST(Format, DelphiSpecifiers)
{
    struct Case {
        const char* fmt;
        FormatArgs args;
        const char* expected;
    };
    // Precision on %d counts digits without the sign, so -7 becomes -007. -1 is shown as a 32-bit
    // value by %x and %u. Halves round away from zero (2.25 to 2.3, 2.5 to 3), and -0.001 rounded
    // to two places loses its minus sign. %1:s picks an argument by its zero-based index.
    const Case cases[] = {
        {"%d|%5d|%-5d|%.3d", {7, 7, 7, -7}, "7|    7|7    |-007"},
        {"%8.8x", {0x1A2B}, "00001A2B"},
        {"%x", {-1}, "FFFFFFFF"},
        {"%u", {-1}, "4294967295"},
        {"%s at item \"%s\" Data ID %d", {"Busy", "v", 12}, "Busy at item \"v\" Data ID 12"},
        {"%.2s|%5s", {"abc", "ab"}, "ab|   ab"},
        {"%f|%.1f|%.0f|%.2f", {1.0, 2.25, 2.5, -0.001}, "1.00|2.3|3|0.00"},
        {"%g|%g|%g", {0.5, 1e20, 123456.0}, "0.5|1E20|123456"},
        {"%e", {1234.5}, "1.23450000000000E+003"},
        {"%n", {1234567.891}, "1,234,567.89"},
        {"%1:s %0:s", {"a", "b"}, "b a"},
        {"100%%", {}, "100%"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Format(QString::fromLatin1(c.fmt), c.args), QString::fromLatin1(c.expected)) << c.fmt;

    // A missing argument and one of the wrong type both throw; a number is not turned into text
    // for %s.
    EXPECT_THROW(Format(QStringLiteral("%d"), {}), EConvertError);
    EXPECT_THROW(Format(QStringLiteral("%d"), {"text"}), EConvertError);
    EXPECT_THROW(Format(QStringLiteral("%s"), {1.5}), EConvertError);
}

}  // namespace
}  // namespace ovd
