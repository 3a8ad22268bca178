/*
 * Checks what the interface reader builds from XML, and that the same content in the .bix and .bin
 * forms loads to the same specification. Each test has its own temporary directory and catalogue;
 * it loads a file through the catalogue and looks at the result by name or as dump text. Faulty
 * input is made by replacing pieces of a good text, so that the message can be tied to one change.
 * The expected strings follow the format of DumpType and DumpComponent and have to change along
 * with them.
 */
#include "mib/readers/InterfaceFileTest.h"
#include "mib/readers/MibSpecDump.h"

#include "core/Codepage.h"
#include "mib/readers/ExtractSupportedBinFiles.h"
#include "mib/rules/NumericComparisonSpec.h"
#include "mib/rules/RuleSpecs.h"

#include <QBuffer>
#include <gtest/gtest.h>

namespace ovd {
namespace {

// The object id of the "Hesta" component itself; the ids of the other components are expected as
// this root with their positions appended.
const QString kRoot = QStringLiteral("1.3.6.1.4.1.32473.2.12");

// Failed comparisons of texts show the texts.
std::string StdText(const QString& text)
{
    return text.toStdString();
}

// Decodes the bytes with the code page before splitting them into lines, because the writer takes
// text lines and the fixtures may hold characters outside ASCII, such as a degree sign.
QByteArray ToBix(const QByteArray& text)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // A QBuffer accepts writes only once it is open; what is written lands in bytes, which is then
    // returned.
    buffer.open(QIODevice::WriteOnly);
    WriteInterfaceBix(AnsiToString(text).split('\n'), buffer);
    return bytes;
}

class XmlMibSpecReaderTest : public test::InterfaceFileTest {
protected:
    // The reference points into spec and is good only while the catalogue keeps that
    // specification.
    static const TMibObjectSpec& Item(const TIMibSpec& spec, const char* name)
    {
        return spec.GetItemSpec(QString::fromLatin1(name));
    }
};

TEST_F(XmlMibSpecReaderTest, Format9FileBuildsTypesItemsAndTables)
{
    // The fixture is stored under a name without its "-test" ending, and FileName must be the name
    // it was loaded by.
    TMibSpec& spec = Load("Hesta-MIB-21.xml", Fixture("Hesta-MIB-21-test.xml"));
    EXPECT_EQ(spec.FileName, "Hesta-MIB-21.xml");
    EXPECT_EQ(spec.MonitorType, TMonitorType::Hesta);
    EXPECT_EQ(spec.MajorVersion, 21);
    EXPECT_EQ(spec.MinorVersion, 3);

    // Types: the body decides, the built-ins come first and win over a later namesake.
    EXPECT_EQ(StdText(test::DumpType(*spec.FindMibType("Host-Data"), test::TDumpScope::Everything)),
              StdText("type Host-Data size 6..6 kind 0 sys 4 signed 1 unicode 0 nan 0 utf8 0"));
    EXPECT_EQ(StdText(test::DumpType(*spec.FindMibType("Site-Text"), test::TDumpScope::Everything)),
              StdText("type Site-Text size 20..20 kind 0 sys 2 signed 1 unicode 0 nan 0 utf8 1"));
    EXPECT_EQ(StdText(test::DumpType(*spec.FindMibType("Flags"), test::TDumpScope::Everything)),
              StdText("type Flags size 2..2 kind 0 sys 4 signed 1 unicode 0 nan 0 utf8 0"));
    EXPECT_EQ(StdText(test::DumpType(*spec.FindMibType("Level16"), test::TDumpScope::Everything)),
              StdText("type Level16 size 2..2 kind 0 sys 0 signed 0 unicode 0 nan 1 utf8 0"));
    EXPECT_EQ(StdText(test::DumpType(*spec.FindMibType("Time"), test::TDumpScope::Everything)),
              StdText("type Time size 4..4 kind 1 sys 0 signed 0 unicode 0 nan 0 utf8 0"));
    EXPECT_EQ(StdText(test::DumpType(*spec.FindMibType("Unsigned8"), test::TDumpScope::Everything)),
              StdText("type Unsigned8 size 1..1 kind 0 sys 0 signed 0 unicode 0 nan 0 utf8 0"));
    const auto* mode = dynamic_cast<const TMibEnumeratedType*>(spec.FindMibType("Mode"));
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(test::DumpType(*mode, test::TDumpScope::Everything), "type Mode size 1..1 kind 0 off=0 idle=1 test=2 on=3");
    EXPECT_EQ(mode->FindValue(0)->Hint, "Switched off");
    EXPECT_EQ(mode->FindValue(3)->Hint, "Running");

    // Positional object ids count attributes; data ids carry the RCP type bits.
    EXPECT_EQ(spec.FindMibComponent("cr-Config")->ObjectId, kRoot + ".1");
    EXPECT_EQ(spec.FindMibComponent("Hesta")->ObjectId, kRoot);
    EXPECT_EQ(Item(spec, "csv-Site-Name").ObjectId, kRoot + ".1.2");
    EXPECT_EQ(Item(spec, "csv-Password").ObjectId, kRoot + ".1.5");
    EXPECT_EQ(Item(spec, "rrt-Mode").ObjectId, kRoot + ".2");
    // 16389 is 16384 + 5: the type bits sit above the low 14 bits, which hold the command id. In
    // the same way command id 16381 becomes 32765 in the last test.
    EXPECT_EQ(Item(spec, "csv-Site-Name").DataId, 16389);
    EXPECT_FALSE(spec.HasMibComponent("rrt-Unused"));

    // The layout reads byte offset 20, bit 0, 4 items, 44 bytes. The voltage follows a 20-byte
    // text, and the four items of the command, a text, the voltage, the PIN and the password, add
    // up to 20 + 2 + 2 + 20 = 44.
    EXPECT_EQ(StdText(test::DumpComponent(Item(spec, "csv-Float-Voltage"), test::TDumpScope::Everything)),
              StdText("csv-Float-Voltage " + kRoot + ".1.3 depth 2 data 16389 pos 2 type Unsigned16 access 3 units 'V' desc "
                "'Float <b>voltage</b> of the batteries' protocol 0 temp 0 layout 20/0/4/44 decimals 2 range 40.5..60 "
                "community 0 caption ''"));
    EXPECT_EQ(Item(spec, "csv-Site-Name").Caption, "Site");
    EXPECT_EQ(Item(spec, "csv-Site-Name").Community, TMibCommunity::mcSystemUnique);
    // A Config group passes no community down in format 9.
    EXPECT_EQ(StdText(test::DumpComponent(Item(spec, "rrt-Battery-Temp"), test::TDumpScope::Everything)),
              StdText("rrt-Battery-Temp " + kRoot + ".1.6 depth 0 data 16390 pos 1 type Level16 access 1 units 'degrees C' desc "
                "'Measured at the string' protocol 0 temp 1 layout 0/0/3/7 range -5..inf community 4 caption ''"));
    // One read-write data item carried by two commands gives two components, each with only the
    // half of the access that its command uses.
    EXPECT_EQ(Item(spec, "rrt-Mode").Access, TMibAccess::maReadOnly);
    EXPECT_EQ(Item(spec, "rrw-Mode").Access, TMibAccess::maWriteOnly);
    // Offset 3 is the 2 bytes of the temperature plus the 1 byte of the mode before it.
    EXPECT_EQ(Item(spec, "rrt-Stamp").ByteOffset, 3);

    // Subtypes: a secret by its user access, a PIN by its id.
    EXPECT_EQ(Item(spec, "csv-UI-Access-PIN").MibType->Name, "Unsigned16-subtype-1");
    EXPECT_EQ(Item(spec, "csv-UI-Access-PIN").MibType->DisplayKind, TMibDisplayKind::dkPin);
    EXPECT_EQ(Item(spec, "csv-Password").MibType->Name, "Site-Text-subtype-2");
    EXPECT_EQ(Item(spec, "csv-Password").MibType->DisplayKind, TMibDisplayKind::dkSecret);
    // The counter runs through the whole specification and not per base type: the PIN took number
    // 1 and the password number 2, though their base types differ.
    EXPECT_EQ(spec.SubtypeCounter, 2);
}

TEST_F(XmlMibSpecReaderTest, TablesRulesAndConfigurationComponents)
{
    TMibSpec& spec = Load("Hesta-MIB-21.xml", Fixture("Hesta-MIB-21-test.xml"));
    const auto* rect = dynamic_cast<const TMibTableType*>(spec.FindMibType("cr-Rect"));
    ASSERT_NE(rect, nullptr);
    // A second command on the same table adds its items as further columns.
    EXPECT_EQ(StdText(test::DumpType(*rect, test::TDumpScope::Everything)),
              StdText("type cr-Rect size 0..0 kind 0 index 1 rows 16 columns cr-Rect-Index crect-Rect-Voltage crect2-Rect-Current"));
    // The index column holds the table's first number, .3.1, while the first column made from a
    // data item comes only at .3.5, after the table's attributes.
    EXPECT_EQ(rect->GetColumn(0)->ObjectId, kRoot + ".3.1");
    EXPECT_EQ(rect->GetColumn(1)->ObjectId, kRoot + ".3.5");
    EXPECT_EQ(rect->GetColumn(0)->Caption, "Num");
    EXPECT_EQ(rect->GetColumn(1)->Caption, "Voltage");
    EXPECT_EQ(rect->GetColumn(2)->Caption, "Current");
    // The index column takes the smallest community of the columns, and so does the table item.
    EXPECT_EQ(rect->GetColumn(0)->Community, TMibCommunity::mcSystemUnique);
    EXPECT_EQ(Item(spec, "cr-Rect").Community, TMibCommunity::mcSystemUnique);

    const auto* modeTable = dynamic_cast<const TMibTableType*>(spec.FindMibType("cr-Mode-Table"));
    ASSERT_NE(modeTable, nullptr);
    // The table is indexed by an enumeration, and its rows are as many as the values of Mode: off,
    // idle, test and on.
    EXPECT_EQ(modeTable->RowCount, 4);
    // Its degree sign is written in the code page: the units keep that spelling, a temperature all the same.
    const TMibTableColumnSpec& flags = spec.GetColumnSpec("rmt-Mode-Flags");
    EXPECT_EQ(StdText(test::DumpComponent(flags, test::TDumpScope::Everything)),
              StdText("rmt-Mode-Flags " + kRoot + ".4.3 depth 0 data 16394 pos 0 type Flags access 1 units '\u00b0C' desc '' "
                "protocol 0 temp 1 layout 0/0/0/0 community 4 caption 'Flags' table cr-Mode-Table block 1"));
    EXPECT_EQ(modeTable->GetColumn(0)->Caption, "Mode");

    // Each entry is written as name:depth, so the flat list also shows the nesting: the csv items
    // at depth 2 belong to "cr-Config" at depth 1. The order counts too.
    QStringList configuration;
    for (int i = 0; i < spec.GetConfigurationComponentCount(); ++i) {
        const TMibComponentSpec* c = spec.GetConfigurationComponent(i);
        configuration << c->ComponentName + ':' + QString::number(c->Depth);
    }
    // The readings are absent. Of the two tables only "cr-Rect", with its system-unique community,
    // is listed; "cr-Mode-Table", whose column has community 4, is not.
    EXPECT_EQ(configuration.join(' '), "Hesta:0 cr-Config:1 csv-Site-Name:2 csv-Float-Voltage:2 csv-UI-Access-PIN:2 "
                                       "csv-Password:2 cr-Rect:1");

    // Rules name items by their ids, whatever the command prefix.
    ASSERT_EQ(spec.GetRuleSpecCount(), 2);
    const auto* enable = dynamic_cast<const TOnlyEnableIfNonZeroSpec*>(spec.GetRuleSpec(0));
    ASSERT_NE(enable, nullptr);
    // Under the group .1 the voltage sits at .1.3 and the PIN at .1.4, between the voltage and the
    // password at .1.5.
    EXPECT_EQ(enable->Value, kRoot + ".1.3");
    EXPECT_EQ(enable->Enabled, kRoot + ".1.4");
    const auto* zero = dynamic_cast<const TAllZeroOrAllNonZeroSpec*>(spec.GetRuleSpec(1));
    ASSERT_NE(zero, nullptr);
    EXPECT_EQ(zero->Names, QStringList({kRoot + ".1.3", kRoot + ".1.4"}));
}

// A table rule: each row compares its own cells, a scalar every row shares, when the row's enable
// cell is on. It reads from both XML forms and survives the object-stream form.
TEST_F(XmlMibSpecReaderTest, ATableCompareNamesItsTableColumnsAndScalarsByTheirIds)
{
    // Puts the rule after the fixture's own two, so it is the third in the specification and is
    // found at index 2. The fixture is read afresh for each call, and no change carries over to
    // the next.
    const auto withRule = [](const char* rule) {
        QByteArray text = Fixture("Hesta-MIB-21-test.xml");
        text.replace("</Rules>", QByteArray(rule) + "\n  </Rules>");
        return text;
    };
    // The table is written "rect" although its id is "Rect": ids are matched without regard to
    // case. The comparison sign has to be escaped, since a bare "<" may not stand in an XML
    // attribute.
    const QByteArray text = withRule(
        "<Rule id=\"Table-Compare\" Table=\"rect\" Enable=\"Rect-Current\" Expression=\"Rect-Voltage &lt; Float-Voltage * 2\"/>");
    TMibSpec& spec = Load("Hesta-MIB-21.xml", text);
    ASSERT_EQ(spec.GetRuleSpecCount(), 3);
    const auto* table = dynamic_cast<const TNumericComparisonTableSpec*>(spec.GetRuleSpec(2));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->TableName, "cr-Rect");
    EXPECT_EQ(table->EnableColumn, spec.GetColumnSpec("crect2-Rect-Current").ObjectId);
    QStringList operands;
    table->GetOperandObjectIds(operands);
    // A column operand is given by the column's object id and a scalar by its own. The factor 2 is
    // a constant and so does not appear among the operands.
    EXPECT_EQ(operands, QStringList({spec.GetColumnSpec("crect-Rect-Voltage").ObjectId, kRoot + ".1.3"}));
    EXPECT_EQ(table->Operator, "<");
    // The catalogue takes in two more files here while spec is still being read, so a load must
    // leave the specifications loaded earlier where they are.
    EXPECT_EQ(test::DumpSpec(Load("Hesta-MIB-21.bix", ToBix(text))).mid(1), test::DumpSpec(spec).mid(1));
    // Written from the loaded specification and not from the text, so this checks writer and
    // reader together. The version line is compared as well this time.
    const QByteArray bin = test::WriteBinMibSpec(spec);
    EXPECT_EQ(test::DumpSpec(Load("Hesta-MIB-21.bin", bin), test::TDumpScope::BinForm),
              test::DumpSpec(spec, test::TDumpScope::BinForm));

