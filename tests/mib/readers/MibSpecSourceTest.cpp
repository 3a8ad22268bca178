// The readable source of an object-stream interface file names values apart, indexes a table twice,
// and gives defaults and row counts; the build's tool writes the same specification the source
// reads to.

#include "mib/readers/InterfaceFileTest.h"
#include "mib/readers/MibSpecDump.h"

#include "mib/readers/MibSpecSource.h"

#include <gtest/gtest.h>

namespace ovd {
namespace {

// Reads sources straight from a path, past the catalogue; the catalogue of the base fixture serves
// only to load the built files they are compared with.
class MibSpecSourceTest : public test::InterfaceFileTest {
protected:
    // The caller owns the result and must keep it for as long as it uses pointers or references to
    // types and items in it.
    std::unique_ptr<TMibSpec> ReadSource(const QString& path)
    {
        auto spec = std::make_unique<TMibSpec>();
        TMibSpecSource::Read(*spec, path);
        return spec;
    }
    // The reader takes a path and not bytes, so the text has to be in the temporary directory
    // before ReadSource is called.
    std::unique_ptr<TMibSpec> ReadSourceText(const QString& name, const QByteArray& text)
    {
        Put(name, text);
        return ReadSource(FDir.filePath(name));
    }
    // Each call overwrites the same file. A source that reads without a fault yields "(no error)",
    // which matches no expected message and so fails the case.
    std::string SourceError(const QByteArray& text)
    {
        try {
            ReadSourceText(QStringLiteral("Morra-MIB-9.xml"), text);
        } catch (const Exception& e) {
            return e.Text().toStdString();
        }
        return "(no error)";
    }
};

TEST_F(MibSpecSourceTest, SourceNamesValuesApartIndexesTwiceAndGivesDefaults)
{
    const auto morra = ReadSource(test::FixturesPath("interface-sources/Morra-MIB-5.xml"));
    const auto* cells = dynamic_cast<const TMibTableType*>(morra->FindMibType("cr-Cells"));
    ASSERT_NE(cells, nullptr);
    EXPECT_EQ(cells->IndexColumnCount, 2);
    // The row count is the product of both index ranges, 4 * 24 = 96; the 24 is the maximum
    // checked for the second index column below.
    EXPECT_EQ(cells->RowCount, 4 * 24);
    ASSERT_EQ(cells->GetColumnCount(), 4);
    EXPECT_EQ(cells->GetColumnName(1), "cr-Cells-Index2");
    // The two index columns are neighbours: the last digit of the first one's object id is cut off
    // and a 2 put in its place.
    EXPECT_EQ(cells->GetColumn(1)->ObjectId, cells->GetColumn(0)->ObjectId.chopped(1) + '2');
    EXPECT_EQ(cells->GetColumn(1)->Range->Maximum, 24);
    // The count's default is what a fresh object of it holds.
    EXPECT_EQ(morra->CreateMibObject("cb-Num-Of-Strings")->GetIntegerValue(), 4);

    // The float voltage's setting and its reading: two items, two object ids, one name each.
    const auto lisko = ReadSource(test::FixturesPath("interface-sources/Lisko-MIB-2.xml"));
    const TMibObjectSpec& configured = lisko->GetItemSpec("cb-Float-Voltage");
    const TMibObjectSpec& reading = lisko->GetItemSpec("rana-Float-Voltage");
    EXPECT_NE(configured.ObjectId, reading.ObjectId);
    EXPECT_EQ(configured.DataId, 261);
    EXPECT_EQ(reading.DataId, 352);
    EXPECT_FALSE(lisko->HasMibComponent("rana-Float-Voltage-Reading"));
    // A table column named the same way.
    EXPECT_TRUE(lisko->HasMibTableColumn("rae-Alarm"));
    EXPECT_FALSE(lisko->HasMibTableColumn("rae-Fitted-Alarm"));

    // The build's tool wrote the same specifications in the object-stream form.
    for (const auto& [name, spec] : {std::pair{"Morra-MIB-5.bin", morra.get()}, std::pair{"Lisko-MIB-2.bin", lisko.get()}}) {
        // The built file goes through the catalogue and its object-stream reader, while the source
        // was read directly, so equal dumps tie the two routes together. The version line is left
        // out by mid(1).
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
    // B completes the attributes of the second data item and Table those of the table; Error is
    // the whole message expected.
    struct TCase {
        const char* B;
        const char* Table;
        std::string Error;
    };
    // In the first case command "a" carries both items. Item A becomes "ca-A", and name="A" makes
    // item B ask for the same name. In the third case the type is a bit array, which takes no
    // default.
    const TCase cases[] = {
        {R"(name="A" type="Unsigned8")", "", R"("Morra-MIB\DataItems\DataItem" Node: the name "ca-A" is taken.)"},
        {R"(type="Unsigned8")", R"(indexType2="Bloc")", R"(IndexType "Bloc" is not found.)"},
        {R"(type="Bits" default="1")", "",
         R"("Morra-MIB\DataItems\DataItem" Node: a default value needs a number or a text type.)"},
    };
    for (const TCase& c : cases) {
        // Both attribute texts go in by one arg call, so the second is not searched for in the
        // first. An empty text leaves the item or table without the extra attribute.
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
