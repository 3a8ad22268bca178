#include "devices/fyrna/FyrnaAnalogStateTable.h"

#include "mib/EditableMibObject.h"
#include "mib/MibObject.h"
#include "mib/MibSpec.h"
#include "mib/MibTableType.h"

namespace ovd {
namespace {

const QString kCount = QStringLiteral("cana-Num-Of-Analog-States");
const QString kStatus = QStringLiteral("canas-Status");
const QString kAlphaLabel = QStringLiteral("canas-Alpha-Label");
const QString kThreshold = QStringLiteral("canas-Nominal-Threshold");
const QString kGroup = QStringLiteral("canas-Group");

bool ReadsActive(const TMibObject* status)
{
    return status && status->GetValueIsSet() && status->GetIntegerValue() == TFyrnaAnalogStateTable::kActiveStatus;
}

}  // namespace

int TFyrnaAnalogStateTable::BindCount()
{
    Count = CreateConfigObject(kCount);
    if (Count->GetValueIsSet())
        return std::max(0, Count->GetIntegerValue());
    // The count is read with the entries' objects, after they are bound: until it is known, every
    // row the interface allows has its entry, and only those within the count become active.
    const TIMibSpec* spec = Device().GetConfigMibSpec();
    const TMibTableColumnSpec* status = spec ? spec->FindMibTableColumn(kStatus) : nullptr;
    return status && status->TableType ? status->TableType->RowCount : 0;
}

int TFyrnaAnalogStateTable::CountValue() const
{
    return Count && Count->GetValueIsSet() ? Count->GetIntegerValue() : 0;
}

void TFyrnaAnalogStateTable::MibSpecAvailable()
{
    const int count = BindCount();
    for (int n = 1; n <= count; ++n) {
        auto entry = std::make_unique<TAnalogTableEntry>();
        entry->Number = n;
        entry->Status = CreateConfigTableObject(kStatus, {n}, 1);
        entry->AlphaLabel = CreateConfigTableObject(kAlphaLabel, {n}, 1);
        entry->NominalThreshold = CreateEditableTableObject(kThreshold, {n}, 1);
        FEntries.push_back(std::move(entry));
    }
}

void TFyrnaAnalogStateTable::DestroyMibObjects()
{
    FActive.clear();
    FEntries.clear();
    Count = nullptr;
}

bool TFyrnaAnalogStateTable::IsActive(const TAnalogTableEntry& entry) const
{
    return entry.Number <= CountValue() && ReadsActive(entry.Status);
}

void TFyrnaAnalogStateTable::Config2Changed()
{
    FActive.clear();
    for (const std::unique_ptr<TAnalogTableEntry>& entry : FEntries) {
        if (!IsActive(*entry))
            continue;
        FActive.push_back(entry.get());
        NameThreshold(*entry);
    }
}

void TFyrnaAnalogStateTable::NameThreshold(TAnalogTableEntry& entry)
{
    auto* threshold = dynamic_cast<TEditableMibObject*>(entry.NominalThreshold);
    if (!threshold)
        return;
    // Named from the first name every time, so that a name never grows by a second suffix.
    if (entry.BaseVariableName.isNull())
        entry.BaseVariableName = threshold->GetVariableName();
    const QString label = entry.AlphaLabel ? entry.AlphaLabel->GetValueAsString() : QString();
    threshold->SetVariableName(entry.BaseVariableName);
    threshold->SetVariableName(threshold->GetVariableCaption() + QStringLiteral("[%1] ").arg(entry.Number) + label);
}

void TFyrnar4AnalogStateTable::MibSpecAvailable()
{
    const int count = BindCount();
    for (int n = 1; n <= count; ++n) {
        auto entry = std::make_unique<TAnalogTableEntry>();
        entry->Number = n;
        entry->Status = GetConfig1TableObject(kStatus, {n});
        entry->Group = GetEditableConfig1TableObject(kGroup, {n});
        FEntries.push_back(std::move(entry));
    }
}

bool TFyrnar4AnalogStateTable::IsActive(const TAnalogTableEntry& entry) const
{
    return TFyrnaAnalogStateTable::IsActive(entry) && IsUngroupedActive(entry);
}

bool TFyrnar4AnalogStateTable::IsUngroupedActive(const TAnalogTableEntry& entry)
{
    return ReadsActive(entry.Status) && entry.Group && entry.Group->GetValueIsSet() && entry.Group->GetIntegerValue() == 0;
}

void TFyrnar4AnalogStateTable::Config1Changed()
{
    // The count comes with the second list, after this: on a first read only status and group can
    // decide, or the label and threshold would not be read until the configuration changed again.
    // Objects once bound stay until the next interface reload.
    const bool countKnown = Count && Count->GetValueIsSet();
    for (const std::unique_ptr<TAnalogTableEntry>& entry : FEntries) {
        if (entry->AlphaLabel || !IsUngroupedActive(*entry) || (countKnown && entry->Number > CountValue()))
            continue;
        entry->AlphaLabel = CreateEditableTableObject(kAlphaLabel, {entry->Number}, 1);
        entry->NominalThreshold = CreateEditableTableObject(kThreshold, {entry->Number}, 1);
    }
}

}  // namespace ovd
