// Saved page states: written as their class name and fields, read back by exactly that name
// through the table the model pages fill.

#include "PageWorld.h"

#include "core/Reader.h"
#include "core/Writer.h"

#include <gtest/gtest.h>

namespace ovd::test {
namespace {

// Puts one state factory into the table under one class name for the length of each test and
// clears it afterwards with an empty factory, so that no registration is left for the next test.
// The saved name then selects the factory, which reads the fields that follow the name from the
// same stream.
class RpsFormState : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(RegisterRpsFormState("TKembaLvdFormState", &TTabState::CreateFromStream)); }
    void TearDown() override { RegisterRpsFormState("TKembaLvdFormState", {}); }
};

TEST_F(RpsFormState, AStateIsWrittenAsItsClassNameAndFieldsAndReadBackByThatName)
{
    QByteArray bytes;
    {
        TWriter writer(bytes);
        const TTabState state(2);
        state.Clone()->SaveToWriter(writer);
        // The 99 lies directly behind the state's fields, so a factory that read a value too many
        // or too few would not leave it next in the stream.
        writer.WriteInteger(99);
    }
    TReader reader(bytes);
    const QString name = reader.ReadIdent();
    EXPECT_EQ(name, "TKembaLvdFormState");
    const auto read = CreateRpsFormState(reader, name);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(dynamic_cast<const TTabState&>(*read).Tab, 2);
    EXPECT_EQ(reader.ReadInteger(), 99) << "exactly the fields are read";
}

TEST_F(RpsFormState, AnUnknownOrUnregisteredNameGivesNothingAndReadsNothing)
{
    QByteArray bytes;
    {
        TWriter writer(bytes);
        writer.WriteInteger(5);
    }
    // The first name differs from the registered one in case alone, the second by one added
    // letter.
    for (const char* name : {"tkembalvdformstate", "TKembaLvdFormStateX", "TUnknownFormState", "TGelvoSchematicFormState"}) {
        TReader reader(bytes);
        EXPECT_EQ(CreateRpsFormState(reader, QString::fromLatin1(name)), nullptr) << name;
        EXPECT_EQ(reader.ReadInteger(), 5) << name;
    }
    EXPECT_FALSE(RegisterRpsFormState("TUnknownFormState", &TTabState::CreateFromStream));
    EXPECT_EQ(std::size(kRpsFormStateClassNames), 17u);
}

}  // namespace
}  // namespace ovd::test
