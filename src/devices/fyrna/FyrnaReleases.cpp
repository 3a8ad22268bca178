/*
 * Builds and frees the elements of the release 2, 3 and 4 controllers, streams their rack layouts,
 * and links a release 4 controller to the Pontal it may belong to. CreateElements keeps a rack
 * layout that is already there and makes one only if there is none. While a Pontal is attached,
 * the release 4 event handlers pass registration, value and channel changes on to it besides
 * running the base handling. Attaching and detaching both record the previous Pontal and then go
 * through PontalChanged.
 */
#include "devices/fyrna/FyrnaReleases.h"

#include "devices/fyrna/FyrnaAlarmStateElement.h"
#include "devices/fyrna/FyrnaAnalogStateTable.h"
#include "devices/fyrna/FyrnaBatteries.h"
#include "devices/fyrna/FyrnaChannelElement.h"
#include "devices/fyrna/FyrnaClockElement.h"
#include "devices/fyrna/FyrnaDataAgeElement.h"
#include "devices/fyrna/FyrnaDischargeTestElement.h"
#include "devices/fyrna/FyrnaLoad.h"
#include "devices/fyrna/FyrnaPendingChangeElement.h"
#include "devices/fyrna/FyrnaRackLayout.h"
#include "devices/fyrna/FyrnaRelays.h"
#include "devices/fyrna/FyrnaSystem.h"
#include "devices/fyrna/FyrnaSystemAnalogs.h"
#include "devices/fyrna/FyrnaVoltages.h"
#include "devices/fyrna/Fyrnar2Rectifiers.h"
#include "devices/fyrna/Fyrnar3RackLayout.h"
#include "devices/fyrna/Fyrnar3Rectifiers.h"
#include "devices/fyrna/Fyrnar4PendingChangeElement.h"
#include "core/Translations.h"
#include "devices/framework/ShellState.h"
#include "mib/EditableMibObject.h"
#include "mib/MibObjectList.h"

