/*
 * Holds the helpers that the device classes share: releasing owned elements, creating objects from
 * the loaded interface, clearing the expected serial number, and reading and writing the tail of a
 * list-file entry. The read and write halves of that tail depend on the same field order, so a
 * change to one needs the same change in the other.
 */
#include "devices/ryndo/common/RyndoDevice.h"

#include "core/Reader.h"
#include "core/ReaderValues.h"
#include "core/Writer.h"
#include "devices/framework/RpsElement.h"
#include "devices/framework/RpsList.h"
#include "devices/ryndo/common/RyndoLogElement.h"
#include "devices/ryndo/common/RyndoRackLayout.h"
#include "mib/MibObject.h"
#include "mib/MibSpec.h"
#include "platform/Messages.h"

namespace ovd {

void TRyndoOwnedElements::DestroyAll(TRps& rps)
{
    // Each element leaves the device's list while it still exists; the clear below frees them
    // afterwards, so the list is not left pointing at freed elements.
    for (auto it = FElements.rbegin(); it != FElements.rend(); ++it) {
        (*it)->DestroyMibObjects();
        rps.RemoveElement(it->get());
    }
    FElements.clear();
}

TInterfaceVersions InterfaceVersionsOf(std::initializer_list<std::pair<int, int>> ranges)
{
    TInterfaceVersions versions;
    // The pair {3, 5} sets 3, 4 and 5. Overlapping pairs merge, and a pair whose first exceeds its
    // last adds nothing.
    for (const auto& [first, last] : ranges)
        for (int v = first; v <= last; ++v)
            versions.set(static_cast<size_t>(v));
    return versions;
}

int InterfaceVersionOf(const TRps& rps)
{
    return rps.Identity ? rps.Identity->Version : -1;
}

std::unique_ptr<TMibObject> CreateSpecObject(const TMiniRps& rps, const QString& name)
{
    if (!rps.MibSpec)
        throw Exception(QStringLiteral("The interface of the device is not loaded"));
    return rps.MibSpec->CreateMibObject(name);
}

std::unique_ptr<TMibObject> CreateTrueObject(const TMiniRps& rps, const QString& name)
{
    // A device that calls in before its interface is known has no flag to clear yet.
    if (!rps.MibSpec)
        return nullptr;
    std::unique_ptr<TMibObject> obj = CreateSpecObject(rps, name);
    obj->SetBooleanValue(true);
    return obj;
}

void ClearExpectedSerialNumberOf(TRps& rps)
{
    // A copy is emptied and validated first, so when the settings refuse it the device keeps its
    // number and the list is not told.
    TCommsSettingsProperties props = rps.CommsSettings->GetProperties();
    props.SerialNumber.clear();
    if (!TCommsSettings::ValidateProperties(props, nullptr))
        return;
    rps.CommsSettings->SetProperties(props);
    // The list finds devices by the number they expect.
    if (rps.OwnerList())
        rps.OwnerList()->SerialNumberChanged(rps);
}

void NotifyRpsLogStatusChanged(TRps& rps)
{
    TMessage message;
    message.Msg = WM_RPS_LOG_STATUS_CHANGED;
    rps.NotifyObservers(message);
}

void ReadHestaFamilyTail(TReader& reader, int listVersion, TGelvoRackLayout&& layout, QString& password,
                         const std::function<TRyndoLogElement*()>& createDatalog,
                         const std::function<TRyndoLogElement*()>& createEventlog)
{
    constexpr int kFirstListWithoutLayout = 32;
    constexpr int kFirstListWithPassword = 30;
    if (listVersion < kFirstListWithoutLayout) {
        reader.ReadIdent();
        layout.SkipObsoleteLayout(reader, listVersion);
    }
    // In a version 29 file the next value decides: a string is the password, while anything else
    // ends the entry here with the password unchanged and neither log created. Versions 30 and 31
    // have both the layout and the password.
    if (listVersion < kFirstListWithPassword && !NextIsString(reader))
        return;
    password = reader.ReadString();
    createDatalog()->ReadState(reader);
    createEventlog()->ReadState(reader);
}

void WritePasswordAndLogs(TWriter& writer, const QString& password, const TRyndoLogElement& first,
                          const TRyndoLogElement& second)
{
    // ReadHestaFamilyTail expects the data log first and the event log second.
    writer.WriteString(password);
    first.WriteState(writer);
    second.WriteState(writer);
}

}  // namespace ovd
