/*
 * Checks how rule specifications turn object names into object ids, what they report when that
 * fails, and that they survive being written and read back. The fixture owns a few typed items and
 * a branch and offers a lookup over them; Resolve runs one specification through it and collects
 * the messages. Resolving overwrites the names in place, so each case builds its own
 * specification. The stream tests need no fixture: they write into a byte array, read from it and
 * compare either the bytes or the single fields.
 */
#include "mib/MibTestItems.h"

#include "core/EncryptedReader.h"
#include "core/EncryptedWriter.h"
#include "mib/rules/RuleSpecs.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace ovd {
namespace {

using test::Enumeration;
using test::Primitive;

// A few items of each storage type and one branch, looked up by name ignoring case.
class RuleSpecTest : public ::testing::Test {
protected:
    RuleSpecTest()
    {
        // One item for each storage type, so that every type check in the cases below has both a
        // fitting and an unfitting object to meet.
        AddItem("c-Int", "1.1", Primitive(TSysType::stInteger, 4));
        AddItem("c-Real", "1.2", Primitive(TSysType::stReal, 4));
        AddItem("c-Text", "1.3", Primitive(TSysType::stString, 20));
        AddItem("c-Mode", "1.4", Enumeration({{"ovsd-Disabled", 0}, {"ovsd-Enabled", 1}}));
        // Entered by hand, because AddItem makes object specifications with a type, and a branch
        // is a component without one.
        FBranch = std::make_unique<TMibBranchSpec>(QStringLiteral("c-Group"), QStringLiteral("1.9"));
        FByName[QStringLiteral("c-group")] = FBranch.get();
    }

    TMibComponentLookup Lookup()
    {
        // The lookup captures the fixture, so it must not be used after the test has ended. An
        // unknown name gives null, which is how a specification learns that an object is missing.
        return [this](const QString& name) -> TMibComponentSpec* {
            auto it = FByName.find(name.toLower());
            return it == FByName.end() ? nullptr : it->second;
        };
    }

    // The messages that resolving spec reports, one per line.
    QStringList Resolve(TRuleSpec& spec)
    {
        // Gets one entry for each OnError call, so a failure reported as a heading and a detail
        // yields two entries.
        QStringList messages;
        spec.OnError = [&messages](const QString& m) { messages.append(m); };
        spec.ResolveObjectIds(Lookup());
        return messages;
    }

private:
    void AddItem(const char* name, const char* objectId, std::unique_ptr<TMibType> type)
    {
        auto spec = TMibObjectSpec::Create(QString::fromLatin1(name), QString::fromLatin1(objectId));
        // Taken before the type moves into FTypes. The type itself stays where it is on the heap,
        // so the pointer remains good after the move and when the vectors grow; the same goes for
        // the pointer in FByName.
        spec->MibType = type.get();
        FByName[QString::fromLatin1(name).toLower()] = spec.get();
        FTypes.push_back(std::move(type));
        FItems.push_back(std::move(spec));
    }

