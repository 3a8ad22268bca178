// One object id is one device value under every name the commands give it; the readable source of
// an object-stream interface file names values apart, indexes a table twice, and gives defaults and
// row counts; the build's tool writes the same specification the source reads to.

#include "mib/readers/InterfaceFileTest.h"
#include "mib/readers/MibSpecDump.h"

#include "mib/MibObjectList.h"
#include "mib/readers/MibSpecSource.h"
#include "xml/XMLNode.h"

#include <gtest/gtest.h>

namespace ovd {
namespace {

// Voltage travels with the fast-charge settings and with the manual-equalise ones; Status with two
// channel kinds' tables, in commands of one item each.
const QByteArray kSharedItemsXml = R"(<Fyrna-CONFIG-MIB format="9" version="7.0">
  <Types/>
  <DataItems>
    <DataItem id="Fast-Charge" type="Unsigned16" community="System-Shared"/>
    <DataItem id="Voltage" type="Unsigned16" community="System-Shared"/>
    <DataItem id="Max-Duration" type="Unsigned16" community="System-Shared"/>
    <DataItem id="Manual-Equalise" type="Unsigned16" community="System-Shared"/>
    <Table id="States" indexType="Unsigned8" minIndex="1" maxIndex="4">
      <DataItem id="Status" type="Unsigned8" community="System-Shared"/>
    </Table>
  </DataItems>
  <Protocols>
    <TarselP>
      <Command commandId="7" name="me"><Data>Manual-Equalise</Data><Data>Voltage</Data></Command>
      <Command commandId="6" name="fc"><Data>Fast-Charge</Data><Data>Voltage</Data><Data>Max-Duration</Data></Command>
      <Command commandId="30" name="eao" table="true"><Data>Status</Data></Command>
      <Command commandId="37" name="ds" table="true"><Data>Status</Data></Command>
    </TarselP>
  </Protocols>
</Fyrna-CONFIG-MIB>
)";

class MibSpecSourceTest : public test::InterfaceFileTest {
protected:
    std::unique_ptr<TMibSpec> ReadSource(const QString& path)
    {
        auto spec = std::make_unique<TMibSpec>();
        TMibSpecSource::Read(*spec, path);
        return spec;
    }
    std::unique_ptr<TMibSpec> ReadSourceText(const QString& name, const QByteArray& text)
    {
        Put(name, text);
        return ReadSource(FDir.filePath(name));
    }
    std::string SourceError(const QByteArray& text)
    {
        try {
            ReadSourceText(QStringLiteral("Morra-MIB-9.xml"), text);
        } catch (const Exception& e) {
            return e.Text().toStdString();
        }
        return "(no error)";
    }
    static const TMibObjectSpec& Own(const TIMibSpec& spec, const char* name)
    {
        return *dynamic_cast<const TMibObjectSpec*>(spec.FindMibComponent(QString::fromLatin1(name)));
    }
};

TEST_F(MibSpecSourceTest, EveryNameOfOneObjectIdFindsTheItemOfTheLargestDataItemAndMakesOneObject)
{
    TMibSpec& xml = Load("Fyrna-CONFIG-MIB-7.xml", kSharedItemsXml);
    TMibSpec& bin = Load("Fyrna-CONFIG-MIB-7.bin", test::WriteBinMibSpec(xml));
    for (TMibSpec* spec : {&xml, &bin}) {
        // Both names stay in the interface; each finds the fast-charge item, read in data id 6.
        ASSERT_TRUE(spec->HasMibComponent("cme-Voltage"));
        EXPECT_EQ(&spec->GetItemSpec("cme-Voltage"), &spec->GetItemSpec("cfc-Voltage"));
        EXPECT_EQ(spec->GetItemSpec("cme-Voltage").ComponentName, "cfc-Voltage");
        EXPECT_EQ(spec->GetItemSpec("cme-Voltage").DataId, 6);
        EXPECT_EQ(spec->GetItemSpec("cme-Manual-Equalise").DataId, 7);
        // Columns of equal data items: the first in name order stands for both.
        EXPECT_EQ(spec->GetColumnSpec("ceao-Status").ComponentName, "cds-Status");

        TMibObjectList objects;
        const auto& plain = MibObjectClassOf<TMibObject>();
        TMibObject* shared = objects.FindOrCreate(plain, "cme-Voltage", *spec);
        EXPECT_EQ(objects.FindOrCreate(plain, "cfc-Voltage", *spec), shared);
        TMibObject* cell = objects.FindOrCreateCell(plain, "ceao-Status", {2}, *spec);
        EXPECT_EQ(objects.FindOrCreateCell(plain, "cds-Status", {2}, *spec), cell);
        EXPECT_EQ(objects.Count(), 2);
        objects.ClearAndFreeObjects();
    }
    // The XML reader's own items keep their names and data ids.
    EXPECT_EQ(Own(xml, "cme-Voltage").DataId, 7);
}

TEST_F(MibSpecSourceTest, SourceNamesValuesApartIndexesTwiceAndGivesDefaults)
{
    const auto morra = ReadSource(test::FixturesPath("interface-sources/Morra-MIB-5.xml"));
    const auto* cells = dynamic_cast<const TMibTableType*>(morra->FindMibType("cr-Cells"));
    ASSERT_NE(cells, nullptr);
    EXPECT_EQ(cells->IndexColumnCount, 2);
    EXPECT_EQ(cells->RowCount, 4 * 24);
    ASSERT_EQ(cells->GetColumnCount(), 4);
    EXPECT_EQ(cells->GetColumnName(1), "cr-Cells-Index2");
    EXPECT_EQ(cells->GetColumn(1)->ObjectId, cells->GetColumn(0)->ObjectId.chopped(1) + '2');
    EXPECT_EQ(cells->GetColumn(1)->Range->Maximum, 24);
    // The count's default is what a fresh object of it holds.
    EXPECT_EQ(morra->CreateMibObject("cb-Num-Of-Strings")->GetIntegerValue(), 4);

    // The alarm's configuration and its state: two items, two object ids, one name each.
    const auto lisko = ReadSource(test::FixturesPath("interface-sources/Lisko-MIB-2.xml"));
    const TMibObjectSpec& configured = lisko->GetItemSpec("cae-Alarm");
    const TMibObjectSpec& state = lisko->GetItemSpec("rae-Alarm");
    EXPECT_NE(configured.ObjectId, state.ObjectId);
    EXPECT_EQ(configured.DataId, 320);
    EXPECT_EQ(state.DataId, 321);
    EXPECT_FALSE(lisko->HasMibComponent("rae-Alarm-State"));

    // The build's tool wrote the same specifications in the object-stream form.
    for (const auto& [name, spec] : {std::pair{"Morra-MIB-5.bin", morra.get()}, std::pair{"Lisko-MIB-2.bin", lisko.get()}}) {
        QFile built(test::BuiltFixturesPath("interfaces/") + QLatin1String(name));
        ASSERT_TRUE(built.open(QIODevice::ReadOnly)) << name;
        TMibSpec& loaded = Load(QLatin1String(name), built.readAll());
        EXPECT_EQ(test::DumpSpec(loaded, test::TDumpScope::BinForm).mid(1),
                  test::DumpSpec(*spec, test::TDumpScope::BinForm).mid(1))
            << name;
    }
}

TEST_F(MibSpecSourceTest, ASourceFaultNamesItsNode)
{
    struct TCase {
        const char* B;
        const char* Table;
        std::string Error;
    };
    const TCase cases[] = {
        {R"(name="A" type="Unsigned8")", "", R"("Morra-MIB\DataItems\DataItem" Node: the name "ca-A" is taken.)"},
        {R"(type="Unsigned8")", R"(indexType2="Bloc")", R"(IndexType "Bloc" is not found.)"},
        {R"(type="Bits" default="1")", "",
         R"("Morra-MIB\DataItems\DataItem" Node: a default value needs a number or a text type.)"},
    };
    for (const TCase& c : cases) {
        const QString text = QStringLiteral(R"(<Morra-MIB format="9" version="9.0">
  <Types><Type name="Bits"><BitArray length="8"/></Type></Types>
  <DataItems>
    <DataItem id="A" type="Unsigned8" community="System-Shared"/>
    <DataItem id="B" %1 community="System-Shared"/>
    <Table id="T" indexType="Unsigned8" %2><DataItem id="C" type="Unsigned8" community="System-Shared"/></Table>
  </DataItems>
  <Protocols><TarselP>
    <Command commandId="1" name="a"><Data>A</Data><Data>B</Data></Command>
    <Command commandId="2" name="t" table="true"><Data>C</Data></Command>
  </TarselP></Protocols>
</Morra-MIB>)").arg(QLatin1String(c.B), QLatin1String(c.Table));
        EXPECT_EQ(SourceError(text.toLatin1()), c.Error) << c.B << " " << c.Table;
    }
}

}  // namespace
}  // namespace ovd
