#pragma once
// The Lisko's fixed table of 24 alarm kinds, and one alarm state for each: which cell of the
// device's fitted-alarm and active-alarm tables is its own, and its threshold item. Urgency and
// latching come from the table, never from the device.

#include "devices/lisko/LiskoElement.h"

#include <QString>
#include <memory>

namespace ovd {

struct TLiskoAlarmKind {
    int Code;
    const char* Name;
    // Empty when the alarm has none.
    const char* Threshold;
    bool Urgent;
    bool Latched;
    // The active alarm callback can be set for it.
    bool Callback;
};

constexpr int kLiskoAlarmCount = 24;
// Indexed by code - 1.
const TLiskoAlarmKind& LiskoAlarmKind(int code);

class TLiskoAlarmState : public TLiskoElement {
public:
    TLiskoAlarmState(ILiskoDevice& device, int index);
    ~TLiskoAlarmState() override;

    void MibSpecAvailable() override;
    void DestroyMibObjects() override;

    bool IsFitted() const { return ActiveObject != nullptr; }
    bool IsActive() const;
    bool IsUrgent() const { return Kind.Urgent; }
    bool IsLatched() const { return Kind.Latched; }
    int GetAlarmCode() const { return Kind.Code; }
    // "High Float Voltage".
    QString GetDisplayName() const;
    // Its cells are those of that position (1 for the first fitted alarm).
    void SetFittedPosition(int position);

    const TLiskoAlarmKind& Kind;
    int FittedPosition = 0;
    // 'rae-Active' [fitted position]; null while the fitted alarms are not read.
    std::unique_ptr<TMibObject> ActiveObject;
    // Rows with a threshold only; in configuration list 1.
    std::unique_ptr<TEditableMibObject> ThresholdObject;
};

}  // namespace ovd
