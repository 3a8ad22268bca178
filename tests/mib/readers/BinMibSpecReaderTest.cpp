/*
 * Tests the binary MIB specification format from both ends. Some files come from writing an XML
 * specification, others are built field by field, and all go through the fixture's Load or
 * LoadError. The first test compares the specification read back with its source. The second pins
 * the byte layout of each record class by loading a hand-made file and then writing each object
 * again. The last test damages files in one way at a time and checks the exact message, so a
 * changed wording fails here as well.
 */
#include "mib/readers/InterfaceFileTest.h"
#include "mib/readers/MibSpecDump.h"

namespace ovd {
namespace {

class BinMibSpecReaderTest : public test::InterfaceFileTest {
protected:
    // The content is put under one fixed name, which the expected messages repeat and whose model
    // matches the Gelvo header that Collections writes.
    std::string LoadError(const QByteArray& content) { return InterfaceFileTest::LoadError("Gelvo-MIB-20.bin", content); }

    // A specification read from the reader tests' XML fixture, to be written in the object-stream form.
    TMibSpec& XmlSpec() { return Load("Hesta-MIB-21.xml", Fixture("Hesta-MIB-21-test.xml")); }

    // A stream of the given collections only, written by write.
    static QByteArray Collections(const std::function<void(TEncryptedWriter&)>& write)
    {
        // This must stay the same as in RecordBytes: the coder is set before the first write,
        // since a change after that would come too late for the header.
        QByteArray bytes;
        TEncryptedWriter writer(bytes);
        writer.SCoder().SetSkipFirstMix(false);
        writer.WriteString(QStringLiteral("MIB specification"));
        // The order is format version, major version, minor version, monitor type. Here 20 and 0
        // give version 20.0, and the type is stored as its ordinal number.
        for (int value : {BinMibSpecFormatVersion, 20, 0, Ord(TMonitorType::Gelvo)})
            writer.WriteInteger(value);
        // The format has a list of its own between the header and the collections. Left empty, it
        // still needs its begin and end marks, or the reader would take the collections for it.
        writer.WriteListBegin();
        writer.WriteListEnd();
        // The outer list holds the collections, each a name followed by its own list. The write
        // callback supplies those pairs, and this function closes the outer list.
        writer.WriteListBegin();
        write(writer);
        writer.WriteListEnd();
        return bytes;
    }
};

TEST_F(BinMibSpecReaderTest, FileWrittenByTheClassesLoadsIntoTheSameSpecification)
{
    TMibSpec& xml = XmlSpec();
    // One default of each stored kind: text, real and integer. The negative number shows that the
    // sign survives the round trip.
    xml.GetItemSpec("csv-Site-Name").DefaultValue = QStringLiteral("North");
    xml.GetItemSpec("csv-Float-Voltage").DefaultValue = 2.5F;
    xml.GetItemSpec("rrt-Stamp").DefaultValue = -7;
    // The XML fixture's item is given an access level by hand so that a nested item record gets
    // written too. Its type pointer is looked up in the same specification that will own it.
    auto guard = TMibObjectSpec::Create("c-Access-Level", "1.2.3");
    guard->TypeName = QStringLiteral("Unsigned8");
    guard->MibType = xml.FindMibType(guard->TypeName);
    // Ownership passes to the item here, so guard must not be used afterwards.
    xml.GetItemSpec("csv-Float-Voltage").SetAccessLevelSpec(std::move(guard));

    // The XML specification is written and read straight back. Both stay in use below, as the
    // source is the expected value.
    TMibSpec& bin = Load("Hesta-MIB-21.bin", test::WriteBinMibSpec(xml));
    // Both sides are dumped with the same scope, so the two texts cover the same fields and any
    // difference comes from the file.
    EXPECT_EQ(test::DumpSpec(bin, test::TDumpScope::BinForm), test::DumpSpec(xml, test::TDumpScope::BinForm));
    EXPECT_EQ(bin.FileName, "Hesta-MIB-21.bin");
    // Compares addresses: the nested item must point to the type object of the loaded
    // specification, not to a copy and not to the one in the XML specification.
    EXPECT_EQ(bin.GetItemSpec("csv-Float-Voltage").AccessLevelSpec->MibType, bin.FindMibType("Unsigned8"));
    // std::get throws if the variant holds another kind, so this checks the stored type as well as
    // the number.
    EXPECT_EQ(std::get<float>(*bin.GetItemSpec("csv-Float-Voltage").DefaultValue), 2.5F);
    EXPECT_EQ(std::get<QString>(*bin.GetItemSpec("csv-Site-Name").DefaultValue), "North");
    // Every item of this form shows at every community level.
    for (int i = 0; i < bin.GetMibTableColumnCount(); ++i)
        EXPECT_EQ(bin.GetMibTableColumn(i)->Community, TMibCommunity::mcSystemShared);
    // The loop covers table columns only, so a plain item is checked apart.
    EXPECT_EQ(bin.GetItemSpec("rrt-Mode").Community, TMibCommunity::mcSystemShared);
}

// One record of each class, laid out field by field as the files hold them.
using TRecord = std::function<void(TEncryptedWriter&)>;

// Encodes one callback's output with a new writer. Starting fresh each time lets the last loop of
// the layout test compare two records without regard to what stood before them in a file.
QByteArray RecordBytes(const TRecord& record)
{
    QByteArray bytes;
    TEncryptedWriter writer(bytes);
    writer.SCoder().SetSkipFirstMix(false);
    record(writer);
    return bytes;
}

// Writes each text as a string of its own, with no count or list marks. An empty text is written
// too and keeps its field's place in the record.
void Strings(TEncryptedWriter& w, std::initializer_list<const char*> texts)
{
    for (const char* text : texts)
        w.WriteString(QString::fromLatin1(text));
}

// Component fields, then the item's own up to its tagged entries.
void ItemHead(TEncryptedWriter& w, const char* name, const char* objectId, int depth, int dataId, int position,
              const char* type, int access, const char* description, const char* units, bool protocolFlag)
{
    // The order of these writes is the layout under test. Name, object id and depth are the part
    // that a branch record has as well; the rest belongs to items only.
    Strings(w, {name, objectId});
    w.WriteInteger(depth);
    w.WriteInteger(dataId);
    w.WriteInteger(position);
    // The type is stored by name and becomes a pointer only on loading, so it must match a record
    // in mibTypes.
    Strings(w, {type});
    w.WriteInteger(access);
    Strings(w, {description, units});
    w.WriteBoolean(protocolFlag);
}

// Works in two directions: the hand-laid file is loaded and its fields checked, then each loaded
// object is written and compared with the lambda that described it. A field swapped in both reader
// and writer would still be caught, because the lambdas are independent of the classes.
TEST_F(BinMibSpecReaderTest, EachClassHasItsStoredLayout)
{
    // The class name leads each record and tells the reader which class to create. After the type
    // name come the system type, two sizes and two flags; the first flag is read back as Signed.
    const TRecord unsigned16 = [](TEncryptedWriter& w) {
        Strings(w, {"TMibPrimitiveType", "Unsigned16"});
        w.WriteInteger(0);  // stInteger
        w.WriteInteger(2);
        w.WriteInteger(2);
        w.WriteBoolean(false);
        w.WriteBoolean(false);
    };
    const TRecord real32 = [](TEncryptedWriter& w) {
        Strings(w, {"TMibPrimitiveType", "Real32"});
        w.WriteInteger(1);  // stReal
        w.WriteInteger(4);
        w.WriteInteger(4);
        w.WriteBoolean(true);
        w.WriteBoolean(false);
    };
    // The sizes 0 and 8 differ here, which shows that the second is MaxSize. The last flag makes
    // IsUnicodeString true.
    const TRecord wideText = [](TEncryptedWriter& w) {
        Strings(w, {"TMibPrimitiveType", "Wide-Text"});
        w.WriteInteger(2);  // stString
        w.WriteInteger(0);
        w.WriteInteger(8);
        w.WriteBoolean(false);
        w.WriteBoolean(true);  // UTF-16
    };
    // An enumeration has one size and then its values. Each value carries its own number, so "on"
    // is at index 1 but has the value 20.
    const TRecord onOff = [](TEncryptedWriter& w) {
        Strings(w, {"TMibEnumeratedType", "On-Off"});
        w.WriteInteger(1);
        w.WriteListBegin();
        Strings(w, {"TEnumValue", "off"});
        w.WriteInteger(0);
        Strings(w, {"TEnumValue", "on"});
        w.WriteInteger(20);
        w.WriteListEnd();
    };
    // The second integer is the row count, 4. Columns are listed by name only; their full records
    // stand in the mibTableColumns collection.
    const TRecord table = [](TEncryptedWriter& w) {
        Strings(w, {"TMibTableType", "cr-Rects"});
        w.WriteInteger(1);
        w.WriteInteger(4);
        w.WriteListBegin();
        Strings(w, {"crect-Volts"});
        w.WriteListEnd();
    };
    // A branch ends after the component fields; the integer is its depth.
    const TRecord branch = [](TEncryptedWriter& w) {
        Strings(w, {"TMibBranchSpec", "cr-Group", "1.3.6.1.4.1.32473.2.9.1"});
        w.WriteInteger(1);
    };
    // Every tagged entry, in the order they are written: default, access level, precision, range.
    const TRecord item = [](TEncryptedWriter& w) {
        Strings(w, {"TMibObjectSpec"});
        ItemHead(w, "csv-Gain", "1.3.6.1.4.1.32473.2.9.1.1", 2, 100, 1, "Real32", 3, "Gain", "V", true);
        w.WriteListBegin();
        // The tag is followed by a value written according to the item's type: a float for Real32
        // here, an integer for Unsigned16 and a string for Wide-Text in the records below.
        Strings(w, {"defval"});
        w.WriteFloat(2.5);
        // The access level has no tag besides its class name. It is a complete item record inside
        // the entry list, with its own empty entry list and closing integer.
        Strings(w, {"TMibObjectSpec"});
        ItemHead(w, "c-Access-Level", "1.2.3", 0, 0, 0, "On-Off", 1, "", "", false);
        w.WriteListBegin();
        w.WriteListEnd();
        w.WriteInteger(0);
        Strings(w, {"TPrecision"});
        w.WriteInteger(1);
        Strings(w, {"TRange"});
        // The maximum comes before the minimum: 60.5 is read back as Maximum and -1.5 as Minimum.
        w.WriteFloat(60.5);
        w.WriteFloat(-1.5);
        w.WriteListEnd();
        w.WriteInteger(0);  // tkNone
    };
    const TRecord integerDefault = [](TEncryptedWriter& w) {
        Strings(w, {"TMibObjectSpec"});
        ItemHead(w, "csv-Count", "1.3.6.1.4.1.32473.2.9.1.2", 2, 100, 2, "Unsigned16", 2, "", "", false);
        w.WriteListBegin();
        Strings(w, {"defval"});
        w.WriteInteger(7);
        w.WriteListEnd();
        w.WriteInteger(0);
    };
    const TRecord textDefault = [](TEncryptedWriter& w) {
        Strings(w, {"TMibObjectSpec"});
        ItemHead(w, "csv-Name", "1.3.6.1.4.1.32473.2.9.1.3", 2, 101, 1, "Wide-Text", 3, "", "", false);
        w.WriteListBegin();
        Strings(w, {"defval", "North"});
        w.WriteListEnd();
        w.WriteInteger(0);
    };
    // A column is an item record under another class name, with the table type's name and the
    // Block flag added at the end.
    const TRecord column = [](TEncryptedWriter& w) {
        Strings(w, {"TMibTableColumnSpec"});
        ItemHead(w, "crect-Volts", "1.3.6.1.4.1.32473.2.9.2.1", 2, 200, 1, "Unsigned16", 1, "", "V", false);
        w.WriteListBegin();
        Strings(w, {"TPrecision"});
        w.WriteInteger(2);
        w.WriteListEnd();
        w.WriteInteger(0);
        Strings(w, {"cr-Rects"});
        w.WriteBoolean(true);
    };
    const QByteArray file = RecordBytes([&](TEncryptedWriter& w) {
        Strings(w, {"MIB specification"});
        // The format version is the literal 17 rather than the constant, so the layout below stays
        // tied to that version. The minor version is 1 to tell it from a default of zero.
        for (int value : {17, 20, 1, Ord(TMonitorType::Gelvo)})
            w.WriteInteger(value);
        w.WriteListBegin();
        w.WriteListEnd();
        w.WriteListBegin();
        Strings(w, {"mibTypes"});
        w.WriteListBegin();
        for (const TRecord* r : {&unsigned16, &real32, &wideText, &onOff, &table})
            (*r)(w);
        w.WriteListEnd();
        Strings(w, {"mibComponents"});
        w.WriteListBegin();
        // The branch goes first because the write-back below fetches it as component 0.
        for (const TRecord* r : {&branch, &item, &integerDefault, &textDefault})
            (*r)(w);
        w.WriteListEnd();
        Strings(w, {"configurationComponents"});
        w.WriteListBegin();
        Strings(w, {"csv-Gain"});
        w.WriteListEnd();
        Strings(w, {"mibTableColumns"});
        w.WriteListBegin();
        column(w);
        w.WriteListEnd();
        w.WriteListEnd();
    });

    TMibSpec& spec = Load("Gelvo-MIB-20.bin", file);
    EXPECT_EQ(spec.MajorVersion, 20);
    EXPECT_EQ(spec.MinorVersion, 1);
    // The cast gives null for a missing type and for one of the wrong class alike, and the
    // assertion then stops the test before the pointer is used.
    const auto* u16 = dynamic_cast<const TMibPrimitiveType*>(spec.FindMibType("Unsigned16"));
    ASSERT_NE(u16, nullptr);
    EXPECT_EQ(u16->SysType, TSysType::stInteger);
    EXPECT_FALSE(u16->Signed);
    const auto* wide = dynamic_cast<const TMibPrimitiveType*>(spec.FindMibType("Wide-Text"));
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(wide->MaxSize, 8);
    EXPECT_TRUE(wide->IsUnicodeString());
    const auto* enumeration = dynamic_cast<const TMibEnumeratedType*>(spec.FindMibType("On-Off"));
    ASSERT_NE(enumeration, nullptr);
    EXPECT_EQ(enumeration->MinSize, 1);
    ASSERT_EQ(enumeration->GetValueCount(), 2);
    EXPECT_EQ(enumeration->GetValue(1)->Name, "on");
    EXPECT_EQ(enumeration->GetValue(1)->Value, 20);
    const auto* rects = dynamic_cast<const TMibTableType*>(spec.FindMibType("cr-Rects"));
    ASSERT_NE(rects, nullptr);
    EXPECT_EQ(rects->RowCount, 4);
    ASSERT_EQ(rects->GetColumnCount(), 1);
    EXPECT_EQ(rects->GetColumnName(0), "crect-Volts");

    const TMibObjectSpec& gain = spec.GetItemSpec("csv-Gain");
    EXPECT_EQ(gain.DataId, 100);
    EXPECT_EQ(gain.Access, TMibAccess::maReadWrite);
    EXPECT_TRUE(gain.ProtocolFlag);
    EXPECT_EQ(std::get<float>(*gain.DefaultValue), 2.5F);
    // These three are optional parts of an item, so the test stops here if one is absent instead
    // of dereferencing it.
    ASSERT_TRUE(gain.Precision && gain.Range && gain.AccessLevelSpec);
    EXPECT_EQ(gain.Precision->Decimals, 1);
    EXPECT_EQ(gain.Range->Maximum, 60.5);
    EXPECT_EQ(gain.Range->Minimum, -1.5);
    EXPECT_EQ(gain.AccessLevelSpec->MibType, enumeration);
    EXPECT_EQ(std::get<std::int32_t>(*spec.GetItemSpec("csv-Count").DefaultValue), 7);
    EXPECT_EQ(std::get<QString>(*spec.GetItemSpec("csv-Name").DefaultValue), "North");
    const TMibTableColumnSpec& volts = spec.GetColumnSpec("crect-Volts");
    // The column stored only the name "cr-Rects"; loading must have turned it into a pointer to
    // the same table object.
    EXPECT_EQ(volts.TableType, rects);
    EXPECT_TRUE(volts.Block);
    ASSERT_EQ(spec.GetConfigurationComponentCount(), 1);
    EXPECT_EQ(spec.GetConfigurationComponent(0), &gain);

    // Each class writes its record exactly as laid out above.
    const std::pair<const TRecord*, std::function<void(TEncryptedWriter&)>> writes[] = {
        {&unsigned16, [&](TEncryptedWriter& w) { u16->Write(w); }},
        {&real32, [&](TEncryptedWriter& w) { spec.FindMibType("Real32")->Write(w); }},
        {&wideText, [&](TEncryptedWriter& w) { wide->Write(w); }},
        {&onOff, [&](TEncryptedWriter& w) { enumeration->Write(w); }},
        {&table, [&](TEncryptedWriter& w) { rects->Write(w); }},
        {&branch, [&](TEncryptedWriter& w) { spec.GetMibComponent(0)->Write(w); }},
        {&item, [&](TEncryptedWriter& w) { gain.Write(w); }},
        {&integerDefault, [&](TEncryptedWriter& w) { spec.GetItemSpec("csv-Count").Write(w); }},
        {&textDefault, [&](TEncryptedWriter& w) { spec.GetItemSpec("csv-Name").Write(w); }},
        {&column, [&](TEncryptedWriter& w) { volts.Write(w); }},
    };
    // Hex text keeps a mismatch readable. The number in the message is the position in writes, so
    // record 6 is csv-Gain.
    for (size_t i = 0; i < std::size(writes); ++i)
        EXPECT_EQ(RecordBytes(writes[i].second).toHex(), RecordBytes(*writes[i].first).toHex()) << "record " << i;
}

TEST_F(BinMibSpecReaderTest, DamagedFilesFailWithTheirMessage)
{
    TMibSpec& xml = XmlSpec();
    // One version below and one above the supported 17: newer files are refused just like older
    // ones, with the same message.
    for (int version : {16, 18})
        EXPECT_EQ(LoadError(test::WriteBinMibSpec(xml, version)),
                  "The file format used in " + FDir.filePath("Gelvo-MIB-20.bin").toStdString() + " (version "
                      + std::to_string(version) + ") is no longer supported. A new mibspec file (of version 17) is required.");

    // Cutting five bytes off a good file makes it end in the middle of its data.
    const QByteArray good = test::WriteBinMibSpec(xml);
    EXPECT_EQ(LoadError(good.left(good.size() - 5)), "Stream read error.");

    // With the pointer cleared and an unknown name set, the written column refers to a table type
    // that the file lacks. The change stays in xml for the checks that follow.
    TMibTableColumnSpec& column = xml.GetColumnSpec("crect-Rect-Voltage");
    column.TableType = nullptr;
    column.TableTypeName = QStringLiteral("cr-Gone");
    EXPECT_EQ(LoadError(test::WriteBinMibSpec(xml)),
              "Unable to fixupTableType: tableColumnName : crect-Rect-Voltage tableTypeName : cr-Gone.");
    // The predicate drops Level16 from the written types while items still name it. The column
    // naming cr-Gone is still there, so this also shows that a missing item type is reported ahead
    // of a missing table type.
    EXPECT_EQ(LoadError(test::WriteBinMibSpec(xml, BinMibSpecFormatVersion, [](const TMibType& type) {
                  return type.Name != QLatin1String("Level16");
              })),
              "Unable to fixupType: ObjectName : rrt-Battery-Temp typeName : Level16.");

    EXPECT_EQ(LoadError(Collections([](TEncryptedWriter& w) {
                  w.WriteString(QStringLiteral("mibThings"));
                  w.WriteListBegin();
                  w.WriteString(QStringLiteral("x"));
                  w.WriteListEnd();
              })),
              "The interface file contains an unrecognised collection reference \"mibThings\".");
    EXPECT_EQ(LoadError(Collections([](TEncryptedWriter& w) {
                  w.WriteString(QStringLiteral("ruleSpecs"));
                  w.WriteListBegin();
                  w.WriteString(QStringLiteral("TFancySpec"));
                  w.WriteListEnd();
              })),
              "The interface file contains an unrecognised validation rule 'TFancySpec'.");
    // Configuration components are stored as names, and each must match a component of the
    // specification.
    EXPECT_EQ(LoadError(Collections([](TEncryptedWriter& w) {
                  w.WriteString(QStringLiteral("configurationComponents"));
                  w.WriteListBegin();
                  w.WriteString(QStringLiteral("c-Nowhere"));
                  w.WriteListEnd();
              })),
              "The interface file names the missing configuration component \"c-Nowhere\".");

    // An item at the data id and object id of a built-in item of another name would take its replies.
    TMibObjectSpec& site = xml.GetItemSpec("csv-Site-Name");
    // Both ids are changed, as the clash is between items that agree in data id and object id.
    site.DataId = 3;
    site.ObjectId = QStringLiteral("1.3.6.1.4.1.32473.2.2.2.4");
    EXPECT_EQ(LoadError(test::WriteBinMibSpec(xml)),
              "The item \"csv-Site-Name\" has the data id 3 and object id 1.3.6.1.4.1.32473.2.2.2.4 of the built-in "
              "item \"tarselp-Serial-Number\".");

    // An empty rule entry stays empty.
    TMibSpec& empty = Load("Gelvo-MIB-20.bin", Collections([](TEncryptedWriter& w) {
        w.WriteString(QStringLiteral("ruleSpecs"));
        w.WriteListBegin();
        w.WriteString(QStringLiteral("TRuleSpec"));
        w.WriteListEnd();
    }));
    // The monitor type comes from the header's ordinal, even though the file has no types or
    // components.
    EXPECT_EQ(empty.MonitorType, TMonitorType::Gelvo);
    ASSERT_EQ(empty.GetRuleSpecCount(), 1);
    // The entry keeps its place as a null pointer, so code that walks the rules must expect null.
    EXPECT_EQ(empty.GetRuleSpec(0), nullptr);
}

}  // namespace
}  // namespace ovd