    struct TCase {
        const char* rule;
        const char* message;
    };
    // Each rule breaks one thing about the working one: the table, the enable column, an operand,
    // a missing attribute or the operator. The last has no operator at all, and the message then
    // quotes the whole expression.
    const TCase cases[] = {
        {"<Rule id=\"Table-Compare\" Table=\"Nope\" Enable=\"Rect-Current\" Expression=\"Rect-Voltage &lt; 5\"/>",
         "Cannot find the table of the TableCompare rule : Nope."},
        // A group or a scalar is no table.
        {"<Rule id=\"Table-Compare\" Table=\"Config\" Enable=\"Rect-Current\" Expression=\"Rect-Voltage &lt; 5\"/>",
         "Cannot find the table of the TableCompare rule : Config."},
        // A scalar cannot enable a row: no row would ever be checked.
        {"<Rule id=\"Table-Compare\" Table=\"Rect\" Enable=\"UI-Access-PIN\" Expression=\"Rect-Voltage &lt; 5\"/>",
         "Cannot find the ObjectIds for the TableCompare rule : UI-Access-PIN."},
        // Another table's column is no operand of this one.
        {"<Rule id=\"Table-Compare\" Table=\"Rect\" Enable=\"Rect-Current\" Expression=\"Mode-Flags &lt; 5\"/>",
         "Cannot find the ObjectIds for : Mode-Flags."},
        {"<Rule id=\"Table-Compare\" Table=\"Rect\" Expression=\"Rect-Voltage &lt; 5\"/>",
         "\"@Enable\" Node is expected under the \"Interface\\Rules\\Rule\"."},
        {"<Rule id=\"Table-Compare\" Table=\"Rect\" Enable=\"Rect-Current\" Expression=\"Rect-Voltage\"/>",
         "The Compare rule operator must be one of : = , < , <= , > , >= or <>.  : Rect-Voltage."},
    };
    // The good file is already loaded under this very name, so the unchanged count means that a
    // refused load neither adds a specification nor takes away the earlier one.
    for (const TCase& c : cases)
        EXPECT_EQ(LoadError("Hesta-MIB-21.xml", withRule(c.rule)), c.message) << c.rule;
}

