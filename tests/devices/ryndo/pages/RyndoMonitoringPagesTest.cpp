// The rectifier and AC metering pages of the Gelvo, Hesta, Kemba and Jarol over devices bound to
// the project's interface files. Rectifiers: each model's columns, "?" before registration, the
// present rectifiers in display order, the page without rectifiers, the Kemba's phase columns, and
// a header that wraps. AC metering: the Gelvo's hints by measuring rectifier, the Hesta's table,
// the Kemba's phases, each by interface version. Log management: the switches' rules by model,
// right, version and registration, the outstanding counts, and what a switch changes and saves.
// With OVD_RENDER_DIR set the pages are also saved there as pictures.

#include "devices/ryndo/RyndoWorld.h"
#include "../../../i18n/forms/LongTexts.h"

#include "app/model/NodeClassTable.h"
#include "app/pages/UserMainForm.h"
#include "devices/ryndo/gelvo/GelvoRectifiers.h"
#include "devices/ryndo/hesta/HestaRectifiers.h"
#include "devices/ryndo/jarol/JarolRectifiers.h"
#include "devices/ryndo/kemba/KembaRectifiers.h"
#include "core/TemperatureScale.h"
#include "core/AppConfig.h"
#include "devices/framework/ShellState.h"
#include "devices/ryndo/gelvo/GelvoElements.h"
#include "devices/ryndo/gelvo/GelvoMeasurements.h"
#include "devices/ryndo/hesta/HestaElements.h"
#include "devices/ryndo/jarol/JarolElements.h"
#include "devices/ryndo/kemba/KembaElements.h"
#include "platform/Messages.h"
#include "devices/ryndo/hesta/HestaMeasurements.h"
#include "devices/ryndo/kemba/KembaMeasurements.h"
#include "devices/ryndo/pages/RyndoACMeteringFrm.h"
#include "devices/ryndo/pages/RyndoLogManagementFrm.h"
#include "devices/ryndo/pages/RyndoNode.h"
#include "devices/ryndo/pages/RyndoRectifierFrm.h"
#include "i18n/forms/HelpContext.h"
#include "mib/MibObject.h"

#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>

namespace ovd::test {
namespace {

using enum TMonitorType;

// Drives one device page at a time without a browser: Device binds a device and builds its node
// tree, Open creates the page of one of that tree's children inside Panel, and a test then sets
// values on the device's objects and calls Changed so that the page draws them. Setting a value
// does not redraw the page, so the usual order is values, Registered, Changed, then the
// comparison. Device and Open both destroy the page opened before, so page and grid references
// must not be kept across them.
class RyndoMonitoringPages : public RyndoUnitTest {
protected:
    // The node classes are registered before a test runs because Device looks them up by model.
    // The main window is made here as well, since tests set the user's rights on it before they
    // open a page.
    void SetUp() override
    {
        RyndoUnitTest::SetUp();
        RegisterRyndoNodes();
        Main = std::make_unique<TUserMainForm>();
    }
    void TearDown() override
    {
        // The dictionary may belong to Main, so it is withdrawn before Main goes. The page in
        // Panel was built on a node of Node, so Panel goes before Node.
        SetMainWindowDictionary(nullptr);
        Panel.reset();
        Node.reset();
        Main.reset();
        RyndoUnitTest::TearDown();
    }

    // Binds the project's interface of that model and version to a T and makes Node the root of
    // its page tree. Devices bound earlier in the test stay usable, as Render relies on, but Node
    // now stands for the new one.
    template <class T>
    T& Device(TMonitorType model, int version)
    {
        T& rps = Bound<T>(model, version);
        // The open page refers to a node of the old tree, so it is destroyed before Node is
        // replaced.
        Panel.reset();
        Node = TRpsRootNode::Create(*FindDeviceNodeClass(model), QStringLiteral("Plant"), rps, nullptr);
        Node->CreateChildNodes();
        return rps;
    }
    // The page of the root's child of that caption, in a panel.
    TRPSForm& Open(const QString& caption = QStringLiteral("Rectifiers"))
    {
        // The caption is tried as given and then in its translation, so callers can pass the
        // English caption whichever of the two the tree holds.
        const TNode* child = Node->FindChild(caption);
        if (!child)
            child = Node->FindChild(TranslateText(caption));
        auto& pageNode = dynamic_cast<TRpsNode&>(*const_cast<TNode*>(child));
        // Replacing Panel destroys the page opened before it. A test that compares two pages has
        // to copy what it needs from the first, as the wrapped header test does with its heights.
        Panel = std::make_unique<QWidget>();
        Panel->resize(1100, 400);
        // The page is created as a child of the panel and is not handed back by this call, so it
        // is looked up in the panel afterwards.
        pageNode.PageFormClass(nullptr, pageNode, Panel.get());
        auto* page = dynamic_cast<TRPSForm*>(TSystemForm::PageIn(Panel.get()));
        EXPECT_NE(page, nullptr);
        return *page;
    }
    // The four page classes each have their own Grid member, so the page's class is tried model by
    // model. The last cast is to a reference and throws std::bad_cast for a page without a
    // rectifier grid, such as an AC metering page. The grid lives as long as its page.
    static TRyndoRectifierGrid& GridOf(TRPSForm& page)
    {
        if (auto* p = dynamic_cast<TGelvoRectifiersForm*>(&page))
            return p->Grid;
        if (auto* p = dynamic_cast<THestaRectifiersForm*>(&page))
            return p->Grid;
        if (auto* p = dynamic_cast<TKembaRectifiersForm*>(&page))
            return p->Grid;
        return dynamic_cast<TJarolRectifiersForm&>(page).Grid;
    }
    // Tells the device's observers, the open page among them, that it changed. The tests read the
    // page straight after this without running the event loop, so they depend on the page being
    // redrawn within the call.
    static void Changed(TRps& rps)
    {
        TMessage message;
        message.Msg = WM_RPS_CHANGED;
        rps.NotifyObservers(message);
    }
    // The texts of a row's shown columns.
    static QStringList Row(const QTableView& grid, int row)
    {
        // Row 0 of the model is the header and the rectifiers start at row 1. Hidden columns are
        // left out, so a position in this list equals the model's column number only while no
        // column before it is hidden.
        QStringList texts;
        for (int column = 0; column < grid.model()->columnCount(); ++column)
            if (!grid.isColumnHidden(column))
                texts << grid.model()->index(row, column).data().toString();
        return texts;
    }
    // The widths of the shown columns less one pixel each, which makes them comparable with the
    // scaled widths in the tests' tables: a column meant to be 55 wide is 56 wide in the view.
    static QList<int> Widths(const QTableView& grid)
    {
        QList<int> widths;
        for (int column = 0; column < grid.model()->columnCount(); ++column)
            if (!grid.isColumnHidden(column))
                widths << grid.columnWidth(column) - 1;
        return widths;
    }
    // Finds a rectifier by its Number, not by its position in the collection. The cast is
    // unchecked, so the collection has to hold registered rectifiers. An unknown number throws,
    // which ends the test as failed.
    static TRegisteredRectifier& At(TRectifierCollection& c, int number)
    {
        for (const auto& r : c.Rectifiers)
            if (r->Number == number)
                return static_cast<TRegisteredRectifier&>(*r);
        throw std::runtime_error("no such rectifier");
    }
    // Rectifiers of those numbers registered with their serial numbers; the rest absent.
    static void Present(TRps& rps, TRectifierCollection& c, const std::vector<std::pair<int, int>>& serials)
    {
        // The cast is unchecked, so the device has to be a TMiniRps. Rectifiers that are not
        // listed are left untouched: they are absent because nothing registered them, and a second
        // call adds to the first.
        auto& mini = static_cast<TMiniRps&>(rps);
        for (const auto& [number, serial] : serials) {
            // Each registration is followed by its group 1 notice before the serial number is set,
            // so the number is given to a rectifier the device already takes as registered.
            At(c, number).RegistrationState->SetIntegerValue(1);
            mini.RealTime1Changed();
            At(c, number).SerialNumber->SetIntegerValue(serial);
        }
        // One group 2 notice after the whole list brings the count of present rectifiers up to
        // date. Without it the pages would go on showing the former count.
        mini.RealTime2Changed();
    }

