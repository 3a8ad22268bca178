#pragma once
// The Fyrna system element of the release classes: the system's identity and site texts, the
// controller board's software version and the seconds the system has been on.

#include "devices/fyrna/FyrnaElement.h"

#include <array>

namespace ovd {

// "<configuration>-<real-time>" of the device's interface versions: the software version of a
// controller that does not report its board's.
QString InterfaceVersionText(const IFyrnaDevice& device);

class TFyrnaSystem : public TFyrnaElement {
public:
    enum TObject {
        soSystemType,
        soSystemSerialNumber,
        soSystemLocation,
        soFyrnaSerialNumber,
        soConfigurationName,
        soCpuBoard,
        soSiteName,
        soSiteAddress,
        soSecondsOn,
        soCount
    };

    using TFyrnaElement::TFyrnaElement;

    void MibSpecAvailable() override;
    void DestroyMibObjects() override { Objects.fill(nullptr); }

    // "csv-CPU-Board" when the interface has it, else "<configuration>-<real-time>" of the
    // interface versions.
    QString GetSoftwareVersion() const;
    // Null when not bound (an item the interface lacks).
    TMibObject* Object(TObject which) const { return Objects[which]; }

protected:
    std::array<TMibObject*, soCount> Objects{};
};

// Release 3 also reads the controller's internal value 9.
class TFyrnar3System : public TFyrnaSystem {
public:
    using TFyrnaSystem::TFyrnaSystem;

    void MibSpecAvailable() override;
    void DestroyMibObjects() override;

    TMibObject* InternalValue9 = nullptr;
};

}  // namespace ovd