// Tables may share column ids: a command that names its table finds its columns among that
// table's own, whatever other tables or scalars of the same id come first.
TEST_F(XmlMibSpecReaderTest, ACommandNamingItsTableFindsTheColumnsOfThatTable)
{
    // "Latest" occurs three times, as a scalar and in both tables, and the two tables list their
    // columns in opposite order and with different types. A lookup that took the first match would
    // give a wrong object id or a wrong type.
    const QByteArray text = R"(<Interface format="9" version="5.0">
  <Types/>
  <DataItems>
    <DataItem id="Latest" type="Unsigned16" access="read-only"/>
    <Table id="Weekly" indexType="Unsigned8" minIndex="1" maxIndex="4">
      <DataItem id="Latest" type="Unsigned16" access="read-only"/>
      <DataItem id="Exists" type="Boolean" access="read-only"/>
    </Table>
    <Table id="Yearly" indexType="Unsigned8" minIndex="1" maxIndex="4">
      <DataItem id="Exists" type="Boolean" access="read-only"/>
      <DataItem id="Latest" type="Unsigned32" access="read-only"/>
    </Table>
  </DataItems>
  <Protocols>
    <TarselP>
      <Command commandId="1" name="e"><Data>Latest</Data></Command>
      <Command commandId="2" name="w" table="true" tableId="weekly"><Data>Latest</Data><Data>Exists</Data></Command>
      <Command commandId="3" name="y" table="true" tableId="Yearly"><Data>Latest</Data></Command>
      <Command commandId="4" name="y2" table="true" tableId="Yearly"><Data>Exists</Data></Command>
    </TarselP>
  </Protocols>
</Interface>
)";
    TMibSpec& spec = Load("Hesta-MIB-21.xml", text);
    EXPECT_EQ(Item(spec, "re-Latest").ObjectId, kRoot + ".1");
    // A table's four attributes take its first numbers.
    EXPECT_EQ(spec.GetColumnSpec("rw-Latest").ObjectId, kRoot + ".2.5");
    EXPECT_EQ(spec.GetColumnSpec("rw-Exists").ObjectId, kRoot + ".2.6");
    // In Yearly "Exists" comes first and takes .3.5, which leaves .3.6 for "Latest"; the type
    // Unsigned32 also tells it from its namesakes, which are Unsigned16.
    EXPECT_EQ(spec.GetColumnSpec("ry-Latest").ObjectId, kRoot + ".3.6");
    EXPECT_EQ(spec.GetColumnSpec("ry-Latest").MibType->Name, "Unsigned32");
    EXPECT_EQ(spec.GetColumnSpec("ry2-Exists").ObjectId, kRoot + ".3.5");
    const auto* yearly = dynamic_cast<const TMibTableType*>(spec.FindMibType("cr-Yearly"));
    ASSERT_NE(yearly, nullptr);
    // The columns stand in the order of the table's own definition: "ry2-Exists" precedes
    // "ry-Latest" although its command comes later. The index runs from 1 to 4, which makes 4
    // rows.
    EXPECT_EQ(StdText(test::DumpType(*yearly, test::TDumpScope::Everything)),
              StdText("type cr-Yearly size 0..0 kind 0 index 1 rows 4 columns cr-Yearly-Index ry2-Exists ry-Latest"));
    // Both XML forms and the object-stream form agree.
    EXPECT_EQ(test::DumpSpec(Load("Hesta-MIB-21.bix", ToBix(text))).mid(1), test::DumpSpec(spec).mid(1));
    EXPECT_EQ(test::DumpSpec(Load("Hesta-MIB-21.bin", test::WriteBinMibSpec(spec)), test::TDumpScope::BinForm),
              test::DumpSpec(spec, test::TDumpScope::BinForm));

    struct TCase {
        const char* from;
        const char* to;
        const char* message;
    };
    // The command writes "weekly", but the message shows "Weekly", the spelling of the table's own
    // id. A table that is not found is quoted as the command wrote it.
    const TCase cases[] = {
        {"tableId=\"weekly\"", "tableId=\"Monthly\"", "Table not found \"Monthly\"."},
        {"<Data>Latest</Data><Data>Exists</Data>", "<Data>Latest</Data><Data>Missing</Data>",
         "DataItem not found \"Missing\" in table \"Weekly\"."},
        // A scalar is no column of the table.
        {"tableId=\"weekly\"><Data>Latest</Data><Data>Exists</Data>", "tableId=\"weekly\"><Data>Latest</Data><Data>Nope</Data>",
         "DataItem not found \"Nope\" in table \"Weekly\"."},
    };
    for (const TCase& c : cases) {
        // A fresh copy for each case, so that the replacements do not add up.
        QByteArray bad = text;
        bad.replace(c.from, c.to);
        EXPECT_EQ(LoadError("Hesta-MIB-21.xml", bad), c.message) << c.from;
    }
}

