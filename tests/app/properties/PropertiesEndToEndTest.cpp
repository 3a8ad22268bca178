// The properties dialog of a Mini test model in a real RPS list, polling the device simulator over
// a pseudo-terminal through the real comm manager: the line, address, baud rate and polling rates
// are changed and confirmed with comms off, the list file is saved and read back, and the device,
// enabled again through the dialog, polls the simulator on what was stored.

#include "PropertiesFixture.h"
#include "../../devices/mini/MiniEndToEndWorld.h"

#include "app/properties/BaudRateFrm.h"
#include "app/properties/CommsSettingsFrme.h"
#include "app/properties/RPSPollingPropertiesFrm.h"
#include "app/properties/RpsCommsPropertiesFrm.h"
#include "comms/PseudoTerminal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace ovd::test {
namespace {

// The simulator answers at address 1.
constexpr int kDeviceAddress = 1;

class PropertiesEndToEnd : public MiniEndToEndWorld<TTestMini>, public TPropertiesWorld {
protected:
    void SetUp() override
    {
        MiniEndToEndWorld::SetUp();
        SetUpWorld();
        Pty = std::make_unique<TPseudoTerminal>();
        Pty->OnBytes = [this](const QByteArray& bytes) { Device->Receive(bytes); };
        Device->SetWriter([this](const QByteArray& bytes) { Pty->Write(bytes); });
        // The line list offers a COM port and the simulator's line.
        const QString line = Pty->SlaveName();
        UseTestPorts([line] {
            return std::vector<TPortInfo>{{.Name = QStringLiteral("ttyS0"), .Description = {}, .IsDataModem = false},
                                          {.Name = line, .Description = {}, .IsDataModem = false}};
        });
        // The device starts on another line and address than the simulator's.
        Rps->CommsSettings->LinkType = ltDirect;
        Rps->CommsSettings->Port = QStringLiteral("COM1");
        Rps->CommsSettings->Address = QStringLiteral("9");
    }
    void TearDown() override
    {
        TearDownWorld();
        MiniEndToEndWorld::TearDown();
    }
    bool Wait(const std::function<bool()>& done)
    {
        return RunUntil(done, [this] { Pty->Pump(); });
    }

