/*
 * Checks how the coded comms exceptions turn a number into message text. The fixture installs a
 * dictionary that puts angle brackets round what it translates, so the expected strings show which
 * parts of a message were translated. The tests look codes up directly, then through several
 * tables in turn, then build whole exceptions with and without an item.
 */
#include "comms/base/TarselException.h"
#include "core/Translations.h"

#include <gtest/gtest.h>

namespace ovd {
namespace {

// Marks every text it translates, so a test sees which texts went through the dictionary.
class TMarkingDictionary : public ITextDictionary {
public:
    bool GetActive() const override { return true; }
    QString Translate(const QString& s) const override
    {
        // Marked, empty and placeholder texts come back unchanged, so a text translated twice
        // still has one pair of brackets: "Default" gives "<Default>", and that gives "<Default>"
        // again.
        return s.startsWith(QLatin1Char('<')) || s.contains(QLatin1Char('%')) || s.isEmpty() ? s : QStringLiteral("<%1>").arg(s);
    }
};

class CommException : public ::testing::Test {
protected:
    void SetUp() override { SetMainWindowDictionary(&FDictionary); }
    // The dictionary is a member of the fixture, so its pointer is withdrawn before the member is
    // destroyed.
    void TearDown() override { SetMainWindowDictionary(nullptr); }

    TMarkingDictionary FDictionary;
};

// A protocol family whose own table overrides a generic code.
class EOverridingException : public ECommCodedException {
public:
    using ECommCodedException::ECommCodedException;
    static bool GetErrorText(int code, const QString& defaultText, QString& s)
    {
        static const TErrorTextEntry table[] = {{101, "Own text"}};
        // The own table wins: 101 stops here with "Own text". Any other code goes on to the base
        // lookup, which also fills in the default.
        return LookUpErrorText(code, table, s) || ECommCodedException::GetErrorText(code, defaultText, s);
    }
    static EOverridingException CreateCoded(int code) { return MakeCoded<EOverridingException>(code); }
};

TEST_F(CommException, CodesResolveToTheirTranslatedTexts)
{
    // A code without an entry returns false but still leaves the translated default in the string.
    struct {
        int code;
        bool found;
        const char* text;
    } const cases[] = {
        {101, true, "<Incorrect Application Data Format>"},
        {118, true, "<Target failed to respond.  Closing Link.>"},
        {809, true, "<Returned object is of an unexpected type>"},
        {127, false, "<Default>"},
        {129, false, "<Default>"},
        {200, false, "<Default>"},
    };
    for (const auto& c : cases) {
        QString s;
        EXPECT_EQ(ECommCodedException::GetErrorText(c.code, QStringLiteral("Default"), s), c.found) << c.code;
        EXPECT_EQ(s, QString::fromLatin1(c.text)) << c.code;
    }
}

TEST_F(CommException, TarselTableComesFirstThenTheCommsTable)
{
    QString s;
    EXPECT_TRUE(ETarselException::GetErrorText(210, QStringLiteral("Default"), s));
    EXPECT_EQ(s, QStringLiteral("<Master/Slave Comms Synchronisation Lost>"));
    EXPECT_TRUE(ETarselException::GetErrorText(111, QStringLiteral("Default"), s));
    EXPECT_EQ(s, QStringLiteral("<Connection Dropped>"));
    // The string still holds the text of 111, so a failed lookup has to overwrite it.
    EXPECT_FALSE(ETarselException::GetErrorText(211, QStringLiteral("Default"), s));
    EXPECT_EQ(s, QStringLiteral("<Default>"));
    EXPECT_EQ(ETarselException::StateErrorText(999), QStringLiteral("<Unknown TarselP communications error>"));

    // One code, two texts: the class that creates the exception decides which tables are searched.
    EXPECT_EQ(EOverridingException::CreateCoded(101).Text(), QStringLiteral("<Own text>."));
    EXPECT_EQ(ECommCodedException::CreateCoded(101).Text(), QStringLiteral("<Incorrect Application Data Format>."));
}

TEST_F(CommException, ThreeMessageForms)
{
    const ETarselException coded = ETarselException::CreateCoded(205);
    EXPECT_EQ(coded.ErrorCode(), 205);
    EXPECT_EQ(coded.Text(), QStringLiteral("<Data Received with CRC Error>."));
    // 127 has no entry, so the message falls back to a general text.
    EXPECT_EQ(ECommCodedException::CreateCoded(127).Text(), QStringLiteral("<Unknown Error>."));

    EXPECT_EQ(ETarselException::CreateAtItem(400, 32766).Text(),
              QStringLiteral("<No Application Data Received> at item ID 32766."));

    const TCodedItemRef item{QStringLiteral("Float Voltage"), 12};
    const ETarselException atObject = ETarselException::CreateAtObject(304, &item);
    EXPECT_EQ(atObject.ErrorCode(), 304);
    EXPECT_EQ(atObject.Text(), QStringLiteral("<Invalid Data> at item \"<Float Voltage>\" Data ID 12."));
    // A null item is allowed and drops the item part of the message.
    EXPECT_EQ(ETarselException::CreateAtObject(304, nullptr).Text(), QStringLiteral("<Invalid Data>."));
}

}  // namespace
}  // namespace ovd