TEST_F(XmlMibSpecReaderTest, Format8GroupsPassCommunitiesAndDuplicatesGiveWayToLargerDataItems)
{
    TMibSpec& spec = Load("Hesta-MIB-22.xml", Fixture("Hesta-MIB-22.xml"));
    EXPECT_EQ(Item(spec, "cbig-Shared-A").Community, TMibCommunity::mcSystemShared);
    EXPECT_EQ(Item(spec, "cbig-Unique-B").Community, TMibCommunity::mcSystemUnique);
    EXPECT_EQ(Item(spec, "c-Own").Community, TMibCommunity::mcMonitorUnique);
    EXPECT_EQ(Item(spec, "r-Now").Community, TMibCommunity::mcRealTime);
    // No type bits are added here: the data id is a plain 5, where the other fixture gives 16389.
    EXPECT_EQ(Item(spec, "r-Now").DataId, 5);
    EXPECT_EQ(Item(spec, "cp1-User-Password").MibType->DisplayKind, TMibDisplayKind::dkPassword);
    // The second password gets a subtype of its own, number 2, and does not share the one made for
    // the first.
    EXPECT_EQ(Item(spec, "cp2-User-Password").MibType->Name, "Unsigned16-subtype-2");

    QStringList configuration;
    for (int i = 0; i < spec.GetConfigurationComponentCount(); ++i)
        configuration << spec.GetConfigurationComponent(i)->ComponentName + ':'
                             + QString::number(spec.GetConfigurationComponent(i)->Depth);
    // "cone-Shared-A" travels alone and gives way; the two passwords travel alike and both stay.
    EXPECT_EQ(configuration.join(' '), "Hesta:0 cr-ICE-Config:1 cbig-Shared-A:2 cr-Config:2 cbig-Unique-B:3 "
                                       "cp1-User-Password:3 cp2-User-Password:3");
    // Giving way concerns only the configuration list; the item stays in the specification and can
    // still be found by name.
    EXPECT_TRUE(spec.HasMibComponent("cone-Shared-A"));
}

