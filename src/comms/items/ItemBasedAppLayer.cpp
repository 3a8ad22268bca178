#include "comms/items/ItemBasedAppLayer.h"

#include "comms/items/ItemBasedAppLayerStates.h"
#include "comms/items/ItemTranslator.h"
#include "core/Translations.h"
#include "mib/MibObjectList.h"

#include <algorithm>

namespace ovd {

TItemBasedAppLayer::TItemBasedAppLayer(TConnection& connection, TItemTranslator& translator, TCodedRaiser raise)
    : TProtocol(connection), FTranslator(translator), FRaise(raise)
{
    FMachine.ChangeTo<TALSIdle>(*this);
}

TItemBasedAppLayer::~TItemBasedAppLayer() = default;

void TItemBasedAppLayer::Get(const QString& address, TMibObjectList& objects)
{
    FMachine.Dispatch([&](TItemBasedAppLayerState& s) { s.Get(address, objects); });
}

void TItemBasedAppLayer::Set(const QString& address, TMibObjectList& objects)
{
    FMachine.Dispatch([&](TItemBasedAppLayerState& s) { s.Set(address, objects); });
}

void TItemBasedAppLayer::Cancel()
{
    FMachine.Dispatch([](TItemBasedAppLayerState& s) { s.Cancel(); });
}

void TItemBasedAppLayer::Reset()
{
    FMachine.ChangeTo<TALSIdle>(*this);
    FHeld.clear();
}

void TItemBasedAppLayer::FrameReceived(const TByteString& data)
{
    FMachine.Dispatch([&](TItemBasedAppLayerState& s) { s.FrameReceived(data); });
}

void TItemBasedAppLayer::LinkError(int code, const QString& text)
{
    // The item the request was at, by its name; its data id alone where it is not known.
    const TMibObject* item = CurrentItem();
    const bool named = item && item->GetSpec() && item->GetSpec()->DataId == FCurrentDataId;
    const QString message = named ? ECommCodedException::AtObjectText(text, ItemRefOf(*item))
                                 : TranslateFormat(QStringLiteral("%s at item %d"), {text, FCurrentDataId});
    FMachine.Dispatch([&](TItemBasedAppLayerState& s) { s.LinkError(code, message); });
}

void TItemBasedAppLayer::NoResponse()
{
    FMachine.Dispatch([](TItemBasedAppLayerState& s) { s.NoResponse(); });
}

TMibObject* TItemBasedAppLayer::CurrentItem() const
{
    if (!FObjects || FPosition < 1 || FPosition > FObjects->Count())
        return nullptr;
    return FObjects->GetMibObject(FPosition - 1);
}

void TItemBasedAppLayer::Prepare(const QString& address, TMibObjectList& objects, bool isSet)
{
    FObjects = &objects;
    FPosition = 0;
    FCovered.clear();
    FDataIds.Clear();
    FTogether.clear();
    FHeld.clear();
    // A read holds a reply for each request, at most one for each object: room made once for a
    // poll's list, not grown reply by reply (a long table read still grows past it).
    constexpr int kMostReservedReplies = 128;
    if (!isSet)
        FHeld.reserve(static_cast<std::size_t>(std::min(objects.Count(), kMostReservedReplies)));
    FIsSet = isSet;
    FAddress = address;
}

void TItemBasedAppLayer::ReleaseCommandRoom()
{
    std::vector<TCoveredKey>().swap(FCovered);
    FDataIds.Release();
    FTogether = {};
}

TItemBasedAppLayer::TCoveredKey TItemBasedAppLayer::CoveredKey(const TMibObject& item)
{
    // A data item that two commands carry is one instance name under two data ids: the request of
    // one command does not read or write the other's field.
    return {item.GetSpec()->DataId, item.GetInstanceName()};
}

bool TItemBasedAppLayer::IsCovered(const TMibObject& item) const
{
    if (FCovered.empty())
        return false;
    // Compared in place: every object of every request is asked, and a key's copy of the name
    // would count a reference up and down for each.
    const int dataId = item.GetSpec()->DataId;
    const QString& name = item.GetInstanceName();
    const auto at = std::lower_bound(FCovered.begin(), FCovered.end(), dataId, [&name](const TCoveredKey& key, int id) {
        return key.first != id ? key.first < id : key.second < name;
    });
    return at != FCovered.end() && at->first == dataId && at->second == name;
}

void TItemBasedAppLayer::Cover(const TMibObject& item)
{
    TCoveredKey key = CoveredKey(item);
    const auto at = std::lower_bound(FCovered.begin(), FCovered.end(), key);
    if (at == FCovered.end() || *at != key)
        FCovered.insert(at, std::move(key));
}

bool TItemBasedAppLayer::AdvanceToNextItem()
{
    FTogether.clear();
    while (FObjects && FPosition < FObjects->Count()) {
        const TMibObject& item = *FObjects->GetMibObject(FPosition++);
        if (IsCovered(item))
            continue;
        FTogether = FTranslator.CollectTogether(item, *FObjects, FDataIds);
        for (const auto& [key, member] : FTogether)
            Cover(*member);
        return true;
    }
    return false;
}

TCollectedItems TItemBasedAppLayer::TakeTogether()
{
    return std::exchange(FTogether, {});
}

bool TItemBasedAppLayer::NextRequest()
{
    if (!AdvanceToNextItem())
        return false;
    SendCurrentItem(FIsSet);
    return true;
}

bool TItemBasedAppLayer::NeedsPreGet() const
{
    const TMibObject* item = CurrentItem();
    if (!FIsSet || !item)
        return false;
    if (TItemTranslator::IsBlockColumnCell(*item))
        return !FTranslator.AllBlockCellsPresent(*item, *FObjects);
    if (TItemTranslator::IsCommandMember(*item))
        return !FTranslator.AllCommandItemsPresent(*item, *FObjects);
    return false;
}

void TItemBasedAppLayer::RaiseAtCurrentItem(int code) const
{
    const TMibObject* item = CurrentItem();
    const TCodedItemRef ref = item ? ItemRefOf(*item) : TCodedItemRef{};
    FRaise(code, item ? &ref : nullptr);
    throw ECommCodedException::CreateAtObject(code, item ? &ref : nullptr);
}

}  // namespace ovd
