// The properties dialog of a Mini test model in a real RPS list, polling the device simulator over
// a pseudo-terminal through the real comm manager: the line, address, baud rate and polling rates
// are changed and confirmed with comms off, the list file is saved and read back, and the device,
// enabled again through the dialog, polls the simulator on what was stored.

#include "PropertiesFixture.h"
#include "../../devices/framework/MiniDevice.h"

#include "app/properties/BaudRateFrm.h"
#include "app/properties/CommsSettingsFrme.h"
#include "app/properties/RPSPollingPropertiesFrm.h"
#include "app/properties/RpsCommsPropertiesFrm.h"
#include "comms/CommManager.h"
#include "comms/LiveTimers.h"
#include "comms/PseudoTerminal.h"
#include "devices/framework/RpsList.h"
#include "mib/readers/MibSpecFileReader.h"
#include "simulator/DeviceSimulator.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace ovd::test {
namespace {

constexpr std::uint16_t kNewAddress = 5;

class TListedMini : public TTestMini {
public:
    TListedMini() : TTestMini(NextServices) {}
    static inline TPollingServices NextServices;
};

class PropertiesEndToEnd : public PropertiesFixture {
protected:
    void SetUp() override
    {
        PropertiesFixture::SetUp();
        Catalogue.SetFileReader(std::make_unique<TMibSpecFileReader>());
        // The device answers at the address the dialog will set, not at the list's default.
        Device = std::make_unique<TDeviceSimulator>(Catalogue.LoadFile(QStringLiteral("Belko-MIB-4")), kNewAddress);
        ServeMiniDevice(*Device, "BK-0005");
        Pty = std::make_unique<TPseudoTerminal>();
        Pty->OnBytes = [this](const QByteArray& bytes) { Device->Receive(bytes); };
        Device->SetWriter([this](const QByteArray& bytes) { Pty->Write(bytes); });
        // The line list offers a COM port and the simulator's line.
        const QString line = Pty->SlaveName();
        UseTestPorts([line] {
            return std::vector<TPortInfo>{{.Name = QStringLiteral("ttyS0"), .Description = {}, .IsDataModem = false},
                                          {.Name = line, .Description = {}, .IsDataModem = false}};
        });
        CreateCommManager(CommTimers.Factory());
        QFile::copy(QStringLiteral(OVD_FIXTURES_DIR "/interfaces/Belko-MIB-4.xml"), Dir() + "/Belko-MIB-4.xml");
        TListedMini::NextServices = {.Comms = DefaultPollingServices().Comms, .Timers = Timers.Factory()};
        RegisterRpsClass(TMonitorType::Belko, [] { return std::make_unique<TListedMini>(); });
    }
    void TearDown() override
    {
        Nodes.clear();
        for (int i = 0; i < GetRpsList().GetCount(); ++i)
            GetRpsList().GetRps(i)->DisableComms();
        ResetRpsList();
        ResetCommManager();
        Device.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        FreeMibSpecCatalogue();
        PropertiesFixture::TearDown();
    }

    TRpsRootNode& NodeFor(TRps& rps)
    {
        Nodes.push_back(std::make_unique<TBelkoNode>(QStringLiteral("Mini"), rps, nullptr));
        return *Nodes.back();
    }
    bool Wait(const std::function<bool()>& done)
    {
        return RunUntil(done, [this] { Pty->Pump(); });
    }

    TLiveTimers CommTimers;
    TTestTimers Timers;
    TMibSpecCatalogue Catalogue{QStringLiteral(OVD_FIXTURES_DIR "/interfaces/")};
    std::unique_ptr<TDeviceSimulator> Device;
    std::unique_ptr<TPseudoTerminal> Pty;
    TFakeSerialStore Store;
};

TEST_F(PropertiesEndToEnd, SettingsConfirmedWithCommsOffAreSavedReadBackAndPolledOn)
{
    TRps& created = GetRpsList().AddNewRps(CreateRpsIdentity(TMonitorType::Belko));
    const int id = created.RpsId;
    ASSERT_FALSE(created.CommsEnabled);
    {
        auto form = DialogFor(NodeFor(created));
        auto& comms = PageOf<TRPSCommsPropertiesForm>(*form);
        auto& polling = PageOf<TRPSPollingPropertiesForm>(*form);
        TCommsSettingsFrame& frame = *comms.CSFrame;
        ASSERT_TRUE(frame.FrameEnabled());
        frame.ProtocolComboBox->setCurrentIndex(0);
        frame.TarselpConnectUsingComboBox->setCurrentIndex(frame.TarselpConnectUsingComboBox->findText(Pty->SlaveName()));
        ASSERT_EQ(frame.SelectedLineKind(), TCommsSettingsFrame::TLineKind::Port);
        frame.TarselpAddressEdit->setText(QString::number(kNewAddress));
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
    GetRpsList().LoadFromFile();
    TRps* read = GetRpsList().FindRps(id);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->CommsSettings->LinkType, ltDirect);
    EXPECT_EQ(read->CommsSettings->Port, Pty->SlaveName());
    EXPECT_EQ(read->CommsSettings->Address, QString::number(kNewAddress));
    EXPECT_EQ(read->CommsSettings->BaudRate, 9600u);
    const TRpsPollingRatesProperties rates = read->PollingRates.GetProperties();
    EXPECT_FALSE(rates.UseDefaults);
    EXPECT_EQ(rates.AlarmInterval, 45);
    EXPECT_EQ(rates.DataInterval, 150);
    EXPECT_FALSE(read->CommsEnabled);

    // Enabled again through the dialog, the device is polled on the new line and address.
    auto form = DialogFor(NodeFor(*read));
    auto& polling = PageOf<TRPSPollingPropertiesForm>(*form);
    polling.CommsEnabledComboBox->setCurrentIndex(0);
    form->okButton->click();
    ASSERT_EQ(form->result(), mrOk);
    ASSERT_TRUE(read->CommsEnabled);
    ASSERT_TRUE(Wait([&] { return read->Registered; })) << read->StatusText.toStdString() << " | "
                                                         << Device->Log.join(" ").toStdString();
    EXPECT_EQ(read->LastSerialNumber, "BK-0005");
    EXPECT_TRUE(Device->Log.contains(QStringLiteral("Read %1").arg(kMiniOutputId))) << Device->Log.join(" ").toStdString();
    EXPECT_EQ(static_cast<TListedMini*>(read)->Element().Output->GetIntegerValue(), 5320);
    EXPECT_EQ(read->PollingRates.GetAlarmPollInterval(), 45);
    EXPECT_EQ(read->PollingRates.GetDataPollInterval(), 150);
}

}  // namespace
}  // namespace ovd::test
