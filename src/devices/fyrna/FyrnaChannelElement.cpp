/*
 * Builds the controller's channels from the counts its interface gives, and follows the status of
 * its external I/O modules. The channel element makes one collection per row of kCollections and
 * hands its hooks on to them in that order. A collection binds its count object when the interface
 * loads, then appends channels as the count becomes known or grows. The module status element
 * works the same way with a count from the real-time interface. Between two DestroyMibObjects
 * calls both lists only grow at the end, so a channel keeps its place within its collection.
 */
#include "devices/fyrna/FyrnaChannelElement.h"

#include "devices/framework/Rps.h"
#include "devices/fyrna/FyrnaReleases.h"
#include "mib/MibObjectSpec.h"
#include "mib/MibSpec.h"
#include "mib/MibTableType.h"

namespace ovd {
namespace {

// The channel element's order, which is the order in which a Pontal numbers the channels.
struct TCollectionRow {
    const char* CountName;
    int ChannelType;
};
// GetChannelCount and GetChannel walk the collections in row order, so moving a row or inserting
// one ahead of others renumbers the channels behind it. ChannelType is independent of the
// position: the first row has type 2, the second type 0.
const TCollectionRow kCollections[] = {
    {.CountName = "cana-Num-Of-Ext-Analog-Inputs", .ChannelType = 2},
    {.CountName = "cana-Num-Of-Summations", .ChannelType = 0},
    {.CountName = "cana-Num-Of-Ext-Analog-Outputs", .ChannelType = 3},
    {.CountName = "cana-Num-Of-Analog-States", .ChannelType = 4},
    {.CountName = "cana-Num-Of-Analog-Inputs", .ChannelType = 1},
    {.CountName = "cd-Num-Of-Digital-Inputs", .ChannelType = 6},
    {.CountName = "cd-Num-Of-External-Digital-Inputs", .ChannelType = 7},
    {.CountName = "cana-Num-Of-External-Frequency-inputs", .ChannelType = 8},
    {.CountName = "cr-Num-Of-Relay-Outputs", .ChannelType = 9},
    {.CountName = "cr-Num-Of-External-Digital-Outputs", .ChannelType = 10},
    {.CountName = "cd-Num-Of-Digital-States", .ChannelType = 5},
    {.CountName = "ca-Num-Of-System-Alarms", .ChannelType = 11},
};

constexpr int kWorkingModule = 1;
const QString kModuleCount = QStringLiteral("rps-Num-Of-IOModules");
const QString kVarelStatus = QStringLiteral("rps-Varel-Status");
const int kInterfaceStatusCells[] = {20, 21, 22};

}  // namespace

// --- Collection

TFyrnaChannelCollectionElement::TFyrnaChannelCollectionElement(TFyrnar4& device, const char* countName, int channelType)
    : TFyrnaPontalElement(device), CountName(QString::fromLatin1(countName)), ChannelType(channelType)
{
}

TFyrnaChannelCollectionElement::~TFyrnaChannelCollectionElement()
{
    Channels.clear();
}

TFyrnaChannel* TFyrnaChannelCollectionElement::GetChannel(int index) const
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    return Channels[static_cast<std::size_t>(index)].get();
}

void TFyrnaChannelCollectionElement::MibSpecAvailable()
{
    // A repeated call keeps the count object already bound. Without a configuration interface
    // nothing is created and CountObject stays null, so a later call can still bind it.
    if (CountObject || !Member.ConfigSpec)
        return;
    // The count is the device's object, read with configuration group 2, though a Pontal element
    // makes none of its own.
    CountObject = TFyrnaElement::CreateConfigObject(CountName);
    CreateChannels();
}

// The channels follow once their count has been read (or the interface file sets it): the
// channel table may allow far more rows than the controller has channels.
void TFyrnaChannelCollectionElement::CreateChannels()
{
    const int count = FyrnaCountedRows(CountObject, Member.ConfigSpec,
                                       QString::fromLatin1(FyrnaChannelKind(ChannelType)->Status));
    // Only the missing tail is made: with 4 channels present and a count of 6, indexes 4 and 5 are
    // added. A count at or below the present number leaves both loops empty, so a shrinking count
    // removes nothing.
    const int first = GetCount();
    for (int i = first; i < count; ++i)
        Channels.push_back(TFyrnaChannel::Create(Member, *FyrnaChannelKind(ChannelType)));
    // A second pass, so that the new channels are all in the vector before the first of them
    // creates its objects. CreateObjects takes a 1-based number: index 4 is created as 5.
    for (int i = first; i < count; ++i) {
        TFyrnaChannel& channel = *Channels[static_cast<std::size_t>(i)];
        channel.CreateObjects(i + 1);
        // The BindLabelObjects round made at registration has already passed for a channel that is
        // created later, so it is bound here.
        if (Member.Registered)
            channel.BindLabelObjects();
    }
}

