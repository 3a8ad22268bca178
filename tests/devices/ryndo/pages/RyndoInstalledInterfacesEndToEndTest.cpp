// A Hesta and a Kemba as the installation describes them (its own interface files in the data
// directory, not the tests'), placed on a map in the real main window and polled against the
// simulator as a person trying the program runs it: the schematic reads the bus in volts.

#include "app/maps/endtoend/SimulatedMapEdit.h"
#include "devices/ryndo/RyndoWorld.h"

#include "devices/ryndo/pages/RyndoNode.h"
#include "devices/ryndo/pages/RyndoSchematic.h"
#include "mib/readers/MibSpecFileReader.h"
#include "simulator/HandServed.h"
#include "simulator/RyndoDevices.h"
#include "simulator/RyndoMeasurements.h"

#include <QDir>

namespace ovd::test {
namespace {

using enum TMonitorType;

// Installs the shipped interface files, places one controller of each model on the map while the
// layout is being edited, then leaves edit mode and checks each schematic in turn. Each node talks
// over TCP to its own simulator, whose spec comes from the source tree's interface files, the same
// ones copied to the data directory. The nodes gathered while editing carry over to the checking
// loop, where index i pairs a node with its case.
class RyndoInstalledInterfacesEndToEnd : public SimulatedMapEditTest<TRyndoPontal> {
protected:
    void InstallModels() override
    {
        const QString data = GetAppConfig().GetDataPath();
        const QStringList patterns{"Hesta-MIB-*.xml", "Kemba-MIB-*.xml"};
        for (const QString& file : QDir(SourcePath("data/interfaces")).entryList(patterns)) {
            // QFile::copy refuses to overwrite, so a copy left in the data directory has to go
            // first or the test would run on stale content.
            QFile::remove(data + file);
            QFile::copy(SourcePath("data/interfaces/") + file, data + file);
        }
        RegisterRyndoModels();
        Installed.SetFileReader(std::make_unique<TMibSpecFileReader>());
    }
    void RegisterNodeClasses() override { RegisterRyndoNodes(); }

    // A controller served as the simulator program serves it, from the installation's file.
    quint16 StartInstalled(TMonitorType model, int version, const QByteArray& serial)
    {
        // The model and version together choose the interface, and the fill calls below work from
        // that same spec, so the served values match its layout.
        const TMibSpec& spec = Installed.LoadInterface(model, version, false);
        Devices.push_back(std::make_unique<TDeviceSimulator>(spec));
        FillRyndoDevice(*Devices.back(), spec, SlaveDeviceTypeOf(model), version, serial);
        FillRyndoMeasurements(*Devices.back(), spec);
        FillPlantValues(*Devices.back(), {&spec});
        return Devices.back()->ListenTcp();
    }

    TMibSpecCatalogue Installed{SourcePath("data/interfaces/")};
};

TEST_F(RyndoInstalledInterfacesEndToEnd, TheSchematicReadsTheBusInVolts)
{
    const struct {
        TMonitorType Model;
        const char* Tool;
        int Version;
    } cases[] = {{Hesta, "Hesta", 21}, {Kemba, "Kemba", 56}};
    std::vector<TRyndoRootNode*> nodes;
    Main->SetEditLayoutMode(true);
    Editing = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Tool);
        const QRect area = MapPage() ? MapPage()->PictureArea() : QRect();
        // The count of nodes already placed spreads them out: on an area 800 wide the first lands
        // at x = 200 and the second at x = 400, both a third of the way down.
        TMapHotSpotDef* def = PlaceWithTool(QLatin1String(c.Tool), QString(),
                                            QPoint(area.width() * (1 + static_cast<int>(nodes.size())) / 4, area.height() / 3));
        // A failed placement gives a null def, which becomes a null node and stops at the
        // assertion below instead of being dereferenced.
        auto* node = def ? dynamic_cast<TRyndoRootNode*>(def->Node) : nullptr;
        ASSERT_TRUE(node && node->Rps);
        ASSERT_TRUE(PointAtSimulator(*node, StartInstalled(c.Model, c.Version, "SN-" + QByteArray(c.Tool))));
        nodes.push_back(node);
    }
    Browser().SelectNode(GetNodeList().GetRoot());
    // The answer is set up before edit mode ends, because a modal question raised inside that call
    // would otherwise hold it up.
    AnswerNextModal(QStringLiteral("Yes"));
    Main->SetEditLayoutMode(false);
    Editing = false;

    for (std::size_t i = 0; i < nodes.size(); ++i) {
        SCOPED_TRACE(cases[i].Tool);
        TRps& rps = *nodes[i]->Rps;
        // Registration has to finish before the page is opened and polled; on a timeout the status
        // text shows how far it got.
        ASSERT_TRUE(RunUntil([&] { return rps.Registered; })) << rps.StatusText.toStdString();
        Browser().SelectNode(nodes[i]);
        auto* page = dynamic_cast<IRyndoSchematicPage*>(Browser().SystemPage());
        ASSERT_TRUE(page);
        TRyndoSchematic& s = page->GetSchematic();
        rps.PollDataNow();
        // The comparison is on displayed text, so both the scaling to volts and the two decimals
        // must be right; an unscaled reading would never match and the wait would run out.
        EXPECT_TRUE(RunUntil([&] { return s.BusVoltage->text() == QLatin1String("54.00"); })) << s.BusVoltage->text().toStdString();
        EXPECT_EQ(s.LoadCurrent->text(), "20");
        // An unset or empty variable gives an empty string, so pictures are saved only on request,
        // one per model.
        if (const QString out = QString::fromLocal8Bit(qgetenv("OVD_RENDER_DIR")); !out.isEmpty())
            Main->grab().save(out + QStringLiteral("/Installed%1Schematic.png").arg(QLatin1String(cases[i].Tool)));
    }
}

}  // namespace
}  // namespace ovd::test
