/*
 * Checks the names of the device groups: the default each number falls back to, the names that are
 * refused, the notices sent on a change, and the stored record. Most checks go through the
 * fixture's own list, while the stream test writes that list once and reads the same bytes into
 * new lists, one for each file version tried. Validation reports through an error text, whereas
 * setting a bad name throws.
 */
#include "NodeTreeFixture.h"

#include <gtest/gtest.h>

namespace ovd::test {
namespace {

class GroupNameListTest : public NodeTreeFixture {
protected:
    // Google Test builds a new fixture for each test, so no stored name carries over from one test
    // to the next.
    TGroupNameList List;
};

TEST_F(GroupNameListTest, DefaultNamesByRange)
{
    // The cases sit at the edges of the ranges. Reserved names count from 1 again at 128, so 255
    // gives 255 - 127 = 128.
    const struct {
        int Number;
        const char* Name;
        bool User;
    } cases[] = {
        {1, "General", false},
        {2, "User Specified Group 2", true},
        {127, "User Specified Group 127", true},
        {128, "Reserved 1", false},
        {255, "Reserved 128", false},
        {0, "xRangeError, group 0 out of range", false},
        {256, "xRangeError, group 256 out of range", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(List.GetGroupName(c.Number), QString::fromLatin1(c.Name)) << c.Number;
        EXPECT_EQ(List.IsUserGroup(c.Number), c.User) << c.Number;
    }
    // For a number out of range this text has no leading x, unlike the one from GetGroupName. 130
    // gives 130 - 127 = 3.
    EXPECT_EQ(TGroupNameList::GetTranslatedDefaultGroupName(300), QStringLiteral("RangeError, group 300 out of range"));
    EXPECT_EQ(TGroupNameList::GetTranslatedDefaultGroupName(130), QStringLiteral("Reserved 3"));
}

TEST_F(GroupNameListTest, CheckGroupNameRefusesUsedAndReservedNames)
{
    // Group 6 gets a stored name so that the check below can show its default still being refused
    // to others.
    List.SetGroupName(6, QStringLiteral("Rectifiers"));
    List.SetGroupName(7, QStringLiteral("Batteries"));
    QString error;
    // Reserved defaults come after stored names, and a stored name does not free a default.
    EXPECT_FALSE(List.ValidateGroupName(5, QStringLiteral("General"), error));
    EXPECT_EQ(error, QStringLiteral("The name 'General' is reserved for group number 1."));
    EXPECT_FALSE(List.ValidateGroupName(5, QStringLiteral("User Specified Group 6"), error));
    EXPECT_EQ(error, QStringLiteral("The name 'User Specified Group 6' is reserved for group number 6."));
    EXPECT_FALSE(List.ValidateGroupName(5, QStringLiteral("Batteries"), error));
    // The message gives the holder's default name in brackets beside its number.
    EXPECT_EQ(error, QStringLiteral("The name 'Batteries' is being used by group number 7 (User Specified Group 7)."));
    // A group may take its own default, and on the next line its own stored name, without a clash.
    EXPECT_TRUE(List.ValidateGroupName(5, QStringLiteral("User Specified Group 5"), error));
    EXPECT_TRUE(List.ValidateGroupName(7, QStringLiteral("Batteries"), error));
    // Case matters.
    EXPECT_TRUE(List.ValidateGroupName(5, QStringLiteral("batteries"), error));
    // SetGroupName refuses a used name itself, so a caller that skips validation cannot store this
    // duplicate.
    EXPECT_THROW(List.SetGroupName(5, QStringLiteral("Rectifiers")), EGroupNameException);
}

TEST_F(GroupNameListTest, SetGroupNameTellsEveryPontalAndEmptyRestoresDefault)
{
    TRps& pontal = GetRpsList().AddRps(NewRps(1, TMonitorType::Pontal));
    TRps& abrin = GetRpsList().AddRps(NewRps(2, TMonitorType::Abrin));
    TRecordingObserver pontalObserver, abrinObserver;
    pontal.AddObserver(&pontalObserver);
    abrin.AddObserver(&abrinObserver);

    List.SetGroupName(5, QStringLiteral("Batteries"));
    EXPECT_EQ(List.GetGroupName(5), QStringLiteral("Batteries"));
    List.SetGroupName(5, QStringLiteral("Batteries"));  // unchanged: no notice
    List.SetGroupName(5, QString());
    EXPECT_EQ(List.GetGroupName(5), QStringLiteral("User Specified Group 5"));
    // Three calls give two notices: one for the new name and one for the return to the default.
    EXPECT_EQ(pontalObserver.Messages, (std::vector<unsigned>{WM_GROUP_NAME_CHANGED, WM_GROUP_NAME_CHANGED}));
    EXPECT_TRUE(abrinObserver.Messages.empty());
    // The observers are locals of this test and are detached before they go out of scope.
    pontal.RemoveObserver(&pontalObserver);
    abrin.RemoveObserver(&abrinObserver);
}

TEST_F(GroupNameListTest, StreamByVersion)
{
    List.SetGroupName(5, QStringLiteral("Batteries"));
    // The name holds an equals sign itself, so reading has to split at the first one: 9 and
    // "Fans=Left".
    List.SetGroupName(9, QStringLiteral("Fans=Left"));
    QByteArray bytes;
    {
        TWriter writer(bytes);
        List.WriteToStream(writer);
    }
    {
        TReader reader(bytes);
        reader.ReadIdent();
        // Only groups with a stored name are written, with CR LF between the entries and none
        // after the last.
        EXPECT_EQ(reader.ReadString(), QStringLiteral("5=Batteries\r\n9=Fans=Left"));
    }
    const struct {
        int Version;
        QString Expected5;
        QString Expected9;
    } cases[] = {
        {12, QStringLiteral("Batteries"), QStringLiteral("Fans=Left")},
        {21, QStringLiteral("Batteries"), QStringLiteral("Fans=Left")},
        // Version 11 reads the record and keeps the names held.
        {11, QStringLiteral("Kept"), QStringLiteral("User Specified Group 9")},
    };
    for (const auto& c : cases) {
        TGroupNameList read;
        // The name held beforehand shows whether the record replaced the list's contents or left
        // them alone.
        read.SetGroupName(5, QStringLiteral("Kept"));
        TReader reader(bytes);
        read.ReadFromStream(reader, c.Version);
        EXPECT_EQ(read.GetGroupName(5), c.Expected5) << c.Version;
        EXPECT_EQ(read.GetGroupName(9), c.Expected9) << c.Version;
    }
    // Before version 11 there is no record: nothing is read.
    TReader reader(bytes);
    TGroupNameList old;
    old.ReadFromStream(reader, 10);
    // The identifier is still the next thing in the stream, so the reader has not moved.
    EXPECT_EQ(reader.ReadIdent(), QStringLiteral("TGroupNameList"));
}

}  // namespace
}  // namespace ovd::test