    // Declared so that default destruction, which runs backwards, also takes Panel first, then
    // Node, then Main, the order TearDown uses.
    std::unique_ptr<TUserMainForm> Main;
    std::unique_ptr<TRpsRootNode> Node;
    std::unique_ptr<QWidget> Panel;
};

// Looks at the page as built, with no change sent: the header texts, the column widths and the
// sizes of the surrounding panels must be right before the device has registered.
TEST_F(RyndoMonitoringPages, EachModelShowsItsColumnsWithUnitsAndWidths)
{
    struct TCase {
        TMonitorType Model;
        int Version;
        const char* PageClass;
        int HelpContext;
        QStringList Headers;
        QList<int> Widths;
    };
    // The unit is part of the header text. The expectation is in Celsius, so this test needs the
    // temperature scale at its default.
    const QString degrees = QStringLiteral("Heatsink Temp, °C");
    // Headers are compared exactly, including the space at the end of "Current Limit, A ". Each
    // list of widths has one entry per header, for instance nine for the Gelvo, which alone starts
    // with a number column.
    const TCase cases[] = {
        {Gelvo, 29, "ovd::TGelvoRectifiersForm", 1410,
         {"Num", "State", "Serial Number", "AC Voltage, V", "Voltage, V", "Current, A", degrees, "Power Limit, W",
          "Status"},
         {40, 80, 80, 55, 55, 55, 55, 55, 450}},
        {Hesta, 137, "ovd::THestaRectifiersForm", 1410,
         {"State", "Serial Number", "AC Voltage, V", "Voltage, V", "Current, A", degrees, "Current Limit, A ",
          "Power Limit, W", "Status"},
         {80, 80, 55, 55, 55, 55, 55, 55, 450}},
        // The phase and power columns wait for a registered device that has them.
        {Kemba, 36, "ovd::TKembaRectifiersForm", 10008010,
         {"State", "Serial Number", "AC Voltage, V", "Voltage, V", "Current, A", degrees, "Current Limit, A ",
          "Power Limit, W", "Status"},
         {80, 80, 55, 55, 55, 55, 55, 55, 450}},
        {Jarol, 14, "ovd::TJarolRectifiersForm", 1410,
         {"State", "Serial Number", "AC Voltage, V", "Voltage, V", "Current, A", "Power, %", degrees,
          "Current Limit, A ", "Power Limit, W", "Status"},
         {80, 80, 55, 55, 55, 55, 55, 55, 55, 450}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(MonitorTypeName(c.Model).toStdString());
        // Each model is a different C++ type, so the template is chosen by branch. The returned
        // device is not needed, because Open works from the tree that Device leaves in Node.
        if (c.Model == Gelvo)
            Device<TGelvo>(c.Model, c.Version);
        else if (c.Model == Hesta)
            Device<THesta>(c.Model, c.Version);
        else if (c.Model == Kemba)
            Device<TKemba>(c.Model, c.Version);
        else
            Device<TJarol>(c.Model, c.Version);
        TRPSForm& page = Open();
        EXPECT_STREQ(page.metaObject()->className(), c.PageClass);
        TRyndoRectifierGrid& grid = GridOf(page);
        EXPECT_EQ(HelpContextOf(grid.RectifiersPanel), c.HelpContext);
        EXPECT_EQ(Row(*grid.rectGrid, 0), c.Headers);
        QList<int> scaled;
        // Each width is scaled and rounded by itself rather than the total. At a scale of 1.5, for
        // example, 40 becomes 60, 55 becomes 83 (82.5 rounded up) and 450 becomes 675.
        for (int w : c.Widths)
            scaled << static_cast<int>(std::lround(w * grid.Scale()));
        // Widths has already taken the extra pixel off each column, so the two lists can be
        // compared directly.
        EXPECT_EQ(Widths(*grid.rectGrid), scaled);
        // The panel holds the whole grid and the button below it.
        EXPECT_GE(grid.RectifiersPanel->width(), grid.rectGrid->geometry().right() + 25);
        // At least 17 pixels have to lie between the grid's last pixel row and the button panel,
        // so the button cannot slide under a grid that has grown.
        EXPECT_GT(grid.ButtonPanel->y(), grid.rectGrid->geometry().bottom() + 17);
        // The scrolled area has exactly the size of the panel with the grid. Were it smaller, the
        // end of the Status column or the button could not be scrolled into view.
        EXPECT_EQ(page.ScrollPanel->size(), grid.RectifiersPanel->size());
        EXPECT_EQ(grid.GoToSystemSummary->text(), "System Schematic");
    }
}

// Checks header and value together, because a page that changed just one of them would show a
// Celsius number under a Fahrenheit unit.
TEST_F(RyndoMonitoringPages, InFahrenheitTheHeatsinkColumnSaysFahrenheitOverFahrenheitValues)
{
    GetTemperatureScale().SetScale(TTemperatureScale::kFahrenheit);
    // The scale is shared by the whole program. The guard puts it back even when the ASSERT below
    // leaves the test early, so later tests see Celsius again.
    const auto reset = qScopeGuard([] { ResetTemperatureScale(); });
    THesta& hesta = Device<THesta>(Hesta, 137);
    Present(hesta, *hesta.Rectifiers, {{1, 10}});
    At(*hesta.Rectifiers, 1).HeatsinkTemperature->SetIntegerValue(25);
    TRPSForm& page = Open();
    QTableView& grid = *GridOf(page).rectGrid;
    hesta.Registered = true;
    Changed(hesta);
    const QStringList headers = Row(grid, 0);
    // Row leaves out the same hidden columns for the header and the data row, so the position
    // found here also fits row 1. A missing header gives -1, which the next line stops on.
    const qsizetype column = headers.indexOf(QStringLiteral("Heatsink Temp, °F"));
    ASSERT_GE(column, 0) << headers.join(QLatin1Char('|')).toStdString();
    // 25 °C is 25 * 9 / 5 + 32 = 77 °F.
    EXPECT_EQ(Row(grid, 1).value(column), "77");
}

// Takes one page through its states in turn, without reopening it, so each redraw has to undo what
// the last one left: the spanned cell, the extra rows and the height.
TEST_F(RyndoMonitoringPages, RowsFollowRegistrationAndThePresentRectifiersInDisplayOrder)
{
    THesta& hesta = Device<THesta>(Hesta, 137);
    TRPSForm& page = Open();
    QTableView& grid = *GridOf(page).rectGrid;
    // Before the first poll: one row of "?".
    EXPECT_EQ(grid.model()->rowCount(), 2);
    // Nine is the number of columns the Hesta shows. The row count of 2 is the header and this one
    // row.
    EXPECT_EQ(Row(grid, 1), QStringList(9, QStringLiteral("?")));

    // Registered without rectifiers: one text across the first two columns.
    hesta.Registered = true;
    Changed(hesta);
    EXPECT_EQ(grid.model()->rowCount(), 2);
    EXPECT_EQ(grid.model()->index(1, 0).data().toString(), "No Rectifiers Detected");
    EXPECT_EQ(grid.columnSpan(1, 0), 2);
    // The height with a single row below the header. The same value is expected again at the end,
    // when the device is unregistered.
    const int shortHeight = grid.height();

    // Three present, shown by serial number; the count holds until the next real-time group 2 read.
    Present(hesta, *hesta.Rectifiers, {{4, 300}, {1, 100}, {6, 200}});
    // Rectifier 6 has serial number 200 and so stands in the second data row. Its voltage and
    // status are checked there, which shows that whole rows are ordered and not just the serial
    // numbers.
    At(*hesta.Rectifiers, 6).ReportedVoltage->SetIntegerValue(535);
    Changed(hesta);
    EXPECT_EQ(grid.model()->rowCount(), 4);
    // The span of the "No Rectifiers Detected" row has to be taken back, or the first rectifier's
    // serial number would be covered by its state.
    EXPECT_EQ(grid.columnSpan(1, 0), 1);
    const QStringList serials{grid.model()->index(1, 1).data().toString(), grid.model()->index(2, 1).data().toString(),
                              grid.model()->index(3, 1).data().toString()};
    // The serial numbers were given as 300, 100, 200, and by rectifier number (1, 4, 6) they would
    // read 100, 300, 200. Neither order passes here.
    EXPECT_EQ(serials, (QStringList{"100", "200", "300"}));
    EXPECT_EQ(grid.model()->index(2, 3).data().toString(),
              At(*hesta.Rectifiers, 6).ReportedVoltage->GetValueAsString());
    EXPECT_EQ(grid.model()->index(2, 8).data().toString(), At(*hesta.Rectifiers, 6).GetStatusText());
    // Two more rows make the grid and the page taller.
    EXPECT_GT(grid.height(), shortHeight);
    EXPECT_EQ(page.ScrollPanel->height(), GridOf(page).RectifiersPanel->height());
    EXPECT_GT(GridOf(page).ButtonPanel->y(), grid.geometry().bottom());

    // Unregistered again: back to one row of "?".
    hesta.Registered = false;
    Changed(hesta);
    EXPECT_EQ(grid.model()->rowCount(), 2);
    // The page has to shrink again too: the grid returns to the height it had with one row.
    EXPECT_EQ(grid.height(), shortHeight);
    EXPECT_EQ(Row(grid, 1), QStringList(9, QStringLiteral("?")));
}

// Interfaces that give the registration state as a bare number read by the Gelvo's names too.
TEST_F(RyndoMonitoringPages, TheStateColumnReadsRegisteredOrCommsLostNotANumber)
{
    // Generic because Rectifiers is a member of each concrete device class. A failed ASSERT leaves
    // just this lambda, so the remaining models are still checked.
    const auto check = [this](auto& device) {
        SCOPED_TRACE(MonitorTypeName(device.Identity->MonitorType).toStdString());
        Present(device, *device.Rectifiers, {{1, 100}});
        TRPSForm& page = Open();
        device.Registered = true;
        Changed(device);
        QTableView& grid = *GridOf(page).rectGrid;
        ASSERT_EQ(grid.model()->rowCount(), 2);
        EXPECT_EQ(grid.model()->index(1, 0).data().toString(), "Registered");
        // The state turns to 2 without a new group 2 notice, so the rectifier still counts as
        // present and its row stays, now with the other text.
        At(*device.Rectifiers, 1).RegistrationState->SetIntegerValue(2);
        Changed(device);
        EXPECT_EQ(grid.model()->index(1, 0).data().toString(), "Comms Lost");
    };
    // The argument is evaluated first, so Node already holds this device's tree when the lambda
    // calls Open. The page of the model before it is gone by then.
    check(Device<THesta>(Hesta, 137));
    check(Device<TKemba>(Kemba, 21));
    check(Device<TJarol>(Jarol, 14));
}

// The Gelvo is given its rectifiers as bit sets and not through Present: registration, lost comms
// and AC failure each have an object of two raw bytes with one bit per rectifier.
TEST_F(RyndoMonitoringPages, TheGelvoNumbersItsRectifiersAndShowsTheirState)
{
    TGelvo& gelvo = Device<TGelvo>(Gelvo, 29);
    TGelvoRectifiers& c = *gelvo.Rectifiers;
    // Writes the raw bytes as a poll would deliver them, with the given bits in the first byte and
    // the second byte zero.
    const auto bits = [](TMibObject& obj, char low) {
        const char raw[] = {low, 0};
        obj.SetRawValue(raw, 2);
    };
    // 0x04 and 0x01 set different bits, so one rectifier is registered and another has lost comms.
    // Both get a row, which with the header makes the three rows expected below.
    bits(*c.RegistrationBits, 0x04);
    bits(*c.CommsLostBits, 0x01);
    bits(*c.ACFailBits, 0x00);
    // The two notices turn the bits into the list of rectifiers. They come after all three bit
    // sets are written, so the list is built from a complete set.
    gelvo.RealTime1Available();
    gelvo.RealTime2Available();
    gelvo.Registered = true;
    TRPSForm& page = Open();
    Changed(gelvo);
    QTableView& grid = *GridOf(page).rectGrid;
    ASSERT_EQ(grid.model()->rowCount(), 3);
    for (int row = 1; row <= 2; ++row) {
        // Grid row 0 is the header, so grid row 1 belongs to rectifier 0 of the collection.
        const auto& r = dynamic_cast<const TGelvoRectifier&>(*c.GetRectifier(row - 1));
        EXPECT_EQ(grid.model()->index(row, 0).data().toString(), QString::number(r.Number));
        EXPECT_EQ(grid.model()->index(row, 1).data().toString(), r.GetStateText());
    }
    // The loop compares the grid with the rectifiers' own texts, which would pass if both were
    // wrong. The literal texts here settle which row has which state.
    EXPECT_EQ(QStringList({grid.model()->index(1, 1).data().toString(), grid.model()->index(2, 1).data().toString()}),
              (QStringList{"Comms Lost", "Registered"}));
}

// The columns depend on the interface version and on the three-phase flag, and they are chosen
// when a registered device is drawn. The page is therefore measured before registration and again
// after it.
TEST_F(RyndoMonitoringPages, AKembaWithPhasesSwapsItsACColumnForThePhasesAndShowsPower)
{
    struct TCase {
        int Version;
        int ThreePhase;
        QStringList Voltages;
        bool Power;
    };
    // Version 36 has power in both cases and the phase columns just when the flag is 1. Version 21
    // keeps the plain AC column and has no power column, even in the case that asks for three
    // phases.
    const TCase cases[] = {
        {36, 1, {"Phase 1, V", "Phase 2, V", "Phase 3, V"}, true},
        {36, 0, {"AC Voltage, V"}, true},
        {21, 1, {"AC Voltage, V"}, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Version << " " << c.ThreePhase);
        TKemba& kemba = Device<TKemba>(Kemba, c.Version);
        Present(kemba, *kemba.Rectifiers, {{1, 10}});
        // An interface may lack the flag, in which case the pointer is null and there is nothing
        // to set.
        if (kemba.Rectifiers->ThreePhaseSystem)
            kemba.Rectifiers->ThreePhaseSystem->SetIntegerValue(c.ThreePhase);
        TRPSForm& page = Open();
        TRyndoRectifierGrid& grid = GridOf(page);
        // The width without phase and power columns, the base for the widths expected below.
        const int narrow = grid.rectGrid->width();
        kemba.Registered = true;
        Changed(kemba);
        const QStringList headers = Row(*grid.rectGrid, 0);
        QStringList expected{"State", "Serial Number"};
        expected << c.Voltages << "Voltage, V" << "Current, A";
        if (c.Power)
            expected << "Power, %";
        expected << "Heatsink Temp, °C" << "Current Limit, A " << "Power Limit, W" << "Status";
        EXPECT_EQ(headers, expected);
        // Three phase columns replace one AC column, which adds two, and power adds one more. At a
        // scale of 1 that is 3 * (55 + 1) = 168 pixels for the first case, 56 for the second and 0
        // for the third.
        const int added = (static_cast<int>(c.Voltages.size()) - 1 + (c.Power ? 1 : 0))
                          * (static_cast<int>(std::lround(55 * grid.Scale())) + 1);
        EXPECT_EQ(grid.rectGrid->width(), narrow + added);
        EXPECT_EQ(page.ScrollPanel->width(), grid.RectifiersPanel->width());
        if (c.ThreePhase && c.Power) {
            // Each phase shows its own cell; the system turning single-phase brings the AC column back.
            At(*kemba.Rectifiers, 1).Phase[1]->SetIntegerValue(231);
            Changed(kemba);
            EXPECT_EQ(grid.rectGrid->model()->index(1, 4).data().toString(),
                      At(*kemba.Rectifiers, 1).Phase[1]->GetValueAsString());
            // With the flag back at 0 the three phase columns give way to the AC column on the
            // same page. Power stays, so the grid ends one column wider than before registration.
            kemba.Rectifiers->ThreePhaseSystem->SetIntegerValue(0);
            Changed(kemba);
            EXPECT_TRUE(grid.IsColumnShown(TRyndoRectifierColumn::ACVoltage));
            EXPECT_FALSE(grid.IsColumnShown(TRyndoRectifierColumn::Phase1));
            EXPECT_EQ(grid.rectGrid->width(), narrow + static_cast<int>(std::lround(55 * grid.Scale())) + 1);
        }
    }
}

// A flag never read, or reading a value that is neither 0 nor 1, says nothing of the phases: the
// columns stay as they were, the rest of each row shows its values, and only the voltages the flag
// decides read "?". In either scale, the heatsink column included.
TEST_F(RyndoMonitoringPages, AKembaWhoseThreePhaseFlagIsUnknownShowsEveryValueButTheVoltagesItDecides)
{
    // Before is a flag value that is drawn first and Flag the value drawn after it. An empty Flag
    // leaves the flag as it is, which in the first case means without a value.
    struct TCase {
        const char* Name;
        std::optional<int> Before;
        std::optional<int> Flag;
        QStringList Voltages;
        std::uint8_t Scale;
    };
    // The third case first draws with 1, so the phase columns are in place when -1 arrives and
    // have to stay. In the other two nothing chose the columns before, so the AC column stays. The
    // second case runs in Fahrenheit.
    const TCase cases[] = {
        {"never read", std::nullopt, std::nullopt, {"AC Voltage, V"}, TTemperatureScale::kCelsius},
        {"no such value", std::nullopt, 7, {"AC Voltage, V"}, TTemperatureScale::kFahrenheit},
        {"three-phase, then no such value", 1, -1, {"Phase 1, V", "Phase 2, V", "Phase 3, V"},
         TTemperatureScale::kCelsius},
    };
    // Placed outside the loop, so the scale is put back after the last case and also when an
    // ASSERT ends the test early.
    const auto reset = qScopeGuard([] { ResetTemperatureScale(); });
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        GetTemperatureScale().SetScale(c.Scale);
        TKemba& kemba = Device<TKemba>(Kemba, 36);
        Present(kemba, *kemba.Rectifiers, {{1, 10}});
        TRegisteredRectifier& r = At(*kemba.Rectifiers, 1);
        // Voltage, current, power and temperature get values of their own, so a cell that fell
        // back to "?" or took a neighbour's value would be noticed.
        r.ReportedVoltage->SetIntegerValue(5400);
        r.ReportedCurrent->SetIntegerValue(12);
        r.OutputPower->SetIntegerValue(40);
        r.HeatsinkTemperature->SetIntegerValue(25);
        TRPSForm& page = Open();
        QTableView& grid = *GridOf(page).rectGrid;
        kemba.Registered = true;
        if (c.Before) {
            kemba.Rectifiers->ThreePhaseSystem->SetIntegerValue(*c.Before);
            // This redraw is what puts the phase columns up. Without it the page would see just
            // the later value and would have no phase columns to keep.
            Changed(kemba);
        }
        if (c.Flag)
            kemba.Rectifiers->ThreePhaseSystem->SetIntegerValue(*c.Flag);
        Changed(kemba);

        const QString heatsink = c.Scale == TTemperatureScale::kCelsius ? QStringLiteral("Heatsink Temp, °C")
                                                                         : QStringLiteral("Heatsink Temp, °F");
        QStringList headers{"State", "Serial Number"};
        headers << c.Voltages << "Voltage, V" << "Current, A" << "Power, %" << heatsink << "Current Limit, A "
                << "Power Limit, W" << "Status";
        // Stops the case when the headers differ, since the cells below are found by the position
        // of their header.
        ASSERT_EQ(Row(grid, 0), headers);
        const QStringList row = Row(grid, 1);
        // For a header that is not in the list indexOf gives -1, and value then returns an empty
        // string. The comparison fails in that case instead of reading outside the list.
        const auto cell = [&](const QString& header) { return row.value(headers.indexOf(header)); };
        for (const QString& voltage : c.Voltages)
            EXPECT_EQ(cell(voltage), "?") << voltage.toStdString();
        EXPECT_EQ(cell("State"), r.GetStateText());
        EXPECT_EQ(cell("Serial Number"), "10");
        EXPECT_EQ(cell("Voltage, V"), r.ReportedVoltage->GetValueAsString());
        EXPECT_EQ(cell("Current, A"), r.ReportedCurrent->GetValueAsString());
        EXPECT_EQ(cell("Power, %"), r.OutputPower->GetValueAsString());
        EXPECT_EQ(cell(heatsink), c.Scale == TTemperatureScale::kCelsius ? "25" : "77");
        EXPECT_EQ(cell("Status"), r.GetStatusText());
        // Saving the picture is optional and comes before the flag is changed below, so the
        // picture shows the undecided state.
        const QString out = QString::fromLocal8Bit(qgetenv("OVD_RENDER_DIR"));
        if (!out.isEmpty()) {
            Panel->show();
            page.resize(page.ScrollPanel->size());
            SettleLayouts();
            page.grab().save(out + QStringLiteral("/RyndoMonitoring-Kemba-UnknownPhases-%1.png")
                                       .arg(QString::fromLatin1(c.Name).replace(' ', '-')));
        }

        // Read as single-phase at last: the AC column and its values.
        kemba.Rectifiers->ThreePhaseSystem->SetIntegerValue(0);
        r.ReportedACVoltage->SetIntegerValue(231);
        Changed(kemba);
        // The header list is read again because the columns may have changed. The row is read
        // again as well, since the cell lambda still refers to the texts taken before the change.
        headers = Row(grid, 0);
        EXPECT_TRUE(GridOf(page).IsColumnShown(TRyndoRectifierColumn::ACVoltage));
        EXPECT_FALSE(GridOf(page).IsColumnShown(TRyndoRectifierColumn::Phase1));
        EXPECT_EQ(Row(grid, 1).value(headers.indexOf("AC Voltage, V")), r.ReportedACVoltage->GetValueAsString());
    }
}

// Measures the page twice, in its own language and with longer texts. The heights of the first
// page are copied into numbers because the second Open destroys it.
TEST_F(RyndoMonitoringPages, AWrappedHeaderMakesTheHeaderRowAndThePageTaller)
{
    Device<TJarol>(Jarol, 14);
    TRPSForm& plain = Open();
    const int headerHeight = GridOf(plain).rectGrid->rowHeight(0);
    const int pageHeight = plain.ScrollPanel->height();
    // The old window is destroyed before the new one is made. Assigning directly would build the
    // second window while the first still exists.
    Main.reset();
    // Lengthens just the three words listed, which is enough to make header texts such as
    // "Heatsink Temp" too long for their narrow columns.
    Main = std::make_unique<TUserMainForm>(LongerTextRows({"Heatsink", "Current", "Limit"}), kFrench);
    // The dictionary is owned by Main and is in force for the pages opened from here on. TearDown
    // withdraws it before Main is destroyed.
    SetMainWindowDictionary(Main->OwnDictionary());
    TRPSForm& longer = Open();
    TRyndoRectifierGrid& grid = GridOf(longer);
    // The word is translated inside the header and the unit is added after it, so the expected
    // text has the lengthening in the middle.
    const QString heatsink = QStringLiteral("Heatsink") + kLongerText + QStringLiteral(" Temp, °C");
    EXPECT_TRUE(Row(*grid.rectGrid, 0).contains(heatsink));
    EXPECT_GT(grid.rectGrid->rowHeight(0), headerHeight);
    // Both pages show the same single row of "?", so the page may grow by exactly what the header
    // row gained. A smaller growth would mean that something below the header is cut off.
    EXPECT_EQ(longer.ScrollPanel->height() - pageHeight, grid.rectGrid->rowHeight(0) - headerHeight);
}

TEST_F(RyndoMonitoringPages, TheGelvoHintsNameEachPhasesMeasuringRectifierAndAreRebuiltOnlyWhenItChanges)
{
    TGelvo& gelvo = Device<TGelvo>(Gelvo, 29);
    auto& page = dynamic_cast<TGelvoACMeteringForm&>(Open(QStringLiteral("AC Metering")));
    EXPECT_EQ(HelpContextOf(page.ACPanel), 8100);
    TGelvoACMetering& metering = *gelvo.ACMetering;
    // For the three phases in turn: 2 names the measuring rectifier, while 0 and -1 both mean that
    // the phase is not measured.
    const int rectifiers[] = {2, 0, -1};
    for (int phase = 0; phase < 3; ++phase) {
        metering.RectifierPhaseVoltage[phase]->SetIntegerValue(rectifiers[phase]);
        // 228, 229 and 230 differ, so a value shown at the wrong phase fails the comparison.
        metering.PhaseVoltage[phase]->SetIntegerValue(228 + phase);
    }
    Changed(gelvo);
    // The numbers are already set but the device is not registered: neither values nor hints may
    // be shown yet.
    EXPECT_EQ(page.PhaseValues[0]->text(), "?");
    EXPECT_EQ(page.PhaseLabels[0]->toolTip(), "");
    gelvo.Registered = true;
    Changed(gelvo);
    const QStringList hints{"The AC voltage measured by the rectifier 2.",
                            "AC voltage measurement for phase 2 is disabled.",
                            "AC voltage measurement for phase 3 is disabled."};
    for (int phase = 0; phase < 3; ++phase) {
        EXPECT_EQ(page.PhaseLabels[phase]->toolTip(), hints[phase]);
        EXPECT_EQ(page.PhaseValues[phase]->toolTip(), hints[phase]);
        EXPECT_EQ(page.PhaseValues[phase]->text(), metering.PhaseVoltage[phase]->GetValueAsString());
    }
    // A hint changed elsewhere stays while the number holds, and follows a new number.
    page.PhaseLabels[0]->setToolTip(QStringLiteral("kept"));
    Changed(gelvo);
    EXPECT_EQ(page.PhaseLabels[0]->toolTip(), "kept");
    // A new rectifier number for the phase has to replace even the hint that was set by hand.
    metering.RectifierPhaseVoltage[0]->SetIntegerValue(5);
    Changed(gelvo);
    EXPECT_EQ(page.PhaseLabels[0]->toolTip(), "The AC voltage measured by the rectifier 5.");

    // Without metering the hint says so and the values keep their "?".
    TGelvo& older = Device<TGelvo>(Gelvo, 20);
    // Binding the older Gelvo destroyed the first page, so from here on just this one may be used.
    auto& plain = dynamic_cast<TGelvoACMeteringForm&>(Open(QStringLiteral("AC Metering")));
    older.Registered = true;
    Changed(older);
    for (int phase = 0; phase < 3; ++phase) {
        EXPECT_EQ(plain.PhaseValues[phase]->text(), "?");
        EXPECT_EQ(plain.PhaseLabels[phase]->toolTip(), "3 phase voltage metering is not supported by this monitor");
        EXPECT_EQ(plain.PhaseValues[phase]->toolTip(), "3 phase voltage metering is not supported by this monitor");
    }
}

TEST_F(RyndoMonitoringPages, TheHestaShowsItsTwentyThreeValuesOrNotAvailable)
{
    THesta& hesta = Device<THesta>(Hesta, 137);
    auto& page = dynamic_cast<THestaACMeteringForm&>(Open(QStringLiteral("AC Metering")));
    EXPECT_EQ(HelpContextOf(page.ACPanel), 10008100);
    // The 23 values are two single ones followed by seven rows of three phases: 2 + 7 * 3.
    ASSERT_EQ(page.Values.size(), 23u);
    THestaACMetering& m = *hesta.ACMetering;
    // Three different numbers in three different places, so that a mix-up of rows or phases shows.
    m.Frequency->SetIntegerValue(50);
    m.PhaseCurrent[1]->SetIntegerValue(17);
    m.PhaseHarmonicDistortion[2]->SetIntegerValue(3);
    Changed(hesta);
    for (const QLabel* value : page.Values)
        EXPECT_EQ(value->text(), "?");
    hesta.Registered = true;
    Changed(hesta);
    EXPECT_EQ(page.Values[0]->text(), m.Frequency->GetValueAsString());
    // Row "Current (A)", column "Phase 2"; the last cell is phase 3's harmonic distortion.
    EXPECT_EQ(page.Values[2 + 3 + 1]->text(), m.PhaseCurrent[1]->GetValueAsString());
    // The object name counts rows and phases from 1, so the second row's second phase is
    // Phase2Row2Value, the same label as index 2 + 3 + 1 = 6.
    EXPECT_EQ(page.findChild<QLabel*>(QStringLiteral("Phase2Row2Value")), page.Values[2 + 3 + 1]);
    // Index 22 is 2 + 6 * 3 + 2, the third phase of the seventh row.
    EXPECT_EQ(page.Values[22]->text(), m.PhaseHarmonicDistortion[2]->GetValueAsString());
    // The two cells were given 3 and 17. If both showed the same placeholder, the comparisons with
    // the objects' texts alone might not reveal it.
    EXPECT_NE(page.Values[22]->text(), page.Values[6]->text());

    // Version 21 shows "N/A" in all cells, even though the device is registered. That differs from
    // "?", which stands for a value not known yet.
    THesta& older = Device<THesta>(Hesta, 21);
    auto& plain = dynamic_cast<THestaACMeteringForm&>(Open(QStringLiteral("AC Metering")));
    older.Registered = true;
    Changed(older);
    for (const QLabel* value : plain.Values)
        EXPECT_EQ(value->text(), "N/A");
}

TEST_F(RyndoMonitoringPages, TheKembaShowsEachPhaseFromVersion33AndSaysWhyNotBefore)
{
    TKemba& kemba = Device<TKemba>(Kemba, 36);
    auto& page = dynamic_cast<TKembaACMeteringForm&>(Open(QStringLiteral("AC Metering")));
    EXPECT_EQ(HelpContextOf(page.ACPanel), 0);
    // Gives 229, 231 and 233 for the three phases.
    for (int phase = 0; phase < 3; ++phase)
        kemba.ACMetering->PhaseVoltage[phase]->SetIntegerValue(229 + 2 * phase);
    Changed(kemba);
    for (const QLabel* value : page.VoltageValues)
        EXPECT_EQ(value->text(), "?");
    EXPECT_EQ(page.ACPanel->toolTip(), "");
    kemba.Registered = true;
    Changed(kemba);
    QStringList texts;
    for (int phase = 0; phase < 3; ++phase) {
        texts << page.VoltageValues[phase]->text();
        EXPECT_EQ(texts.back(), kemba.ACMetering->PhaseVoltage[phase]->GetValueAsString());
    }
    // removeDuplicates returns how many entries it took out, so 0 means that the three texts
    // differ and no phase shows another's value.
    EXPECT_EQ(texts.removeDuplicates(), 0);

    TKemba& older = Device<TKemba>(Kemba, 21);
    auto& plain = dynamic_cast<TKembaACMeteringForm&>(Open(QStringLiteral("AC Metering")));
    // For this version the answer does not depend on registration: "N/A" and the explaining hint
    // are there from the start, where version 36 shows "?" until it is registered.
    for (bool registered : {false, true}) {
        older.Registered = registered;
        Changed(older);
        for (const QLabel* value : plain.VoltageValues)
            EXPECT_EQ(value->text(), "N/A");
        EXPECT_EQ(plain.ACPanel->toolTip(), "This version of Kemba does not support three phase voltages.");
    }
}

// The log switches as a page shows them: ticked, enabled, and the group's enabled state; "-" for a
// switch the model has not.
QString SwitchState(const QCheckBox* box, const QGroupBox* group)
{
    // A page without this switch has a null pointer for it, which is written as "-" to keep it
    // apart from a switch that is there but off.
    if (!box)
        return QStringLiteral("-");
    // Capitals mean yes: "TEG" is ticked, enabled and in an enabled group, "Teg" is ticked but
    // closed in a greyed group. A missing group counts as disabled.
    return QStringLiteral("%1%2%3").arg(box->isChecked() ? "T" : "t", box->isEnabled() ? "E" : "e",
                                        group && group->isEnabled() ? "G" : "g");
}

// A template because the log pages are separate classes that share member names. The six entries
// are the local tick, the local enabled state, the remote data switch, the remote event switch,
// the data records left and the event records left.
template <class TPage>
QStringList LogPageState(const TPage& page)
{
    return {page.LocalDataLogCb->isChecked() ? "T" : "t", page.LocalDataLogCb->isEnabled() ? "E" : "e",
            SwitchState(page.RemoteDataLogCb, page.GroupBox1), SwitchState(page.RemoteEventLogCb, page.GroupBox2),
            page.DataRecordsLeftStatic ? page.DataRecordsLeftStatic->text() : "-", page.EventRecordsLeftStatic->text()};
}

TEST_F(RyndoMonitoringPages, LogSwitchesFollowModelRightVersionAndRegistration)
{
    struct TCase {
        TMonitorType Model;
        int Version;
        bool Right, Registered;
        // Local, remote data and remote event switches of the device's logs, all set.
        QStringList Shown;
    };
    // In the Shown lists the first two entries belong to the local switch. The Gelvo's 5 comes
    // from the record numbers 10 to 14 set below, 14 - 10 + 1, and turns to "?" when the device is
    // not registered.
    const TCase cases[] = {
        // With the right every switch the interface supports is open; the Gelvo counts without the database.
        {Gelvo, 20, true, true, {"T", "E", "-", "TEG", "-", "5"}},
        {Gelvo, 20, true, false, {"T", "E", "-", "TEG", "-", "?"}},
        // Without it everything is closed and both groups greyed.
        {Gelvo, 20, false, true, {"T", "e", "-", "Teg", "-", "5"}},
        {Hesta, 68, false, true, {"T", "e", "Teg", "Teg", "?", "?"}},
        // A Hesta of version 16 or below has no logs to upload, whatever is stored, and none to count.
        {Hesta, 13, true, true, {"T", "E", "teg", "teg", "0", "0"}},
        // The database is not ready: the counts are unknown.
        {Hesta, 68, true, true, {"T", "E", "TEG", "TEG", "?", "?"}},
        {Kemba, 56, true, true, {"T", "E", "TEG", "TEG", "?", "?"}},
        {Jarol, 14, true, true, {"T", "E", "-", "TEG", "-", "?"}},
        {Jarol, 14, false, false, {"T", "e", "-", "Teg", "-", "?"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << MonitorTypeName(c.Model).toStdString() << " " << c.Version << " right "
                                        << c.Right << " registered " << c.Registered);
        // The right is set before the page is opened, because the switches are opened or closed
        // according to it.
        Main->User.SetRight(ar_LogManagement, c.Right);
        TRps* rps = nullptr;
        TRyndoLogSwitches logs;
        if (c.Model == Gelvo) {
            auto& gelvo = Device<TGelvo>(c.Model, c.Version);
            // The null stands for the remote data log, which the Gelvo and the Jarol do not have.
            // Their pages show "-" for that switch and for its count.
            logs = {gelvo.Datalog, nullptr, gelvo.Eventlog, true};
            gelvo.Eventlog->FEarliestIndex->SetIntegerValue(10);
            gelvo.Eventlog->FLatestIndex->SetIntegerValue(14);
            // Read twice alike: believed.
            gelvo.Eventlog->FNumbers.Take({10, 14});
            gelvo.Eventlog->FNumbers.Take({10, 14});
            // -1 means that no record has been taken yet, so the whole range from earliest to
            // latest counts as outstanding.
            gelvo.Eventlog->FLastRecord = -1;
            rps = &gelvo;
        } else if (c.Model == Hesta) {
            auto& hesta = Device<THesta>(c.Model, c.Version);
            logs = {hesta.Datalog, hesta.Datalog, hesta.Eventlog, true};
            rps = &hesta;
        } else if (c.Model == Kemba) {
            auto& kemba = Device<TKemba>(c.Model, c.Version);
            logs = {kemba.Datalog, kemba.Datalog, kemba.Eventlog, true};
            rps = &kemba;
        } else {
            auto& jarol = Device<TJarol>(c.Model, c.Version);
            logs = {jarol.Datalog, nullptr, jarol.Eventlog, true};
            rps = &jarol;
        }
        // The flags are set directly on the logs and not through the switches, so setting them up
        // does not save the list.
        logs.Local->FLocalLogging = true;
        for (TRyndoLogUpload* log : {logs.RemoteData, logs.RemoteEvent})
            if (log)
                log->FUploadEnabled = true;
        rps->Registered = c.Registered;
        // A save the setting up asked for is made first: its timer would run out while the page opens.
        GetRpsList().FlushSave();
        // With the file gone and no save waiting, a file found after the page was drawn could come
        // from nothing but the page.
        QFile::remove(GetAppConfig().GetRpsListFileName());
        TRPSForm& page = Open(QStringLiteral("Log Management"));
        Changed(*rps);
        QStringList shown;
        // The page's class decides which version of LogPageState runs. The last cast throws for a
        // page of another class.
        if (auto* gelvo = dynamic_cast<TGelvoLogManagementForm*>(&page))
            shown = LogPageState(*gelvo);
        else if (auto* hesta = dynamic_cast<THestaLogManagementForm*>(&page))
            shown = LogPageState(*hesta);
        else if (auto* kemba = dynamic_cast<TKembaLogManagementForm*>(&page))
            shown = LogPageState(*kemba);
        else
            shown = LogPageState(dynamic_cast<TJarolLogManagementForm&>(page));
        EXPECT_EQ(shown, c.Shown);
        // Showing the switches neither changes nor saves them.
        EXPECT_TRUE(logs.Local->FLocalLogging);
        // This also holds for the Hesta of version 13, whose boxes are shown unticked: drawing a
        // box as off must not clear the stored flag.
        EXPECT_TRUE(logs.RemoteEvent->FUploadEnabled);
        // A save may be written at once or still be waiting on its timer, so both are ruled out.
        EXPECT_FALSE(QFile::exists(GetAppConfig().GetRpsListFileName()) || GetRpsList().SavePending());
    }
}

// One page is clicked through a sequence in which each step starts from the flags the last one
// left, so steps cannot be moved or removed by themselves.
TEST_F(RyndoMonitoringPages, ASwitchSetsItsLogAndSavesTheListExceptInMapEditingAndAtShutdown)
{
    Main->User.SetRight(ar_LogManagement, true);
    THesta& hesta = Device<THesta>(Hesta, 137);
    hesta.Registered = true;
    auto& page = dynamic_cast<THestaLogManagementForm&>(Open(QStringLiteral("Log Management")));
    Changed(hesta);
    const QString list = GetAppConfig().GetRpsListFileName();
    // The file is removed before each step, so that finding it afterwards proves that this step
    // wrote it.
    QFile::remove(list);

    page.LocalDataLogCb->click();
    EXPECT_TRUE(hesta.Datalog->FLocalLogging);
    EXPECT_TRUE(QFile::exists(list));

    QFile::remove(list);
    page.RemoteDataLogCb->click();
    EXPECT_TRUE(hesta.Datalog->FUploadEnabled);
    EXPECT_TRUE(page.GroupBox1->isEnabled()) << "the page is drawn again";
    EXPECT_TRUE(QFile::exists(list));

    // A box the page unticks as it is drawn switches nothing: the upload of a log switched off
    // elsewhere is left to its element.
    hesta.Eventlog->FUploadEnabled = true;
    Changed(hesta);
    ASSERT_TRUE(page.RemoteEventLogCb->isChecked());
    hesta.Eventlog->FUploadEnabled = false;
    // A handle other than 0 marks an upload that is waiting. It has to outlive the redraw, because
    // the step after this one cancels it.
    hesta.Eventlog->FHandle = 5;
    QFile::remove(list);
    // Emptied so that a CancelCommand found below can come from nothing but the redraw.
    CoordinatorLog.clear();
    // The redraw unticks the box in code. If the page took that for a user's click, it would
    // cancel the upload and save the list.
    Changed(hesta);
    EXPECT_FALSE(page.RemoteEventLogCb->isChecked());
    EXPECT_EQ(hesta.Eventlog->FHandle, 5u);
    EXPECT_TRUE(CoordinatorLog.filter("CancelCommand").isEmpty());
    EXPECT_FALSE(QFile::exists(list));

    // Switched off while an upload waits: the upload is cancelled.
    hesta.Eventlog->FUploadEnabled = true;
    Changed(hesta);
    // The box is ticked by the redraw before, so this click switches the log off. Handle 5 is
    // still set from the step above, and it has to be both cancelled and returned to 0.
    page.RemoteEventLogCb->click();
    EXPECT_FALSE(hesta.Eventlog->FUploadEnabled);
    EXPECT_EQ(hesta.Eventlog->FHandle, 0u);
    EXPECT_TRUE(CoordinatorLog.contains("CancelCommand 5")) << CoordinatorLog.join(", ").toStdString();
    EXPECT_FALSE(page.GroupBox2->isEnabled());
    EXPECT_TRUE(QFile::exists(list));

    // In map editing and at shutdown the flag changes but the file is not written.
    QFile::remove(list);
    // The program-wide map editing state is set for this click alone and taken back at once, so
    // that the next two steps test their own condition.
    SetMapLayoutEditMode(true);
    page.LocalDataLogCb->click();
    SetMapLayoutEditMode(false);
    EXPECT_FALSE(hesta.Datalog->FLocalLogging);
    // The page has an edit mode of its own, separate from the program-wide one, and it has to hold
    // back the save just the same. The click turns the event upload from off to on.
    page.SetEditMode(true);
    page.RemoteEventLogCb->click();
    page.SetEditMode(false);
    EXPECT_TRUE(hesta.Eventlog->FUploadEnabled);
    SetApplicationClosing(true);
    page.RemoteDataLogCb->click();
    SetApplicationClosing(false);
    EXPECT_FALSE(hesta.Datalog->FUploadEnabled);
    // The file was removed before the first of the three clicks, so this single check covers them
    // all.
    EXPECT_FALSE(QFile::exists(list));
}

TEST_F(RyndoMonitoringPages, TheLogPageIsDrawnAgainWhenTheLogStatusChanges)
{
    Main->User.SetRight(ar_LogManagement, true);
    TGelvo& gelvo = Device<TGelvo>(Gelvo, 20);
    gelvo.Registered = true;
    auto& page = dynamic_cast<TGelvoLogManagementForm&>(Open(QStringLiteral("Log Management")));
    // The Gelvo has no remote data switch, so the pointer stays null and must not be used on this
    // page.
    EXPECT_EQ(page.RemoteDataLogCb, nullptr);
    gelvo.Eventlog->FEarliestIndex->SetIntegerValue(1);
    gelvo.Eventlog->FLatestIndex->SetIntegerValue(30);
    // Read twice alike: believed.
    gelvo.Eventlog->FNumbers.Take({1, 30});
    gelvo.Eventlog->FNumbers.Take({1, 30});
    gelvo.Eventlog->FLastRecord = -1;
    Changed(gelvo);
    // Nothing has been taken, so records 1 to 30 are all outstanding: 30 - 1 + 1.
    EXPECT_EQ(page.EventRecordsLeftStatic->text(), "30");
    gelvo.Eventlog->FLastRecord = 20;
    TMessage message;
    // Just the log status message is sent, not the general change message, so the new count shows
    // that the page listens to this one too.
    message.Msg = WM_RPS_LOG_STATUS_CHANGED;
    gelvo.NotifyObservers(message);
    // With record 20 as the last one taken, 21 to 30 remain, which is 30 - 20 = 10.
    EXPECT_EQ(page.EventRecordsLeftStatic->text(), "10");
}

// The log management and AC metering pages in a language with longer texts: nothing clipped.
TEST_F(RyndoMonitoringPages, LongerTextsAreShownWhole)
{
    Main->User.SetRight(ar_LogManagement, true);
    struct TCase {
        TMonitorType Model;
        int Version;
        const char* Caption;
    };
    const TCase cases[] = {{Hesta, 137, "Log Management"}, {Jarol, 14, "Log Management"}, {Gelvo, 29, "AC Metering"},
                           {Hesta, 137, "AC Metering"}, {Kemba, 36, "AC Metering"}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Caption) + " " + MonitorTypeName(c.Model).toStdString());
        // The dictionary is withdrawn before the window that owns it is destroyed, and the texts
        // collected below have to be the untranslated ones.
        SetMainWindowDictionary(nullptr);
        Main.reset();
        Main = std::make_unique<TUserMainForm>();
        // Rights belong to the window's user, so they are given again each time a new window is
        // made. Without the right the log switches would be drawn closed.
        Main->User.SetRight(ar_LogManagement, true);
        // The casts give the branches one common type, which the conditional operator needs. Just
        // the chosen branch is evaluated, so a single device is bound for each case.
        TRps& rps = c.Model == Gelvo   ? static_cast<TRps&>(Device<TGelvo>(c.Model, c.Version))
                    : c.Model == Hesta ? static_cast<TRps&>(Device<THesta>(c.Model, c.Version))
                    : c.Model == Kemba ? static_cast<TRps&>(Device<TKemba>(c.Model, c.Version))
                                       : static_cast<TRps&>(Device<TJarol>(c.Model, c.Version));
        // The page is opened once in its own language to collect the texts it shows. The longer
        // dictionary is then made from exactly these, so no list of texts has to be kept up to
        // date here.
        const QStringList natives = ShownTexts(Open(QString::fromLatin1(c.Caption)));
        Main.reset();
        Main = std::make_unique<TUserMainForm>(LongerTextRows(natives), kFrench);
        Main->User.SetRight(ar_LogManagement, true);
        SetMainWindowDictionary(Main->OwnDictionary());
        TRPSForm& page = Open(QString::fromLatin1(c.Caption));
        Panel->show();
        rps.Registered = true;
        Changed(rps);
        // The page is made as large as its scrolled content, so that a text cut by the visible
        // area is not mistaken for one that is clipped in its label.
        page.resize(page.ScrollPanel->size());
        // The layouts have to be finished before anything is measured, since the sizes are not
        // final until then.
        SettleLayouts();
        // Makes sure the dictionary is in force. Without it the clipping check would pass on the
        // short texts and prove nothing.
        EXPECT_TRUE(ShownTexts(page).join(' ').contains(kLongerText));
        EXPECT_EQ(ClippedTexts(*page.ScrollPanel), QStringList{});
        const QString out = QString::fromLocal8Bit(qgetenv("OVD_RENDER_DIR"));
        if (!out.isEmpty())
            page.grab().save(out + QStringLiteral("/RyndoMonitoring-LongTexts-%1-%2.png")
                                       .arg(MonitorTypeName(c.Model), QString::fromLatin1(c.Caption).remove(' ')));
        SetMainWindowDictionary(nullptr);
        // The page goes before the next round replaces the window.
        Panel.reset();
    }
}

// The pages to look at: each model with rectifiers, without, and unregistered; the Kemba with phases;
// the three AC metering pages.
TEST_F(RyndoMonitoringPages, Render)
{
    const QString out = QString::fromLocal8Bit(qgetenv("OVD_RENDER_DIR"));
    if (out.isEmpty())
        GTEST_SKIP() << "OVD_RENDER_DIR not set";
    // Shows the page at its full content size and lets the layouts settle, so the picture holds
    // the whole page and not just the visible part.
    const auto save = [&](TRPSForm& page, const QString& name) {
        Panel->show();
        page.resize(page.ScrollPanel->size());
        SettleLayouts();
        page.grab().save(out + QStringLiteral("/RyndoMonitoring-%1.png").arg(name));
    };
    // Opens a new page for each state instead of sending a change: unregistered, registered
    // without rectifiers, then with three. Each picture therefore shows what a page draws when it
    // is built.
    const auto all = [&](TRps& rps, TRectifierCollection& c, const QString& model) {
        save(Open(), model + QStringLiteral("-Unregistered"));
        rps.Registered = true;
        save(Open(), model + QStringLiteral("-None"));
        Present(rps, c, {{1, 1001}, {2, 1002}, {3, 1003}});
        save(Open(), model);
    };
    THesta& hesta = Device<THesta>(Hesta, 137);
    all(hesta, *hesta.Rectifiers, QStringLiteral("Hesta"));
    TKemba& kemba = Device<TKemba>(Kemba, 36);
    // Set before the pages are opened, so the registered Kemba is drawn with its phase columns.
    kemba.Rectifiers->ThreePhaseSystem->SetIntegerValue(1);
    all(kemba, *kemba.Rectifiers, QStringLiteral("Kemba"));
    TJarol& jarol = Device<TJarol>(Jarol, 14);
    all(jarol, *jarol.Rectifiers, QStringLiteral("Jarol"));
    TGelvo& gelvo = Device<TGelvo>(Gelvo, 29);
    save(Open(), QStringLiteral("Gelvo-Unregistered"));
    // 0x05 sets two bits, so the picture shows two registered rectifiers.
    const char bits[] = {0x05, 0};
    gelvo.Rectifiers->RegistrationBits->SetRawValue(bits, 2);
    gelvo.RealTime1Available();
    gelvo.RealTime2Available();
    gelvo.Registered = true;
    save(Open(), QStringLiteral("Gelvo"));
    for (int phase = 0; phase < 3; ++phase) {
        // The phases get 0, 1 and 2 as measuring rectifier, so the first is the one whose hint
        // says that measurement is disabled.
        gelvo.ACMetering->RectifierPhaseVoltage[phase]->SetIntegerValue(phase);
        gelvo.ACMetering->PhaseVoltage[phase]->SetIntegerValue(230 + phase);
    }
    save(Open(QStringLiteral("AC Metering")), QStringLiteral("ACMetering-Gelvo"));
    hesta.Registered = true;
    hesta.ACMetering->Frequency->SetIntegerValue(50);
    for (int phase = 0; phase < 3; ++phase)
        hesta.ACMetering->PhaseVoltage[phase]->SetIntegerValue(230 + phase);
    // Open looks in Node, which the last Device call left on the Gelvo. A new tree is made over
    // the Hesta bound above, which keeps its values.
    Node = TRpsRootNode::Create(*FindDeviceNodeClass(Hesta), QStringLiteral("Plant"), hesta, nullptr);
    Node->CreateChildNodes();
    save(Open(QStringLiteral("AC Metering")), QStringLiteral("ACMetering-Hesta"));
    Node = TRpsRootNode::Create(*FindDeviceNodeClass(Kemba), QStringLiteral("Plant"), kemba, nullptr);
    Node->CreateChildNodes();
    save(Open(QStringLiteral("AC Metering")), QStringLiteral("ACMetering-Kemba"));
    // The log pages with the right and without.
    for (bool right : {true, false}) {
        // Set before the pages are opened, as they are drawn with their switches open or closed
        // when they are built.
        Main->User.SetRight(ar_LogManagement, right);
        hesta.Eventlog->FUploadEnabled = true;
        Node = TRpsRootNode::Create(*FindDeviceNodeClass(Hesta), QStringLiteral("Plant"), hesta, nullptr);
        Node->CreateChildNodes();
        // Gives the second round its own file names, so its pictures do not replace those of the
        // first.
        const QString suffix = right ? QString() : QStringLiteral("-NoRight");
        save(Open(QStringLiteral("Log Management")), QStringLiteral("Log-Hesta") + suffix);
        Node = TRpsRootNode::Create(*FindDeviceNodeClass(Gelvo), QStringLiteral("Plant"), gelvo, nullptr);
        Node->CreateChildNodes();
        save(Open(QStringLiteral("Log Management")), QStringLiteral("Log-Gelvo") + suffix);
    }
}

}  // namespace
}  // namespace ovd::test
