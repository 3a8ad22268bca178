#pragma once
// What the control processes of the Mini-family controllers share: the device runs them, and each
// condenses its polled objects into one of three states (disabled, active, enabled and idle), logs
// that state's changes as control-function events and polls its real-time objects only while it
// needs them.

#include "devices/mini/MiniElement.h"

#include <QList>
#include <cstdint>
#include <functional>

namespace ovd {

class TMiniControlElement : public TMiniElement {
public:
    using TMiniElement::TMiniElement;

    // The control states a process condenses to.
    static constexpr std::uint8_t kStateDisabled = 1;
    static constexpr std::uint8_t kStateActive = 3;
    static constexpr std::uint8_t kStateIdle = 4;

protected:
    // The enable object's polled value is 20 (21 and every other value: disabled).
    static bool IsEnabledBy(const TMibObject* enable);
    static std::uint8_t ProcessState(bool enabled, bool active);
    // Logs state when it differs from logged, or when forced, and remembers it; the unknown state
    // 0 is never logged.
    void LogProcessState(std::uint8_t state, std::uint8_t& logged, bool force, const QString& name);
    // At registration: logged when so configured, else only remembered.
    void RegisterProcessState(std::uint8_t state, std::uint8_t& logged, const std::function<void()>& log);
    // Registers or unregisters obj in that poll list, once each way; null is ignored.
    void SetPolled(TMibObject* obj, std::uint8_t pollKind, bool& registered, bool polled);
    // Unregistered when registered, then released.
    void Release(TMibObject*& obj, std::uint8_t pollKind, bool& registered);
    // Configuration objects (polled in configuration group 2) leave it and are released.
    void ReleaseConfigObjects(QList<TMibObject**>& objects);
    // The integer value of a polled object, or 0 while it holds none.
    static int ValueOf(const TMibObject* obj);
};

}  // namespace ovd