TEST_F(XmlMibSpecReaderTest, BinaryFormLoadsToTheSameSpecification)
{
    const QByteArray text = Fixture("Hesta-MIB-21-test.xml");
    // The dump is text taken at once, so the comparisons below do not depend on the loaded
    // specification any more.
    const QStringList fromXml = test::DumpSpec(Load("Hesta-MIB-21.xml", text));
    const QStringList fromBix = test::DumpSpec(Load("Hesta-MIB-21.bix", ToBix(text)));
    EXPECT_EQ(fromBix.mid(1), fromXml.mid(1));
    // Both names carry the same version, and here the whole dump is compared, with the version and
    // model line.
    EXPECT_EQ(test::DumpSpec(Load("Hesta-MIB-22.bix", ToBix(Fixture("Hesta-MIB-22.xml")))),
              test::DumpSpec(Load("Hesta-MIB-22.xml", Fixture("Hesta-MIB-22.xml"))));
}

TEST_F(XmlMibSpecReaderTest, DamagedFilesFailWithTheirMessageAndLeaveNothingBehind)
{
    const QByteArray good = Fixture("Hesta-MIB-21-test.xml");
    struct TCase {
        const char* from;
        const char* to;
        const char* message;
    };
    // Each case replaces from by to in the good file and expects the whole message. Node paths in
    // the messages start at the root element and are joined by backslashes.
    const TCase cases[] = {
        {"format=\"9\"", "format=\"7\"", "Unknown format: \"7\"."},
        {"format=\"9\"", "format=\"10\"", "Unknown format: \"10\"."},
        {"format=\"9\" ", "", "\"@format\" Node is expected under the \"Interface\"."},
        {"<Time32/>", "<Clock32/>", "Unexpected Type \"Interface\\Types\\Type\\Clock32\"."},
        {"<Data>Mode</Data></Command>", "<Data>Missing</Data></Command>", "DataItem not found \"Missing\"."},
        {"type=\"Mode\" access=\"read-write\"", "type=\"Nope\" access=\"read-write\"", "Type \"Nope\" is not found."},
        {"operation=\"get\"", "operation=\"fetch\"", "Unknown access type \"read-write\", cmd op \"fetch\"."},
        {"<TarselP rcpTypeIdBits=\"2\">", "<Snmp><TarselP rcpTypeIdBits=\"2\">", "Unexpected note under \"Protocols\": Snmp."},
        {"Only-Enable-If-Non-Zero", "Only-Sometimes", "Unsupported rule: \"Only-Sometimes\"."},
        {" indexType=\"Unsigned8\"", "", "@indexType attribute not found on table Rect."},
        {"indexType=\"Mode\"", "indexType=\"Nope\"", "IndexType \"Nope\" is not found."},
        {"indexType=\"Mode\"", "minIndexRef=\"Nope\"", "@minIndexRef=\"Nope\" but this dataitem is not found."},
        {"<DataItem id=\"Rect-Current\"", "<Group id=\"x\"/><DataItem id=\"Rect-Current\"",
         "\"Group\" Node is unexpected to be under the \"Table\"."},
        {"maxIndex=\"16\"", "maxIndex=\"-16\"", "\"Interface\\DataItems\\Table\" Node has an unusable index range."},
    };
    for (const TCase& c : cases) {
        QByteArray bad = good;
        // If from does not occur in the fixture, the file stays good and LoadError returns "(no
        // error)", so a case that has lost its target fails and does not pass unnoticed.
        bad.replace(c.from, c.to);
        // The extra opening tag needs its closing one, or the text would no longer be well-formed
        // XML and could fail for that reason and not for the unexpected node.
        if (QByteArray(c.to).startsWith("<Snmp>"))
            bad.replace("</TarselP>", "</TarselP></Snmp>");
        EXPECT_EQ(LoadError("Hesta-MIB-21.xml", bad), c.message) << c.from;
    }
    // Rules see scalars only: a column is no item for them.
    QByteArray columnRule = good;
    // The rule now names a table column in place of the PIN. Only the beginning of the message is
    // compared.
    columnRule.replace("<Value id=\"UI-Access-PIN\"/>", "<Value id=\"Rect-Voltage\"/>");
    EXPECT_TRUE(LoadError("Hesta-MIB-21.xml", columnRule).starts_with("Rule processing error: \""));
    // A UTF-8 byte order mark is not skipped. Its first byte, EF, is read as a character of the
    // code page, and that character in UTF-8 is the pair C3 AF of the expected text; position 0 is
    // the very start of the file.
    EXPECT_EQ(LoadError("Hesta-MIB-21.xml", "\xEF\xBB\xBF" + good),
              "Unexpected character '\xC3\xAF' at 0. Expecting Start of Tag '<'.");
    // Cutting 7 bytes off the end leaves a file that starts well and runs out while being read.
    const QByteArray bix = ToBix(good);
    EXPECT_EQ(LoadError("Hesta-MIB-21.bix", bix.left(bix.size() - 7)), "Stream read error.");
    // The same name loads after all the failures, and a count of 1 shows that none of them left a
    // specification behind.
    Load("Hesta-MIB-21.xml", good);
    EXPECT_EQ(FCatalogue.GetSpecCount(), 1);
}