namespace ovd {

// --- Release 2

TFyrnar2::~TFyrnar2()
{
    // Freed here while the device is still a whole TFyrnar2; once the base destructor runs,
    // virtual calls on the device no longer reach this class.
    FreeElement(System);
    FreeElement(Rectifiers);
}

void TFyrnar2::ReadFromStream(TReader& reader, int listVersion)
{
    // The base part comes first and the rack layout after it, the same order as in WriteToStream;
    // the two must change together.
    TFyrna::ReadFromStream(reader, listVersion);
    ReadRackLayout<TFyrnar2RackLayout>(reader, listVersion);
}

void TFyrnar2::WriteToStream(TWriter& writer) const
{
    TFyrna::WriteToStream(writer);
    WriteRackLayout(writer);
}

void TFyrnar2::CreateElements()
{
    System = Adopt(std::make_unique<TFyrnaSystem>(*this));
    CreateBaseElements();
    if (!RackLayout)
        RackLayout = Adopt(std::make_unique<TFyrnar2RackLayout>(*this));
    Rectifiers = Adopt(std::make_unique<TFyrnar2Rectifiers>(*this));
}

// --- Release 3

TFyrnar3::~TFyrnar3()
{
    FreeElement(System);
    FreeElement(Rectifiers);
    FreeElement(DischargeTest);
}

void TFyrnar3::ReadFromStream(TReader& reader, int listVersion)
{
    TFyrna::ReadFromStream(reader, listVersion);
    ReadRackLayout<TFyrnar3RackLayout>(reader, listVersion);
}

void TFyrnar3::WriteToStream(TWriter& writer) const
{
    TFyrna::WriteToStream(writer);
    WriteRackLayout(writer);
}

void TFyrnar3::CreateElements()
{
    if (!RackLayout)
        RackLayout = Adopt(std::make_unique<TFyrnar3RackLayout>(*this));
    System = Adopt(std::make_unique<TFyrnar3System>(*this));
    Rectifiers = Adopt(std::make_unique<TFyrnar3Rectifiers>(*this));
    DischargeTest = Adopt(std::make_unique<TFyrnaDischargeTestElement>(*this));
    CreateBaseElements();
}

// --- Release 4

TFyrnar4::~TFyrnar4()
{
    // The Pontal is told first, while this member's channels and other elements still exist.
    if (Pontal)
        Pontal->MemberDestroyed(*this);
    FreeElement(System);
    FreeElement(Rectifiers);
    FreeElement(DischargeTest);
    FreeElement(Channels);
    FreeElement(VarelStatus);
}

void TFyrnar4::ReadFromStream(TReader& reader, int listVersion)
{
    TFyrna::ReadFromStream(reader, listVersion);
    // Release 4 uses the release 3 rack layout, the same type that CreateElements makes when none
    // is present.
    ReadRackLayout<TFyrnar3RackLayout>(reader, listVersion);
}

void TFyrnar4::WriteToStream(TWriter& writer) const
{
    TFyrna::WriteToStream(writer);
    WriteRackLayout(writer);
}

void TFyrnar4::CreateElements()
{
    if (!RackLayout)
        RackLayout = Adopt(std::make_unique<TFyrnar3RackLayout>(*this));
    System = Adopt(std::make_unique<TFyrnar3System>(*this));
    // The voltages and the analogues read the load's and the batteries' objects.
    auto load = std::make_unique<TFyrnaLoad>(*this);
    auto batteries = std::make_unique<TFyrnaBatteries>(*this);
    // These references stay good after the adoptions below, because moving a unique_ptr leaves its
    // object where it is. The locals are null once moved, so they must be dereferenced before
    // that.
    auto voltages = std::make_unique<TFyrnaVoltages>(*this, *load, *batteries);
    SystemAnalogs = Adopt(std::make_unique<TFyrnaSystemAnalogs>(*this, *voltages, *load, *batteries));
    Rectifiers = Adopt(std::make_unique<TFyrnar3Rectifiers>(*this));
    DischargeTest = Adopt(std::make_unique<TFyrnaDischargeTestElement>(*this));
    Voltages = Adopt(std::move(voltages));
    Load = Adopt(std::move(load));
    Batteries = Adopt(std::move(batteries));
    AdoptControlElements();
    Clock = Adopt(std::make_unique<TFyrnaClockElement>(*this));
    DataAge = Adopt(std::make_unique<TFyrnaDataAgeElement>(*this, Services.Timers));
    Channels = Adopt(std::make_unique<TFyrnaChannelElement>(*this));
    VarelStatus = Adopt(std::make_unique<TFyrnaVarelStatusElement>(*this));
    // Its binding and configuration handlers do nothing, so the element exists but its
    // controllable count stays 0.
    Relays = Adopt<TFyrnaRelays>(std::make_unique<TFyrnar4Relays>(*this));
    AdoptAlarmElements();
    AdoptLogElements();
    AnalogStateTable = Adopt<TFyrnaAnalogStateTable>(std::make_unique<TFyrnar4AnalogStateTable>(*this));
    PendingChange = Adopt<TFyrnaPendingChangeElement>(std::make_unique<TFyrnar4PendingChangeElement>(*this));
}

void TFyrnar4::RpsRegistered()
{
    if (Pontal)
        Pontal->MemberRegistered(*this);
    TFyrna::RpsRegistered();
}

void TFyrnar4::NotifyValuesChanged()
{
    if (Pontal)
        Pontal->NotifyValuesChanged();
    TFyrna::NotifyValuesChanged();
}

void TFyrnar4::Config2Changed()
{
    // The Pontal's channels are synchronised before the base class handles the event.
    SyncPontalChannels();
    TFyrna::Config2Changed();
}

void TFyrnar4::RealTime2Changed()
{
    // The base class handles the new values first; only then does the Pontal log this member's
    // channel values.
    TFyrna::RealTime2Changed();
    if (Pontal)
        Pontal->LogMemberChannelValues(*this);
}

void TFyrnar4::AddPendingChanges(TMibObjectList& changes)
{
    // Without a release 4 pending change element nothing is added to the list.
    if (TFyrnar4PendingChangeElement* element = ChannelPendingChange())
        element->WriteChannelChanges(changes);
}

TFyrnar4PendingChangeElement* TFyrnar4::ChannelPendingChange() const
{
    // PendingChange is held as the base type. The cast gives null both when there is no element
    // and when it is of another type.
    return dynamic_cast<TFyrnar4PendingChangeElement*>(PendingChange);
}

void TFyrnar4::SyncPontalChannels()
{
    // An offline member, or one without a Pontal, leaves the channels as they are.
    if (IsOnline() && Pontal)
        Pontal->SyncMemberChannels(*this);
}

int TFyrnar4::GetChannelCount() const
{
    // Without a channel element the count is 0, and GetChannel gives null.
    return Channels ? Channels->GetChannelCount() : 0;
}

IChannel* TFyrnar4::GetChannel(int index) const
{
    return Channels ? Channels->GetChannel(index) : nullptr;
}

void TFyrnar4::ReleasePontalChannels()
{
    // Nothing is released while the application closes.
    if (Pontal && !IsApplicationClosing())
        Pontal->ReleaseMemberChannels(*this);
}

void TFyrnar4::AttachToPontal(IPontal* pontal)
{
    // Kept before Pontal is overwritten, since PontalChanged hands it to the alarm state. Moving
    // straight from one Pontal to another leaves the old one here.
    PreviousPontal = Pontal;
    Pontal = pontal;
    PontalChanged();
}

void TFyrnar4::DetachFromPontal()
{
    PreviousPontal = Pontal;
    // Cleared even while the application closes, so the destructor and the event handlers no
    // longer call the Pontal; only the follow-up work is skipped then.
    Pontal = nullptr;
    if (!IsApplicationClosing())
        PontalChanged();
}

// The channels' editable objects change owner, and the grouped alarms move to or from the Pontal.
void TFyrnar4::PontalChanged()
{
    // Labels are rebound only for a registered device that has its channel element.
    if (Channels && Registered)
        Channels->BindLabelObjects();
    // AttachToPontal does not test for closing, so the test is needed here as well.
    if (AlarmState && !IsApplicationClosing())
        AlarmState->PontalChanged(PreviousPontal);
}

}  // namespace ovd