void TFyrnaChannelCollectionElement::DestroyMibObjects()
{
    // Clearing the pointer also lets the next MibSpecAvailable bind a new count object.
    CountObject = nullptr;
    if (Channels.empty())
        return;
    // Must come before the clear: the vector owns the channels, and a pointer still held by the
    // Pontal would dangle.
    Member.ReleasePontalChannels();
    Channels.clear();
}

void TFyrnaChannelCollectionElement::ForEachChannel(void (TFyrnaElement::*hook)())
{
    // The hook points to a virtual method of the base class, so the call reaches each channel's
    // own override.
    for (auto& channel : Channels)
        (channel.get()->*hook)();
}

void TFyrnaChannelCollectionElement::Config1Available() { ForEachChannel(&TFyrnaElement::Config1Available); }
void TFyrnaChannelCollectionElement::Config2Available()
{
    // The count is read with this group, so the channels are made first and the new ones get the
    // hook together with the old.
    CreateChannels();
    ForEachChannel(&TFyrnaElement::Config2Available);
}
void TFyrnaChannelCollectionElement::RealTime2Available() { ForEachChannel(&TFyrnaElement::RealTime2Available); }
void TFyrnaChannelCollectionElement::Config1Changed() { ForEachChannel(&TFyrnaElement::Config1Changed); }
void TFyrnaChannelCollectionElement::Config2Changed()
{
    // A count that has grown adds its channels before the round, so a channel added here gets
    // Config2Changed as well.
    CreateChannels();
    ForEachChannel(&TFyrnaElement::Config2Changed);
}
void TFyrnaChannelCollectionElement::RealTime2Changed() { ForEachChannel(&TFyrnaElement::RealTime2Changed); }

void TFyrnaChannelCollectionElement::BindLabelObjects()
{
    for (auto& channel : Channels)
        channel->BindLabelObjects();
}

// --- Channel element

TFyrnaChannelElement::TFyrnaChannelElement(TFyrnar4& device) : TFyrnaElement(device)
{
    // The collections start without channels; those come with MibSpecAvailable and the later group
    // 2 hooks.
    for (const TCollectionRow& row : kCollections)
        Collections.push_back(std::make_unique<TFyrnaChannelCollectionElement>(device, row.CountName, row.ChannelType));
}

TFyrnaChannelElement::~TFyrnaChannelElement()
{
    // Set before the collections go, so that a DestroyMibObjects call arriving during their
    // teardown does not walk the vector being cleared.
    FDestroying = true;
    Collections.clear();
}

int TFyrnaChannelElement::GetChannelCount() const
{
    // Summed anew on each call, because the collections grow as their counts are read.
    int count = 0;
    for (const auto& collection : Collections)
        count += collection->GetCount();
    return count;
}

IChannel* TFyrnaChannelElement::GetChannel(int index) const
{
    if (index < 0)
        return nullptr;
    // The index is reduced by the size of each collection passed. With sizes 3, 0 and 2, index 4
    // becomes 1 after the first, stays 1 after the empty second, and gives channel 1 of the third.
    // Index 5 runs past the end and gives null.
    for (const auto& collection : Collections) {
        if (index < collection->GetCount())
            return collection->GetChannel(index);
        index -= collection->GetCount();
    }
    return nullptr;
}

void TFyrnaChannelElement::BindLabelObjects()
{
    for (auto& collection : Collections)
        collection->BindLabelObjects();
}

void TFyrnaChannelElement::ForEachCollection(void (TFyrnaElement::*hook)())
{
    for (auto& collection : Collections)
        (collection.get()->*hook)();
}

void TFyrnaChannelElement::MibSpecAvailable() { ForEachCollection(&TFyrnaElement::MibSpecAvailable); }
void TFyrnaChannelElement::Config1Available() { ForEachCollection(&TFyrnaElement::Config1Available); }
void TFyrnaChannelElement::Config2Available() { ForEachCollection(&TFyrnaElement::Config2Available); }
void TFyrnaChannelElement::RealTime2Available() { ForEachCollection(&TFyrnaElement::RealTime2Available); }
void TFyrnaChannelElement::Config1Changed() { ForEachCollection(&TFyrnaElement::Config1Changed); }
void TFyrnaChannelElement::Config2Changed() { ForEachCollection(&TFyrnaElement::Config2Changed); }
void TFyrnaChannelElement::RealTime2Changed() { ForEachCollection(&TFyrnaElement::RealTime2Changed); }

