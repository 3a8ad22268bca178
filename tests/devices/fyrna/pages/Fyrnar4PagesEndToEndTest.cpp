// The alarm-configuration, identity and I/O module pages of a release-4 Fyrna placed on the map
// in the real main window and polled against the device simulator (real-time interface 107):
// - a threshold typed in place (configuration 200) and a report setting chosen in place
//   (configuration 202) become pending changes, are written inside the controller's database
//   lock and are read back into the page;
// - the identity page shows the controller's identity texts, and the module page the statuses
//   its external I/O modules report.

#include "FyrnaPagesEndToEnd.h"

#include "alarms/AlarmNotifier.h"
#include "app/controls/OurComboBox.h"
#include "core/DateTime.h"
#include "devices/fyrna/FyrnaAlarmConfigElement.h"
#include "devices/fyrna/FyrnaAnalogStateTable.h"
#include "devices/fyrna/FyrnaChannelElement.h"
#include "devices/fyrna/FyrnaReleases.h"
#include "devices/fyrna/pages/FyrnaAlarmConfigurationFrm.h"
#include "devices/fyrna/pages/FyrnaIdentityFrm.h"
#include "devices/fyrna/pages/FyrnaVarelStatusFrm.h"

#include <QTabWidget>
#include <QTableWidget>

namespace ovd::test {
namespace {

// Configurations 200 and 202: the first analogue state's threshold, the first system alarm's
// report setting.
constexpr int kThresholdId = 16406;
constexpr int kReportId = 16438;
constexpr int kRelease4 = 3;

class Fyrnar4PagesEndToEnd : public FyrnaPagesEndToEnd {
protected:
    using TAlarmPage = TFyrnaAlarmConfigurationForm;

