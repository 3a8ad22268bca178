#pragma once
// What the Gelvo, Hesta, Kemba and Jarol device classes do alike on top of the Mini Pontal member:
// they own their elements, forward the comms events to their alarm element, keep a login
// password in their properties, and tell their observers when a log stored records.

#include "devices/mini/MiniPontal.h"
#include "devices/ryndo/common/RyndoDevice.h"

#include <optional>

namespace ovd {

class TMiniChannelCollection;
class TRyndoAlarmElement;

class TRyndoPontal : public TMiniPontal {
public:
    TRyndoPontal();

    // The polling services of the devices made from now on; none: the program's own (tests).
    static void SetNextServices(std::optional<TPollingServices> services);

    TRpsAlarmList* GetRpsAlarmList() override;
    void CommsFailed(const QString& reason) override;
    void CommsRestored() override;
    // The stored password in the property object.
    std::unique_ptr<TRpsProperties> GetProperties() const override;
    // The password taken, then the base settings.
    void SetProperties(const TRpsProperties& props) override;
    // The data-log element writes its local row, while local logging is on.
    void LogRealTimeValues() override;
    // The channels bind their labels to the new owner, then the alarm element moves the alarms.
    void PontalChanged(IPontal* oldPontal) override;
    int GetChannelCount() const override;
    IChannel* GetChannel(int index) const override;
    // Every element the model created, and the pending-change element, leave the list and go.
    void DestroyElements() override;

    // The log elements stored a batch of uploaded records.
    void NotifyLogStatusChanged() { NotifyRpsLogStatusChanged(*this); }

    QString Password;
    // The model's channel collection, also in the element list; null before Initialise.
    TMiniChannelCollection* Channels = nullptr;

protected:
    // The element joins the device's list, owned by the device.
    template <class T>
    T* Own(std::unique_ptr<T> element)
    {
        return FOwned.Add(*this, std::move(element));
    }
    template <class T>
    T* OwnAlarmElement(std::unique_ptr<T> element)
    {
        T* own = Own(std::move(element));
        FAlarmElement = own;
        return own;
    }
    // The other order: the base settings, then the password when it changed.
    void SetBaseThenChangedPassword(const TRpsProperties& props);
    // The log-in objects with the stored password; always True.
    bool LoginDetailsOf(TMibObject* login, TMibObject* level, TMibObject*& loginObject, TMibObject*& levelObject,
                        QString& password) const;
    // The model's references to its elements become null.
    virtual void ForgetElements() = 0;

private:
    TRyndoOwnedElements FOwned;
    TRyndoAlarmElement* FAlarmElement = nullptr;
};

}  // namespace ovd