void TFyrnaChannelElement::DestroyMibObjects()
{
    if (!FDestroying)
        ForEachCollection(&TFyrnaElement::DestroyMibObjects);
}

// --- Varel status

TFyrnaVarelStatusElement::~TFyrnaVarelStatusElement()
{
    // With the flag set, DestroyMibObjects still gives back the interface status objects but
    // leaves the module objects and their count alone.
    FDestroying = true;
    TFyrnaVarelStatusElement::DestroyMibObjects();
}

bool TFyrnaVarelStatusElement::IsModuleWorking(int moduleNumber) const
{
    // Module numbers are 1-based, so module 1 is Modules[0]. The check also covers the time before
    // the count is known, when the list is empty.
    if (moduleNumber < 1 || moduleNumber > GetModuleCount())
        return false;
    const TMibObject* status = Modules[static_cast<std::size_t>(moduleNumber - 1)].StatusObject;
    // A status that has not been read yet counts as not working, as does a value other than 1.
    return status && status->GetValueIsSet() && status->GetIntegerValue() == kWorkingModule;
}

void TFyrnaVarelStatusElement::MibSpecAvailable()
{
    auto& device = static_cast<TFyrna&>(Rps());
    // FObjectsBound keeps a repeated call from registering the same objects twice.
    if (!device.RealTimeSpec || FObjectsBound)
        return;
    // A controller without external modules may leave the module items out of its interface.
    if (device.RealTimeSpec->HasMibTableColumn(kVarelStatus) && device.RealTimeSpec->HasMibComponent(kModuleCount)) {
        ModuleCount = CreateRealTimeObject(kModuleCount);
        RegisterRealTime2(ModuleCount);
    }
    BindModules();
    const bool hasInterfaceStatus = device.ConfigSpec && device.ConfigSpec->HasMibTableColumn(QStringLiteral("cis-Status"));
    // Without the column the loop does not run and the three slots stay null, which
    // DestroyMibObjects allows for.
    for (int i = 0; i < 3 && hasInterfaceStatus; ++i) {
        StatusObjects[i] = GetUnpolledTableObject(QStringLiteral("cis-Status"), {kInterfaceStatusCells[i]});
        RegisterRealTime2(StatusObjects[i]);
    }
    FObjectsBound = true;
}

// The modules follow once their count has been read (or the interface file sets it): the module
// table may allow far more rows than the controller has modules.
void TFyrnaVarelStatusElement::BindModules()
{
    const int count = FyrnaCountedRows(ModuleCount, Device().GetRealTimeMibSpec(), kVarelStatus);
    // Appends only: with 2 modules present and a count of 4, modules 3 and 4 are added. Since
    // growth can move the vector's elements, a reference taken from GetModule must not be kept
    // across a call to this method.
    for (int i = GetModuleCount(); i < count; ++i) {
        TFyrnaVarelStatus& module = Modules.emplace_back();
        module.ModuleNumber = i + 1;
        module.StatusObject = CreateRealTimeTableObject(kVarelStatus, {i + 1}, 1);
        RegisterRealTime2(module.StatusObject);
    }
}

// Modules follow their count whenever a group has been read; unbound, there is no count.
void TFyrnaVarelStatusElement::Config2Available() { BindModules(); }
void TFyrnaVarelStatusElement::Config2Changed() { BindModules(); }
void TFyrnaVarelStatusElement::RealTime2Available() { BindModules(); }
void TFyrnaVarelStatusElement::RealTime2Changed() { BindModules(); }

void TFyrnaVarelStatusElement::DestroyMibObjects()
{
    if (!FObjectsBound)
        return;
    for (TMibObject*& obj : StatusObjects) {
        if (!obj)
            continue;
        // Unregistered before it is released, so that the polling group does not go on holding an
        // object that was given back.
        UnregisterRealTime2(obj);
        ReleaseObject(obj);
    }
    if (!FDestroying) {
        for (TFyrnaVarelStatus& module : Modules) {
            UnregisterRealTime2(module.StatusObject);
            ReleaseObject(module.StatusObject);
        }
        if (ModuleCount) {
            UnregisterRealTime2(ModuleCount);
            ReleaseObject(ModuleCount);
        }
    }
    // From here until the next binding IsModuleWorking answers false for every number, and the
    // cleared FObjectsBound lets MibSpecAvailable bind again.
    Modules.clear();
    ModuleCount = nullptr;
    FObjectsBound = false;
}

}  // namespace ovd