    std::unique_ptr<TPseudoTerminal> Pty;
};

TEST_F(PropertiesEndToEnd, SettingsConfirmedWithCommsOffAreSavedReadBackAndPolledOn)
{
    const int id = Rps->RpsId;
    ASSERT_FALSE(Rps->CommsEnabled);
    {
        auto form = DialogFor(NodeFor<TBelkoNode>(*Rps, QStringLiteral("Mini")));
        auto& comms = PageOf<TRPSCommsPropertiesForm>(*form);
        auto& polling = PageOf<TRPSPollingPropertiesForm>(*form);
        TCommsSettingsFrame& frame = *comms.CSFrame;
        ASSERT_TRUE(frame.FrameEnabled());
        frame.ProtocolComboBox->setCurrentIndex(0);
        frame.TarselpConnectUsingComboBox->setCurrentIndex(frame.TarselpConnectUsingComboBox->findText(Pty->SlaveName()));
        ASSERT_EQ(frame.SelectedLineKind(), TCommsSettingsFrame::TLineKind::Port);
        frame.TarselpAddressEdit->setText(QString::number(kDeviceAddress));
        WithModal([&] { frame.EditPhoneBookButton->click(); },
                  [](QWidget* modal) {
                      auto* baud = qobject_cast<TBaudRateForm*>(modal);
                      ASSERT_NE(baud, nullptr);
                      baud->findChild<QRadioButton*>(QStringLiteral("Rate9600"))->click();
                      baud->OKButton->click();
                  });
        polling.UseGlobalSettingsCB->click();
        polling.AlarmPollIntervalEdit->setText(QStringLiteral("45"));
        polling.DataPollIntervalEdit->setText(QStringLiteral("2:30"));
        form->okButton->click();
        ASSERT_EQ(form->result(), mrOk) << Messages.Entries.size();
    }
    // The opener saves the list on OK; what it saved is read back.
    GetRpsList().SaveToFile();
    Nodes.clear();
    ResetRpsList();
    Rps = nullptr;
    GetRpsList().LoadFromFile();
    Rps = dynamic_cast<TListed*>(GetRpsList().FindRps(id));
    ASSERT_NE(Rps, nullptr);
    EXPECT_EQ(Rps->CommsSettings->LinkType, ltDirect);
    EXPECT_EQ(Rps->CommsSettings->Port, Pty->SlaveName());
    EXPECT_EQ(Rps->CommsSettings->Address, QString::number(kDeviceAddress));
    EXPECT_EQ(Rps->CommsSettings->BaudRate, 9600u);
    const TRpsPollingRatesProperties rates = Rps->PollingRates.GetProperties();
    EXPECT_FALSE(rates.UseDefaults);
    EXPECT_EQ(rates.AlarmInterval, 45);
    EXPECT_EQ(rates.DataInterval, 150);
    EXPECT_FALSE(Rps->CommsEnabled);

    // Enabled again through the dialog, the device is polled on the new line and address.
    auto form = DialogFor(NodeFor<TBelkoNode>(*Rps, QStringLiteral("Mini")));
    auto& polling = PageOf<TRPSPollingPropertiesForm>(*form);
    polling.CommsEnabledComboBox->setCurrentIndex(0);
    form->okButton->click();
    ASSERT_EQ(form->result(), mrOk);
    ASSERT_TRUE(Rps->CommsEnabled);
    ASSERT_TRUE(Wait([&] { return Rps->Registered; })) << Trail();
    EXPECT_EQ(Rps->LastSerialNumber, "BK-0001");
    EXPECT_TRUE(Device->Log.contains(QStringLiteral("Read %1").arg(kMiniOutputId))) << Trail();
    EXPECT_EQ(Rps->Element().Output->GetIntegerValue(), 5320);
    EXPECT_EQ(Rps->PollingRates.GetAlarmPollInterval(), 45);
    EXPECT_EQ(Rps->PollingRates.GetDataPollInterval(), 150);
}

// The controller of a polling device is replaced; the operator, comms left enabled, clears the
// expected serial number in the dialog (the fields open while "False" is chosen) and confirms with
// "True" chosen again: the device starts afresh on the new settings and registers the new controller.
TEST_F(PropertiesEndToEnd, AReplacedControllerRegistersOnceItsSerialNumberIsClearedWithCommsLeftOn)
{
    Rps->CommsSettings->Port = Pty->SlaveName();
    Rps->CommsSettings->Address = QString::number(kDeviceAddress);
    Rps->EnableComms();
    ASSERT_TRUE(Wait([&] { return Rps->Registered; })) << Trail();
    ASSERT_EQ(Rps->LastSerialNumber, "BK-0001");

    Device->SetData(kMiniSerialId, QByteArray("BK-0002").leftJustified(16, '\0'));
    Rps->PollDataNow();
    ASSERT_TRUE(Wait([&] { return Rps->StatusText.contains(QStringLiteral("CPU serial number")); })) << Trail();

    auto form = DialogFor(NodeFor<TBelkoNode>(*Rps, QStringLiteral("Mini")));
    auto& comms = PageOf<TRPSCommsPropertiesForm>(*form);
    TCommsSettingsFrame& frame = *comms.CSFrame;
    comms.CommsEnabledComboBox->setCurrentIndex(1);
    ASSERT_TRUE(frame.ExpectedSerialNumberEdit->isEnabled());
    frame.ExpectedSerialNumberEdit->selectAll();
    QTest::keyClick(frame.ExpectedSerialNumberEdit, Qt::Key_Delete);
    ASSERT_TRUE(frame.ExpectedSerialNumberEdit->text().isEmpty());
    comms.CommsEnabledComboBox->setCurrentIndex(0);
    form->okButton->click();
    // A device still stopping its polling asks for OK again once it has stopped.
    if (form->ApplyButton->isEnabled()) {
        ASSERT_TRUE(Wait([&] { return !Rps->Stopping; })) << Trail();
        form->okButton->click();
    }
    ASSERT_EQ(form->result(), mrOk) << Messages.Entries.size();
    EXPECT_TRUE(Rps->CommsEnabled);
    ASSERT_TRUE(Wait([&] { return Rps->Registered && Rps->LastSerialNumber == "BK-0002"; })) << Trail();
    EXPECT_EQ(Rps->CommsSettings->ExpectedSerialNumber, "BK-0002");
    EXPECT_FALSE(Rps->StatusText.contains(QStringLiteral("CPU serial number"))) << Trail();
}

}  // namespace
}  // namespace ovd::test
