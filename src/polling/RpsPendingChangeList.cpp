/*
 * Keeps plain pointers to one device's edited objects in order of entry. Add and Remove touch this
 * list alone; the global list is told only in ReleaseChanges, which the destructor also runs.
 */
#include "polling/RpsPendingChangeList.h"

#include "core/Exception.h"
#include "core/FaultReporter.h"
#include "core/Format.h"
#include "polling/GlobalPendingChangeList.h"
#include "mib/EditableMibObject.h"

#include <algorithm>

namespace ovd {

TRpsPendingChangeList::TRpsPendingChangeList()
{
    GetGlobalPendingChangeList();
}

TRpsPendingChangeList::~TRpsPendingChangeList()
{
    ReleaseChanges();
}

void TRpsPendingChangeList::ReleaseChanges() noexcept
{
    // Makes a second call harmless, such as the destructor's after an explicit release.
    if (FItems.empty())
        return;
    // Emptied first, so that anything DeviceListFreed sets off finds no changes here.
    FItems.clear();
    // A view that fails must not end the program from a destructor.
    try {
        if (TGlobalPendingChangeList* global = FindGlobalPendingChangeList())
            global->DeviceListFreed(*this);
    } catch (...) {
        ReportCurrentException();
    }
}

void TRpsPendingChangeList::Add(TEditableMibObject& item)
{
    // Duplicates are not checked: an object added twice is listed twice, and Remove takes out the
    // first entry only.
    FItems.push_back(&item);
}

void TRpsPendingChangeList::Remove(TEditableMibObject& item)
{
    const auto it = std::find(FItems.begin(), FItems.end(), &item);
    if (it == FItems.end()) {
        Exception fault(Format("TRpsPendingChangeList.Remove, %s is not in the list of RPS %d",
                               {item.GetVariableName(), item.GetRpsId()}));
        WriteFaultReport(fault);
        return;
    }
    FItems.erase(it);
}

bool TRpsPendingChangeList::Contains(const TEditableMibObject& item) const
{
    return std::find(FItems.begin(), FItems.end(), &item) != FItems.end();
}

}  // namespace ovd
