#pragma once
// What the Gelvo, Hesta, Kemba and Jarol device classes share beside their Mini bases: the elements
// they own, their interface-version sets, and the operations the four spell the same.

#include "devices/mini/MiniRps.h"

#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace ovd {

class TGelvoRackLayout;
class TReader;
class TRpsElement;
class TRyndoLogElement;
class TWriter;

// The elements a device created: each in the device's element list while it lives.
class TRyndoOwnedElements {
public:
    template <class T>
    T* Add(TRps& rps, std::unique_ptr<T> element)
    {
        T* added = element.get();
        rps.AddElement(added);
        FElements.push_back(std::move(element));
        return added;
    }
    // Each releases its objects, leaves the list and is freed, the last created first.
    void DestroyAll(TRps& rps);

private:
    std::vector<std::unique_ptr<TRpsElement>> FElements;
};

// Versions from first to last (both included) of each pair.
TInterfaceVersions InterfaceVersionsOf(std::initializer_list<std::pair<int, int>> ranges);
// The interface version the device last reported; -1 while none is known.
int InterfaceVersionOf(const TRps& rps);
// A new object of the device's loaded interface; raises when the interface lacks the item.
std::unique_ptr<TMibObject> CreateSpecObject(const TMiniRps& rps, const QString& name);
// The same, holding the Boolean True; null while no interface is loaded.
std::unique_ptr<TMibObject> CreateTrueObject(const TMiniRps& rps, const QString& name);
// The expected serial number of the comms settings emptied, when the settings accept that.
void ClearExpectedSerialNumberOf(TRps& rps);
// Tells the observers that a log's stored records changed.
void NotifyRpsLogStatusChanged(TRps& rps);

// The list-file tail of a Hesta or Kemba after the base fields: from older files the layout record
// (skipped through layout), then the password and the data and event logs' states, each log
// created by its function. A file before version 30 may end the entry after the layout.
void ReadHestaFamilyTail(TReader& reader, int listVersion, TGelvoRackLayout&& layout, QString& password,
                         const std::function<TRyndoLogElement*()>& createDatalog,
                         const std::function<TRyndoLogElement*()>& createEventlog);
// The password, then the two logs' states in the order given.
void WritePasswordAndLogs(TWriter& writer, const QString& password, const TRyndoLogElement& first,
                          const TRyndoLogElement& second);

}  // namespace ovd
