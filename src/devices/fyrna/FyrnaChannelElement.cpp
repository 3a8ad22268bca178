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

int TFyrnaChannelCollectionElement::SpecCount() const
{
    return FyrnaInterfaceCount(*Member.ConfigSpec, CountName, QString::fromLatin1(FyrnaChannelKind(ChannelType)->Status));
}

void TFyrnaChannelCollectionElement::MibSpecAvailable()
{
    if (!Channels.empty() || !Member.ConfigSpec)
        return;
    const int count = SpecCount();
    for (int i = 0; i < count; ++i)
        Channels.push_back(TFyrnaChannel::Create(Member, *FyrnaChannelKind(ChannelType)));
    for (int i = 0; i < count; ++i)
        Channels[static_cast<std::size_t>(i)]->CreateObjects(i + 1);
}

void TFyrnaChannelCollectionElement::DestroyMibObjects()
{
    if (Channels.empty())
        return;
    Member.ReleasePontalChannels();
    Channels.clear();
}

void TFyrnaChannelCollectionElement::ForEachChannel(void (TFyrnaElement::*hook)())
{
    for (auto& channel : Channels)
        (channel.get()->*hook)();
}

void TFyrnaChannelCollectionElement::Config1Available() { ForEachChannel(&TFyrnaElement::Config1Available); }
void TFyrnaChannelCollectionElement::Config2Available() { ForEachChannel(&TFyrnaElement::Config2Available); }
void TFyrnaChannelCollectionElement::RealTime2Available() { ForEachChannel(&TFyrnaElement::RealTime2Available); }
void TFyrnaChannelCollectionElement::Config1Changed() { ForEachChannel(&TFyrnaElement::Config1Changed); }
void TFyrnaChannelCollectionElement::Config2Changed() { ForEachChannel(&TFyrnaElement::Config2Changed); }
void TFyrnaChannelCollectionElement::RealTime2Changed() { ForEachChannel(&TFyrnaElement::RealTime2Changed); }

void TFyrnaChannelCollectionElement::BindLabelObjects()
{
    for (auto& channel : Channels)
        channel->BindLabelObjects();
}

// --- Channel element

TFyrnaChannelElement::TFyrnaChannelElement(TFyrnar4& device) : TFyrnaElement(device)
{
    for (const TCollectionRow& row : kCollections)
        Collections.push_back(std::make_unique<TFyrnaChannelCollectionElement>(device, row.CountName, row.ChannelType));
}

TFyrnaChannelElement::~TFyrnaChannelElement()
{
    FDestroying = true;
    Collections.clear();
}

int TFyrnaChannelElement::GetChannelCount() const
{
    int count = 0;
    for (const auto& collection : Collections)
        count += collection->GetCount();
    return count;
}

IChannel* TFyrnaChannelElement::GetChannel(int index) const
{
    if (index < 0)
        return nullptr;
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
    FDestroying = true;
    TFyrnaVarelStatusElement::DestroyMibObjects();
}

bool TFyrnaVarelStatusElement::IsModuleWorking(int moduleNumber) const
{
    if (moduleNumber < 1 || moduleNumber > GetModuleCount())
        return false;
    const TMibObject* status = Modules[static_cast<std::size_t>(moduleNumber - 1)].StatusObject;
    return status && status->GetValueIsSet() && status->GetIntegerValue() == kWorkingModule;
}

void TFyrnaVarelStatusElement::MibSpecAvailable()
{
    auto& device = static_cast<TFyrna&>(Rps());
    if (!device.RealTimeSpec || FObjectsBound)
        return;
    const QString statusName = QStringLiteral("rps-Varel-Status");
    // A controller without external modules may leave the module items out of its interface.
    const int count = device.RealTimeSpec->HasMibTableColumn(statusName)
                          ? FyrnaInterfaceCount(*device.RealTimeSpec, QStringLiteral("rps-Num-Of-IOModules"), statusName)
                          : 0;
    Modules.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        TFyrnaVarelStatus& module = Modules[static_cast<std::size_t>(i)];
        module.ModuleNumber = i + 1;
        module.StatusObject = CreateRealTimeTableObject(statusName, {i + 1}, 1);
        RegisterRealTime2(module.StatusObject);
    }
    const bool hasInterfaceStatus = device.ConfigSpec && device.ConfigSpec->HasMibTableColumn(QStringLiteral("cis-Status"));
    for (int i = 0; i < 3 && hasInterfaceStatus; ++i) {
        StatusObjects[i] = GetUnpolledTableObject(QStringLiteral("cis-Status"), {kInterfaceStatusCells[i]});
        RegisterRealTime2(StatusObjects[i]);
    }
    FObjectsBound = true;
}

void TFyrnaVarelStatusElement::DestroyMibObjects()
{
    if (!FObjectsBound)
        return;
    for (TMibObject*& obj : StatusObjects) {
        if (!obj)
            continue;
        UnregisterRealTime2(obj);
        ReleaseObject(obj);
    }
    if (!FDestroying) {
        for (TFyrnaVarelStatus& module : Modules) {
            UnregisterRealTime2(module.StatusObject);
            ReleaseObject(module.StatusObject);
        }
    }
    FObjectsBound = false;
}

}  // namespace ovd