    // Declared before FItems and so destroyed after it: no item outlives the type it points to.
    std::vector<std::unique_ptr<TMibType>> FTypes;
    std::vector<TMibSpecRef<TMibObjectSpec>> FItems;
    std::unique_ptr<TMibBranchSpec> FBranch;
    std::map<QString, TMibComponentSpec*> FByName;
};

TEST_F(RuleSpecTest, ResolvedNamesBecomeObjectIds)
{
    // Written in capitals to show that case does not matter: the name is lowered to c-int, the key
    // under which AddItem stored it. The first argument ends up in Enabled and the second in
    // Value.
    TOnlyEnableIfNonZeroSpec nonZero(QStringLiteral("C-INT"), QStringLiteral("c-Real"));
    EXPECT_TRUE(Resolve(nonZero).isEmpty());
    EXPECT_EQ(nonZero.Value, "1.2");
    EXPECT_EQ(nonZero.Enabled, "1.1");

    // A branch is accepted here and gives its id like the others, while the non-zero rule refuses
    // one as its value.
    TAllZeroOrAllNonZeroSpec allZero({QStringLiteral("c-Int"), QStringLiteral("c-Real"), QStringLiteral("c-Group")});
    EXPECT_TRUE(Resolve(allZero).isEmpty());
    EXPECT_EQ(allZero.Names, QStringList({"1.1", "1.2", "1.9"}));

    // Object is not set. Resolving neither reports it nor changes it, which is why the expected
    // text ends with a space.
    TChannelUserSpec user;
    user.First = QStringLiteral("c-Int");
    user.Second = QStringLiteral("c-Real");
    EXPECT_TRUE(Resolve(user).isEmpty());
    EXPECT_EQ(user.First + ' ' + user.Second + ' ' + user.Object, "1.1 1.2 ");
}

TEST_F(RuleSpecTest, ValueEqualsStripsThePrefixOnlyForEnumerations)
{
    // c-Mode is an enumeration, so the value is looked for among its names and "ovsd-Enabled" is
    // kept as "Enabled".
    TOnlyEnableIfValueEqualsSpec overEnum(QStringLiteral("c-Int"), QStringLiteral("ovsd-Enabled"), QStringLiteral("c-Mode"));
    EXPECT_TRUE(Resolve(overEnum).isEmpty());
    EXPECT_EQ(overEnum.Equals, "Enabled");
    EXPECT_EQ(overEnum.Value, "1.4");

    // c-Real is no enumeration, so there is nothing to check the value against and it stays as
    // written, prefix included.
    TOnlyEnableIfValueEqualsSpec overInteger(QStringLiteral("c-Int"), QStringLiteral("ovsd-Enabled"), QStringLiteral("c-Real"));
    EXPECT_TRUE(Resolve(overInteger).isEmpty());
    EXPECT_EQ(overInteger.Equals, "ovsd-Enabled");

    // The prefix is cut even if the value turns out to be unknown: Equals becomes "Other". The
    // message still shows the value and the objects as they were written, not the shortened value
    // or the ids.
    TOnlyEnableIfValueEqualsSpec unknown(QStringLiteral("c-Int"), QStringLiteral("ovsd-Other"), QStringLiteral("c-Mode"));
    EXPECT_EQ(Resolve(unknown), QStringList({"OnlyEnableIfValueEquals( ENABLED c-Int VALUE c-Mode EQUALS ovsd-Other ) ",
                                             "   'ovsd-Other' is not a valid value for 'c-Mode'."}));
    EXPECT_EQ(unknown.Equals, "Other");
}

TEST_F(RuleSpecTest, FailuresReportTheirMessages)
{
    // Gives either of the two channel specifications the same four names. Input is the one that
    // cannot be found, so the two cases differ in the rule named by the message and in nothing
    // else.
    auto exChannel = [](std::unique_ptr<TExChannelSingleUseSpec> spec) {
        spec->Module = QStringLiteral("c-Int");
        spec->Input = QStringLiteral("c-Gone");
        spec->Enabled = QStringLiteral("c-Real");
        spec->Table = QStringLiteral("c-Map");
        return spec;
    };
    // Holds a function instead of a specification, since the objects are built one at a time and
    // resolving changes them.
    struct Case {
        std::function<std::unique_ptr<TRuleSpec>()> make;
        QStringList messages;
    };
    // A missing object is reported once for the whole rule, while wrong types are reported one by
    // one, so two unfitting objects give two messages. Most messages quote the names as written.
    // The all-zero and channel mapping rules build theirs after replacing what they found: "1.1,
    // c-Gone, 1.2" shows that the search also went on past the missing name.
    const Case cases[] = {
        {[] { return std::make_unique<TOnlyEnableIfNonZeroSpec>("c-Int", "c-Gone"); },
         {"Cannot find all of the objectIds for the Only enable if non zero rule. Rule applies to : c-Int and c-Gone."}},
        {[] { return std::make_unique<TOnlyEnableIfNonZeroSpec>("c-Real", "c-Text"); },
         {"OnlyEnableIfNonZero VALUE c-Text has the incorrect type.", "OnlyEnableIfNonZero ENABLED c-Real has the incorrect type."}},
        {[] { return std::make_unique<TOnlyEnableIfNonZeroSpec>("c-Mode", "c-Group"); },
         {"OnlyEnableIfNonZero VALUE c-Group has the incorrect type."}},
        {[] { return std::make_unique<TOnlyEnableIfNonNullSpec>("c-Gone", "c-Text"); },
         {"Cannot find all of the objectIds for the OnlyEnableIfNonNull. Rule applies to : c-Gone and c-Text."}},
        {[] { return std::make_unique<TOnlyEnableIfNonNullSpec>("c-Text", "c-Int"); },
         {"OnlyEnableIfNonNull VALUE c-Int has the incorrect type.", "OnlyEnableIfNonNull ENABLED c-Text has the incorrect type."}},
        {[] { return std::make_unique<TOnlyEnableIfValueEqualsSpec>("c-Gone", "x", "c-Int"); },
         {"OnlyEnableIfValueEquals( ENABLED c-Gone VALUE c-Int EQUALS x ) ", "   Cannot find all of the objectIds for this rule."}},
        {[] { return std::make_unique<TOnlyEnableIfValueEqualsSpec>("c-Int", "x", "c-Group"); },
         {"OnlyEnableIfValueEquals( ENABLED c-Int VALUE c-Group EQUALS x ) ", "   The VALUE object 'c-Group' cannot be a mib Branch."}},
        {[] { return std::make_unique<TAllZeroOrAllNonZeroSpec>(QStringList{"c-Int", "c-Gone", "c-Real"}); },
         {"Cannot find all of the objectIds for the  All Zero or All Non Zero rule. Rule applies to : 1.1, c-Gone, 1.2"}},
        {[] {
             auto s = std::make_unique<TValidIPSpec>();
             s->Address = "c-Gone";
             return s;
         },
         {"Cannot find the objectId for the ValidIP rule. Address c-Gone."}},
        {[] {
             auto s = std::make_unique<TChannelUserSpec>();
             s->First = "c-Int";
             s->Second = "c-Real";
             s->Object = "c-Gone";
             return s;
         },
         {"Cannot find all of the objectIds for the channel User rule. Channel_User rule on c-Int and c-Real, object c-Gone."}},
        {[] {
             // The missing object is Enable; the subject is quoted just to tell which rule is
             // meant.
             auto s = std::make_unique<TChannelDefSpec>();
             s->Subject = "c-Int";
             s->Enable = "c-Gone";
             return s;
         },
         {"Cannot find the Channel Enable Object : c-Gone in the MibComponentList. Channel_Def rule on c-Int."}},
        {[&] { return exChannel(std::make_unique<TExChannelSingleUseSpec>()); },
         {"Cannot find all of the objectIds for the IOMappingSingleUse rule. Module 1.1, Input c-Gone, Enabled c-Real, in table c-Map."}},
        {[&] { return exChannel(std::make_unique<TExChannelSameTypeSpec>()); },
         {"Cannot find all of the objectIds for the IOMappingSameType rule. Module 1.1, Input c-Gone, Enabled c-Real, in table c-Map."}},
        {[] {
             auto s = std::make_unique<TStaticIfFittedSpec>();
             s->Value = "c-Real";
             s->Fitted = "c-Gone";
             return s;
         },
         {"StaticIfEnabled( FITTED c-Gone VALUE c-Real ) ", "   Cannot find all of the objectIds for this rule."}},
        {[] {
             // Both objects are found, so this case gets as far as the type checks, and a failed
             // first check does not hold back the second.
             auto s = std::make_unique<TStaticIfFittedSpec>();
             s->Value = "c-Int";
             s->Fitted = "c-Real";
             return s;
         },
         {"StaticIfFitted VALUE c-Int is the incorrect type.", "StaticIfFitted FITTED c-Real is the incorrect type."}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<TRuleSpec> spec = c.make();
        // The class name is added to the output because the loop would otherwise not tell which
        // case failed.
        EXPECT_EQ(Resolve(*spec), c.messages) << spec->ClassName().toStdString();
    }
}

TEST_F(RuleSpecTest, AFailureWithoutHandlerIsSilentAndKeepsWhatResolved)
{
    // No OnError is set, so the failure must pass without calling an empty handler. The fields are
    // taken in the order First, Second, Object: First has become an id, Second fails, and Object
    // keeps its name although c-Real could be found.
    TChannelUserSpec user;
    user.First = QStringLiteral("c-Int");
    user.Second = QStringLiteral("c-Gone");
    user.Object = QStringLiteral("c-Real");
    user.ResolveObjectIds(Lookup());
    EXPECT_EQ(user.First, "1.1");
    EXPECT_EQ(user.Second, "c-Gone");
    EXPECT_EQ(user.Object, "c-Real");
}

// Every class reads back what it wrote, through the scrambling streams of interface files.
TEST(RuleSpecStream, EveryClassReadsBackWhatItWrote)
{
    // Neighbouring fields get different values on purpose: if reading swapped two of them, writing
    // them again would give other bytes. The enumeration values -3 and 300 cover a negative number
    // and one that does not fit into a byte.
    auto channelDef = std::make_unique<TChannelDefSpec>();
    channelDef->Field1 = "ch";
    channelDef->Subject = "1.2.3";
    channelDef->EnumValue = std::make_unique<TEnumValue>("ovsd-Analog", -3);
    channelDef->Flag2 = true;
    channelDef->Enable = "1.2.4";
    auto exChannel = std::make_unique<TExChannelSameTypeSpec>();
    exChannel->Module = "1.5";
    exChannel->Input = "1.6";
    exChannel->Enabled = "1.7";
    exChannel->EnumValue = std::make_unique<TEnumValue>("x-Digital", 300);
    exChannel->Field1 = "";
    exChannel->Table = "c-Map";
    auto ip = std::make_unique<TValidIPSpec>();
    ip->Field1 = "a";
    ip->Field2 = "bb";
    ip->Field3 = "ccc";
    ip->Address = "1.8";
    auto user = std::make_unique<TChannelUserSpec>();
    user->Field1 = "u1";
    user->Field2 = "u2";
    user->Object = "1.1";
    user->Second = "1.2";
    user->First = "1.3";
    auto fitted = std::make_unique<TStaticIfFittedSpec>();
    fitted->Value = "1.9";
    fitted->Fitted = "1.10";

    std::vector<std::unique_ptr<TRuleSpec>> specs;
    specs.push_back(std::make_unique<TOnlyEnableIfNonZeroSpec>("1.1", "1.2"));
    specs.push_back(std::make_unique<TOnlyEnableIfNonNullSpec>("1.3", "1.4"));
    specs.push_back(std::make_unique<TOnlyEnableIfValueEqualsSpec>("1.5", "On", "1.6"));
    specs.push_back(std::make_unique<TAllZeroOrAllNonZeroSpec>(QStringList{"1.7", "1.8", "1.9"}));
    specs.push_back(std::move(ip));
    specs.push_back(std::move(user));
    specs.push_back(std::move(channelDef));
    // Left as constructed, so that a specification with no field filled in goes through the
    // streams as well.
    specs.push_back(std::make_unique<TExChannelSingleUseSpec>());
    specs.push_back(std::move(exChannel));
    specs.push_back(std::move(fitted));

    for (const auto& spec : specs) {
        QByteArray written;
        {
            // The inner block ends the writer's life before its bytes are read.
            TEncryptedWriter writer(written);
            spec->Write(writer);
            // The test adds this marker itself. It stands directly behind the last field and shows
            // below whether reading stopped in the right place.
            writer.WriteListEnd();
        }
        TEncryptedReader reader(written);
        // Write puts the class name in front of the fields. The caller has to read it first, as
        // CreateFromReader takes the name as an argument and reads on from the fields.
        const QString className = reader.ReadString();
        EXPECT_EQ(className, spec->ClassName());
        std::unique_ptr<TRuleSpec> read = TRuleSpec::CreateFromReader(className, reader);
        ASSERT_TRUE(read) << className.toStdString();
        // Exactly the fields were read: the marker behind them is next.
        EXPECT_TRUE(reader.EndOfList()) << className.toStdString();
        QByteArray rewritten;
        {
            TEncryptedWriter writer(rewritten);
            read->Write(writer);
            writer.WriteListEnd();
        }
        // Comparing bytes covers all written fields without a comparison for each class. It relies
        // on the writer turning equal input into equal bytes.
        EXPECT_EQ(rewritten, written) << className.toStdString();
    }
}

// The round trip above would still pass if writing and reading changed their order together, which
// would make stored files unreadable. This test pins the order itself.
TEST(RuleSpecStream, ChannelDefinitionFieldsStandInTheirStoredOrder)
{
    TChannelDefSpec spec;
    spec.Field1 = "ch";
    spec.Subject = "1.2.3";
    spec.EnumValue = std::make_unique<TEnumValue>("ovsd-Analog", 7);
    // Flag1 is set and Flag2 is not, so the two booleans read at the end cannot be mistaken for
    // each other.
    spec.Flag1 = true;
    spec.Enable = "1.2.4";
    QByteArray written;
    {
        TEncryptedWriter writer(written);
        spec.Write(writer);
    }
    TEncryptedReader reader(written);
    QStringList strings;
    // The nested enumeration value writes its own class name and then its text, which makes five
    // strings in a row before the first number.
    for (int i = 0; i < 5; ++i)
        strings.append(reader.ReadString());
    EXPECT_EQ(strings, QStringList({"TChannelDefSpec", "ch", "1.2.3", "TEnumValue", "ovsd-Analog"}));
    EXPECT_EQ(reader.ReadInteger(), 7);
    EXPECT_TRUE(reader.ReadBoolean());
    EXPECT_EQ(reader.ReadString(), "1.2.4");
    EXPECT_FALSE(reader.ReadBoolean());
}

TEST(RuleSpecStream, UnknownClassNamesMakeNothing)
{
    // The stream is empty, so both names have to be refused by name alone, before any field is
    // read. TRuleSpec is the base class and cannot be made from a stream either.
    TReader reader(QByteArray{});
    EXPECT_FALSE(TRuleSpec::CreateFromReader(QStringLiteral("TRuleSpec"), reader));
    EXPECT_FALSE(TRuleSpec::CreateFromReader(QStringLiteral("TNoSuchSpec"), reader));
}

}  // namespace
}  // namespace ovd