// Replies are matched by data id and object id: an item of the file at the place of a built-in
// item would take the built-in's replies. The built-in item itself may be described.
TEST_F(XmlMibSpecReaderTest, AnItemAtTheIdsOfABuiltInItemOfAnotherNameIsRefused)
{
    // The group's id attribute takes .4.1, so its items get .4.2, .4.3 and .4.4, the last for
    // "Reset-Config". The group goes in ahead of "Mode-Table", which moves on from .4 to .5.
    QByteArray file = Fixture("Hesta-MIB-21-test.xml");
    // The group is the fourth child of the items, its third item sits at .4.4.
    file.replace("<Table id=\"Mode-Table\"",
                 "<Group id=\"Ctl\"><DataItem id=\"Spare-A\" type=\"Unsigned8\" access=\"read-only\"/>"
                 "<DataItem id=\"Spare-B\" type=\"Unsigned8\" access=\"read-only\"/>"
                 "<DataItem id=\"Reset-Config\" type=\"No-Data\" access=\"write-only\"/></Group>"
                 "<Table id=\"Mode-Table\"");
    struct TCase {
        const char* command;
        const char* item;     // read, under this name
        const char* message;  // or refused so
    };
    // Data id 32765 is command id 16381 plus 16384. A clash needs the same data id, the same
    // object id and another name. The second case leaves out the command's name and so arrives at
    // the built-in name itself; the last two change the data id or the place.
    const TCase cases[] = {
        {"<Command commandId=\"16381\" name=\"x\"><Data>Reset-Config</Data></Command>", nullptr,
         "The item \"rx-Reset-Config\" has the data id 32765 and object id 1.3.6.1.4.1.32473.2.12.4.4 of the built-in "
         "item \"r-Reset-Config\"."},
        {"<Command commandId=\"16381\"><Data>Reset-Config</Data></Command>", "r-Reset-Config", nullptr},
        // Another data id or another place answers other replies.
        {"<Command commandId=\"16380\" name=\"x\"><Data>Reset-Config</Data></Command>", "rx-Reset-Config", nullptr},
        {"<Command commandId=\"16381\" name=\"x\"><Data>Spare-B</Data></Command>", "rx-Spare-B", nullptr},
    };
    // Each accepted file gets a version, and so a file name, of its own, from 30 up, because the
    // earlier ones stay in the catalogue.
    int version = 30;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.command);
        QByteArray changed = file;
        changed.replace("</TarselP>", QByteArray(c.command) + "</TarselP>");
        // Exactly one of message and item is set in each case: a message means the file must be
        // refused, otherwise item names the component to be found.
        if (c.message) {
            EXPECT_EQ(LoadError("Hesta-MIB-21.xml", changed), c.message);
            // The check must hold for both XML forms and give the same words in each.
            EXPECT_EQ(LoadError("Hesta-MIB-21.bix", ToBix(changed)), c.message);
        } else {
            const TMibSpec& spec = Load(QStringLiteral("Hesta-MIB-%1.xml").arg(version++), changed);
            EXPECT_TRUE(spec.ComponentExists(QString::fromLatin1(c.item)));
        }
    }
}

}  // namespace
}  // namespace ovd
