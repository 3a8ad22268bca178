#pragma once
// The Fyrna analogue states: one entry per state the controller is configured with, and the list
// of the active entries (status 20) that the pages show, each threshold named after its entry.
// Release 4 groups states for a Pontal: only ungrouped active entries are shown, and their label
// and threshold are bound once they are first seen so.

#include "devices/fyrna/FyrnaElement.h"

#include <QString>
#include <memory>
#include <vector>

namespace ovd {

class TEditableMibObject;

struct TAnalogTableEntry {
    // The 1-based entry number.
    int Number = 0;
    TMibObject* Status = nullptr;
    TMibObject* AlphaLabel = nullptr;
    TMibObject* NominalThreshold = nullptr;
    // Release 4 only.
    TMibObject* Group = nullptr;
    // The threshold's variable name as first bound; each active-list pass names it from this.
    QString BaseVariableName;
};

class TFyrnaAnalogStateTable : public TFyrnaElement {
public:
    // The status of an active entry.
    static constexpr int kActiveStatus = 20;

    using TFyrnaElement::TFyrnaElement;

    void MibSpecAvailable() override;
    void DestroyMibObjects() override;
    void Config2Available() override { Config2Changed(); }
    void Config2Changed() override;

    int GetActiveCount() const { return static_cast<int>(FActive.size()); }
    // 0-based into the active list.
    const TAnalogTableEntry& GetActiveEntry(int index) const { return *FActive.at(static_cast<size_t>(index)); }
    int GetEntryCount() const { return static_cast<int>(FEntries.size()); }

protected:
    // Appends the entries up to the count read, each with its objects bound.
    void BindEntries();
    virtual void BindEntry(TAnalogTableEntry& entry);
    // The polled count; 0 while unread.
    int CountValue() const;
    // An entry shown in the active list.
    virtual bool IsActive(const TAnalogTableEntry& entry) const;
    // The threshold takes the entry's number and label after its base name.
    void NameThreshold(TAnalogTableEntry& entry);

    TMibObject* Count = nullptr;
    std::vector<std::unique_ptr<TAnalogTableEntry>> FEntries;
    std::vector<TAnalogTableEntry*> FActive;
};

class TFyrnar4AnalogStateTable : public TFyrnaAnalogStateTable {
public:
    using TFyrnaAnalogStateTable::TFyrnaAnalogStateTable;

    void Config2Available() override { Config2Changed(); }
    void Config1Available() override { Config1Changed(); }
    void Config1Changed() override;

protected:
    bool IsActive(const TAnalogTableEntry& entry) const override;
    // Status and group, read with the first group; label and threshold once the entry is active.
    void BindEntry(TAnalogTableEntry& entry) override;

private:
    // Status active and group 0, whatever the count.
    static bool IsUngroupedActive(const TAnalogTableEntry& entry);
};

}  // namespace ovd
