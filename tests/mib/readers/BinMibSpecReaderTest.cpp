#include "mib/readers/InterfaceFileTest.h"
#include "mib/readers/MibSpecDump.h"

namespace ovd {
namespace {

class BinMibSpecReaderTest : public test::InterfaceFileTest {
protected:
    std::string LoadError(const QByteArray& content) { return InterfaceFileTest::LoadError("Gelvo-MIB-20.bin", content); }

    // A specification read from the reader tests' XML fixture, to be written in the object-stream form.
    TMibSpec& XmlSpec() { return Load("Hesta-MIB-21.xml", Fixture("Hesta-MIB-21.xml")); }

    // A stream of the given collections only, written by write.
    static QByteArray Collections(const std::function<void(TEncryptedWriter&)>& write)
    {
        QByteArray bytes;
        TEncryptedWriter writer(bytes);
        writer.SCoder().SetSkipFirstMix(false);
        writer.WriteString(QStringLiteral("MIB specification"));
        for (int value : {BinMibSpecFormatVersion, 20, 0, Ord(TMonitorType::Gelvo)})
            writer.WriteInteger(value);
        writer.WriteListBegin();
        writer.WriteListEnd();
        writer.WriteListBegin();
        write(writer);
        writer.WriteListEnd();
        return bytes;
    }
};

TEST_F(BinMibSpecReaderTest, FileWrittenByTheClassesLoadsIntoTheSameSpecification)
{
    TMibSpec& xml = XmlSpec();
    xml.GetItemSpec("csv-Site-Name").DefaultValue = QStringLiteral("North");
    xml.GetItemSpec("csv-Float-Voltage").DefaultValue = 2.5F;
    xml.GetItemSpec("rrt-Stamp").DefaultValue = -7;
    auto guard = TMibObjectSpec::Create("c-Access-Level", "1.2.3");
    guard->TypeName = QStringLiteral("Unsigned8");
    guard->MibType = xml.FindMibType(guard->TypeName);
    xml.GetItemSpec("csv-Float-Voltage").SetAccessLevelSpec(std::move(guard));

    TMibSpec& bin = Load("Hesta-MIB-21.bin", test::WriteBinMibSpec(xml));
    EXPECT_EQ(test::DumpSpec(bin, test::TDumpScope::BinForm), test::DumpSpec(xml, test::TDumpScope::BinForm));
    EXPECT_EQ(bin.FileName, "Hesta-MIB-21.bin");
    EXPECT_EQ(bin.GetItemSpec("csv-Float-Voltage").AccessLevelSpec->MibType, bin.FindMibType("Unsigned8"));
    EXPECT_EQ(std::get<float>(*bin.GetItemSpec("csv-Float-Voltage").DefaultValue), 2.5F);
    EXPECT_EQ(std::get<QString>(*bin.GetItemSpec("csv-Site-Name").DefaultValue), "North");
    // Every item of this form shows at every community level.
    for (int i = 0; i < bin.GetMibTableColumnCount(); ++i)
        EXPECT_EQ(bin.GetMibTableColumn(i)->Community, TMibCommunity::mcSystemShared);
    EXPECT_EQ(bin.GetItemSpec("rrt-Mode").Community, TMibCommunity::mcSystemShared);
}

TEST_F(BinMibSpecReaderTest, DamagedFilesFailWithTheirMessage)
{
    TMibSpec& xml = XmlSpec();
    for (int version : {16, 18})
        EXPECT_EQ(LoadError(test::WriteBinMibSpec(xml, version)),
                  "The file format used in " + FDir.filePath("Gelvo-MIB-20.bin").toStdString() + " (version "
                      + std::to_string(version) + ") is no longer supported. A new mibspec file (of version 17) is required.");

    const QByteArray good = test::WriteBinMibSpec(xml);
    EXPECT_EQ(LoadError(good.left(good.size() - 5)), "Stream read error.");

    TMibTableColumnSpec& column = xml.GetColumnSpec("crect-Rect-Voltage");
    column.TableType = nullptr;
    column.TableTypeName = QStringLiteral("cr-Gone");
    EXPECT_EQ(LoadError(test::WriteBinMibSpec(xml)),
              "Unable to fixupTableType: tableColumnName : crect-Rect-Voltage tableTypeName : cr-Gone.");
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
    EXPECT_EQ(LoadError(Collections([](TEncryptedWriter& w) {
                  w.WriteString(QStringLiteral("configurationComponents"));
                  w.WriteListBegin();
                  w.WriteString(QStringLiteral("c-Nowhere"));
                  w.WriteListEnd();
              })),
              "The interface file names the missing configuration component \"c-Nowhere\".");

    // An empty rule entry stays empty.
    TMibSpec& empty = Load("Gelvo-MIB-20.bin", Collections([](TEncryptedWriter& w) {
        w.WriteString(QStringLiteral("ruleSpecs"));
        w.WriteListBegin();
        w.WriteString(QStringLiteral("TRuleSpec"));
        w.WriteListEnd();
    }));
    EXPECT_EQ(empty.MonitorType, TMonitorType::Gelvo);
    ASSERT_EQ(empty.GetRuleSpecCount(), 1);
    EXPECT_EQ(empty.GetRuleSpec(0), nullptr);
}

}  // namespace
}  // namespace ovd