    // In the active main window: the editors take the focus as they open.
    TAlarmPage* ShowAlarmPage(ovd::TFyrnaNode& node)
    {
        Main->activateWindow();
        if (!QTest::qWaitForWindowActive(Main.get()))
            return nullptr;
        return ShowPage<TAlarmPage>(node, QStringLiteral("Alarm Configuration"));
    }
    static void Click(TAlarmPage& page, QTableWidget* table, int col, int row)
    {
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, page.CellRect(table, col, row).center());
    }
    // Sent, then the database-state polls fired until the controller has committed and closed it
    // again; the device's objects read back by a data poll.
    void SendAndReadBack(TEditableMibObject& changed)
    {
        Device->Log.clear();
        Rps().SendPendingChanges();
        ASSERT_TRUE(WaitForDevice([&] {
            const qsizetype update = Device->Log.indexOf(QStringLiteral("Update"));
            return !Rps().IsSendingPendingChanges() && changed.GetState() == TEditableItemState::pcsNormal && update >= 0
                   && Device->Log.indexOf(QStringLiteral("Close"), update) > update;
        })) << ShortTrail();
        PollData();
    }
    // The polling state and the controller's last requests.
    std::string ShortTrail()
    {
        const QStringList last = Device->Log.mid(std::max<qsizetype>(0, Device->Log.size() - 60));
        return (QStringList{Machine(Rps()).StateName(), Machine(Rps()).LastErrorText, Rps().StatusText} + last)
            .join(" | ")
            .toStdString();
    }
};

TEST_F(Fyrnar4PagesEndToEnd, AThresholdTypedInPlaceIsWrittenInsideTheLockAndReadBack)
{
    CreateRelease4Controller(200);
    // Sixteen bits, most significant first: 48.
    Device->SetCell(kThresholdId, 1, Word(48));
    ovd::TFyrnaNode& node = PlaceRegisteredFyrna();
    ASSERT_EQ(Rps().GetRelease(), kRelease4);
    // The ungrouped active state's label and threshold are bound once its status and group are read.
    ASSERT_TRUE(RunUntil([&] { return Rps().AnalogStateTable->GetActiveCount() == 1; }, [&] { PollData(); })) << ShortTrail();
    TAlarmPage* page = ShowAlarmPage(node);
    ASSERT_TRUE(page);
    ASSERT_TRUE(RunUntil([&] { return page->ThresholdTable->item(0, 1)->text() == "48"; }, [&] { PollData(); })) << ShortTrail();
    EXPECT_EQ(page->ThresholdTable->item(0, 0)->text(), "Mains");

    const QColor normal = page->CellColor(page->ThresholdTable, 1, 1);
    // The first click selects the cell, the second opens the edit box over it.
    Click(*page, page->ThresholdTable, 1, 1);
    EXPECT_FALSE(page->InPlaceOpen());
    Click(*page, page->ThresholdTable, 1, 1);
    ASSERT_TRUE(page->InPlaceOpen());
    auto* threshold = dynamic_cast<TEditableMibObject*>(Rps().AnalogStateTable->GetActiveEntry(0).NominalThreshold);
    ASSERT_TRUE(threshold);
    EXPECT_EQ(page->InPlaceObject(), threshold);
    page->ThresholdEditBox->selectAll();
    QTest::keyClicks(page->ThresholdEditBox, "52");
    QTest::keyClick(page->ThresholdEditBox, Qt::Key_Return);
    EXPECT_FALSE(page->InPlaceOpen());
    ASSERT_EQ(threshold->GetState(), TEditableItemState::pcsPending);
    EXPECT_NE(page->CellColor(page->ThresholdTable, 1, 1), normal) << "in the pending colour";

    SendAndReadBack(*threshold);
    EXPECT_TRUE(WrittenInsideLock(kThresholdId));
    EXPECT_EQ(Device->Cell(kThresholdId, 1), Word(52)) << "52 in the controller";
    EXPECT_EQ(threshold->GetValueAsString(), "52");
    EXPECT_EQ(page->ThresholdTable->item(0, 1)->text(), "52");
    EXPECT_EQ(page->CellColor(page->ThresholdTable, 1, 1), normal);
}

TEST_F(Fyrnar4PagesEndToEnd, AReportSettingChosenInPlaceIsWrittenInsideTheLockAndReadBack)
{
    CreateRelease4Controller(202);
    Device->SetCell(kFyrnaSystemAlarmStatusId, 1, Byte(20));
    Device->SetCell(kFyrnaSystemAlarmLabelId, 1, FyrnaText("Mains Fail"));
    Device->SetCell(kFyrnaSystemAlarmUrgencyId, 1, Byte(210));
    Device->SetCell(kReportId, 1, Byte(0));
    ovd::TFyrnaNode& node = PlaceRegisteredFyrna();
    ASSERT_EQ(Rps().GetRelease(), kRelease4);
    TFyrnaAlarmConfigElement& config = *Rps().AlarmConfig;
    // The alarm's urgency, label and report setting are read once its status reads enabled.
    ASSERT_TRUE(RunUntil(
        [&] {
            TFyrnaSystemAlarmConfig* alarm = config.GetSystemAlarmConfig(0);
            return alarm && alarm->Report && alarm->Report->GetValueIsSet() && alarm->GetName() == "Mains Fail"
                   && config.GetReportedCount() == 1;
        },
        [&] { PollData(); }))
        << ShortTrail();
    TAlarmPage* page = ShowAlarmPage(node);
    ASSERT_TRUE(page);
    page->PageControl1->setCurrentWidget(page->ReportingSheet);
    EXPECT_EQ(page->CallbackTable->item(0, 0)->text(), "Mains Fail");
    EXPECT_EQ(page->CallbackTable->item(0, 1)->text(), "Urgent");
    EXPECT_EQ(page->CallbackTable->item(0, 2)->text(), "No");
    const QColor normal = page->CellColor(page->CallbackTable, 2, 1);

    // A click selects the cell and Enter opens the drop-down list over it.
    Click(*page, page->CallbackTable, 2, 1);
    EXPECT_FALSE(page->InPlaceOpen());
    QTest::keyClick(page->CallbackTable, Qt::Key_Return);
    ASSERT_TRUE(page->InPlaceOpen());
    auto& report = dynamic_cast<TEditableMibObject&>(*config.GetSystemAlarmConfig(0)->Report);
    EXPECT_EQ(page->InPlaceObject(), &report);
    EXPECT_EQ(page->CallbackComboBox->currentText(), "No");
    QTest::keyClick(page->CallbackComboBox, Qt::Key_Down);
    QTest::keyClick(page->CallbackComboBox, Qt::Key_Return);
    EXPECT_FALSE(page->InPlaceOpen());
    ASSERT_EQ(report.GetState(), TEditableItemState::pcsPending);
    EXPECT_EQ(page->CallbackTable->item(0, 2)->text(), "Yes");
    EXPECT_NE(page->CellColor(page->CallbackTable, 2, 1), normal) << "in the pending colour";

    SendAndReadBack(report);
    EXPECT_TRUE(WrittenInsideLock(kReportId));
    EXPECT_EQ(Device->Cell(kReportId, 1), Byte(1)) << "\"Yes\" in the controller";
    EXPECT_EQ(report.GetValueAsString(), "Yes");
    EXPECT_EQ(page->CallbackTable->item(0, 2)->text(), "Yes");
    EXPECT_EQ(page->CellColor(page->CallbackTable, 2, 1), normal);
}

TEST_F(Fyrnar4PagesEndToEnd, TheIdentityAndModulePagesShowWhatTheControllerHolds)
{
    CreateRelease4Controller(200);
    ovd::TFyrnaNode& node = PlaceRegisteredFyrna();
    ASSERT_EQ(Rps().GetRelease(), kRelease4);

    // The page takes "now" whenever it shows the values: the reset time is one of the seconds
    // between showing the page and the texts being there.
    const TDateTime before = NowDateTime();
    auto* identity = ShowPage<TFyrnaIdentityForm>(node, QStringLiteral("System Identification"));
    ASSERT_TRUE(identity);
    ASSERT_TRUE(RunUntil([&] { return identity->CpuSoftwareVersion->text() == "CPU 4.1"; }, [&] { PollData(); }))
        << ShortTrail();
    const TDateTime after = NowDateTime();
    const QStringList texts{identity->SystemType->text(),        identity->SystemSerialNumber->text(),
                            identity->SystemLocation->text(),    identity->FyrnaSerialNumber->text(),
                            identity->SiteName->text(),          identity->SiteAddress->text(),
                            identity->ConfigurationName->text(), identity->CpuSerialNumber->text(),
                            identity->ConfigInterface->text(),   identity->RealtimeInterface->text()};
    EXPECT_EQ(texts, (QStringList{"Rack", "S-1", "Hall", "F-1", "Northgate", "1 Quay Street", "Standard", "FY-0001",
                                  "200", "107"}));
    EXPECT_EQ(identity->SiteName->toolTip(), "Northgate");
    EXPECT_EQ(identity->SiteAddress->toolTip(), "1 Quay Street");
    constexpr double kSecond = 1.0 / 86400;
    const double daysOn = kRelease4SecondsOn * kSecond;
    QStringList resets{DateTimeToStr(after - daysOn)};
    for (TDateTime t = before; t < after; t += kSecond)
        resets << DateTimeToStr(t - daysOn);
    EXPECT_TRUE(resets.contains(identity->LastResetOn->text()))
        << identity->LastResetOn->text().toStdString();

    // Three modules reading 1 (working), 0 and 2; the page's other thirteen keep their text.
    auto* modules = ShowPage<TFyrnaVarelStatusForm>(node, QStringLiteral("I/O Module Status"));
    ASSERT_TRUE(modules);
    auto* release4 = dynamic_cast<TFyrnar4*>(&Rps());
    ASSERT_TRUE(release4 && release4->VarelStatus);
    EXPECT_EQ(release4->VarelStatus->GetModuleCount(), 3);
    ASSERT_TRUE(RunUntil([&] { return modules->ModuleStatus[0]->text() == "1"; }, [&] { PollData(); })) << ShortTrail();
    EXPECT_EQ(modules->ModuleStatus[1]->text(), "0");
    EXPECT_EQ(modules->ModuleStatus[2]->text(), "2");
    for (int i = 3; i < TFyrnaVarelStatusForm::kModuleCount; ++i)
        EXPECT_EQ(modules->ModuleStatus[static_cast<size_t>(i)]->text(), "?") << i + 1;
    EXPECT_TRUE(release4->VarelStatus->IsModuleWorking(1));
    EXPECT_FALSE(release4->VarelStatus->IsModuleWorking(2));

    // A module that stops working is shown at the next poll.
    Device->SetCell(kFyrnaModuleStatusId, 1, Byte(0));
    ASSERT_TRUE(RunUntil([&] { return modules->ModuleStatus[0]->text() == "0"; }, [&] { PollData(); })) << ShortTrail();
}

}  // namespace
}  // namespace ovd::test
