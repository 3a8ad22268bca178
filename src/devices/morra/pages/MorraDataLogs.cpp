/*
 * Teaches the general data log view how to handle a Morra. A menu item and the page the user is on
 * give a log kind, the kind gives a query object, and SetUpQuery then narrows that query to the
 * device, string and bloc. A separate mapping turns items into kinds for saving and back again.
 */
#include "devices/morra/pages/MorraDataLogs.h"

#include "devices/framework/Rps.h"
#include "devices/morra/MorraBattery.h"
#include "devices/morra/MorraPageNode.h"
#include "views/ModelDataLogs.h"
#include "views/MorraDataQuery.h"

namespace ovd {
namespace {

// The radio items, in menu order.
enum TMorraLogItem : int { kAnalogueValues, kBatteryLifeTime, kStringLifeTime, kBlocLifeTime };

class TMorraDataLogs : public IModelDataLogs {
public:
    TMonitorType Model() const override { return TMonitorType::Morra; }

    std::vector<QString> ItemCaptions() const override
    {
        // The position of a caption is its item number, so this order must match TMorraLogItem:
        // index 2 is kStringLifeTime.
        return {QStringLiteral("Analogue Values"), QStringLiteral("Battery Life Time"),
                QStringLiteral("String Life Time"), QStringLiteral("Bloc Life Time")};
    }

    bool PlaceOf(const TNode& node, TModelLogPlace& place) const override
    {
        // Pages are recognised by the interface their node implements. For other nodes place is
        // left untouched and the result is false.
        const auto* page = dynamic_cast<const IMorraPageNode*>(&node);
        if (!page)
            return false;
        place = {.OnPage = true, .StringNumber = page->GetStringNumber(), .BlocNumber = page->GetBlocNumber()};
        return true;
    }

    // The battery's analogue values everywhere but on a string's page (or a bloc's).
    int LogKind(int item, const TModelLogPlace& place) const override
    {
        // String number 0 means the page belongs to no single string.
        if (item == kAnalogueValues)
            return place.OnPage && place.StringNumber != 0 ? kMorraAnalogString : kMorraAnalogBattery;
        return LifeTimeKind(item);
    }

    // Off the pages the analogue item is kept as the string's kind: both read back as the item.
    int SavedKind(int item, const TModelLogPlace& place) const override
    {
        // Differs from LogKind only off the pages: there LogKind gives the battery's kind and this
        // gives the string's.
        if (item == kAnalogueValues)
            return place.OnPage && place.StringNumber == 0 ? kMorraAnalogBattery : kMorraAnalogString;
        return LifeTimeKind(item);
    }

    int ItemOfSavedKind(int kind) const override
    {
        // Two kinds fold into the analogue item, so the string or battery choice is not restored
        // from the saved kind but made again by LogKind from the place. A kind not listed gives
        // -1.
        switch (kind) {
        case kMorraAnalogString:
        case kMorraAnalogBattery: return kAnalogueValues;
        case kMorraBatteryLifeTime: return kBatteryLifeTime;
        case kMorraStringLifeTime: return kStringLifeTime;
        case kMorraBlocLifeTime: return kBlocLifeTime;
        default: return -1;
        }
    }

    // The battery's lifetime is the same on every page; a bloc's needs its string and bloc.
    bool ReadsAgain(int kind, const TModelLogPlace& from, const TModelLogPlace& to) const override
    {
        if (kind == kMorraBatteryLifeTime)
            return false;
        // Going from string 1 bloc 2 to string 1 bloc 3 reads a bloc's lifetime again but not the
        // string's; going to string 2 reads both again.
        return from.StringNumber != to.StringNumber || (kind == kMorraBlocLifeTime && from.BlocNumber != to.BlocNumber);
    }

    bool LaysOutAgainOn(unsigned message) const override { return message == WM_MORRA_STRUCTURE_CHANGED; }

    std::unique_ptr<TDataQuery> CreateQuery(int kind, HWND form) const override
    {
        // Takes kinds, not menu items. An unknown kind gives null, which the caller has to expect.
        switch (kind) {
        case kMorraAnalogString: return std::make_unique<TMorraDataQueryAnalogValuesString>(form);
        case kMorraAnalogBattery: return std::make_unique<TMorraDataQueryAnalogValuesBattery>(form);
        case kMorraBatteryLifeTime: return std::make_unique<TMorraDataQueryBatteryLifeTime>(form);
        case kMorraStringLifeTime: return std::make_unique<TMorraDataQueryStringLifeTime>(form);
        case kMorraBlocLifeTime: return std::make_unique<TMorraDataQueryBlocLifeTime>(form);
        default: return nullptr;
        }
    }

    void SetUpQuery(TDataQuery& query, const TRps& device, const TModelLogPlace& place) const override
    {
        // A query of another family is left as it is.
        auto* morra = dynamic_cast<TMorraDataQuery*>(&query);
        if (!morra)
            return;
        morra->RpsId = device.RpsId;
        const auto* battery = dynamic_cast<const IMorraBattery*>(&device);
        TStringBlocFilter filter;
        filter.StringNumber = place.StringNumber;
        filter.BlocNumber = place.BlocNumber;
        // A device without the battery interface gives counts of 0.
        filter.BlocCount = battery ? battery->GetBlocsPerString() : 0;
        filter.StringCount = battery ? battery->GetStringCount() : 0;
        morra->SetStringBlocFilter(filter);
    }

private:
    // The callers deal with the analogue item first, so the default is reached only by a number
    // outside the menu's items.
    static int LifeTimeKind(int item)
    {
        switch (item) {
        case kBatteryLifeTime: return kMorraBatteryLifeTime;
        case kStringLifeTime: return kMorraStringLifeTime;
        case kBlocLifeTime: return kMorraBlocLifeTime;
        default: return kMorraAnalogString;
        }
    }
};

}  // namespace

void RegisterMorraDataLogs()
{
    // Hands ownership of the single, stateless instance to the registry; until this runs, the
    // registry has no log model from this code.
    RegisterModelDataLogs(std::make_unique<TMorraDataLogs>());
}

}  // namespace ovd
