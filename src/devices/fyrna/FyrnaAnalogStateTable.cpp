/*
 * Keeps one entry per configured analogue state and derives from them the active list, naming each
 * listed threshold as it goes. The count is bound first; BindEntries runs again on each
 * second-group change and appends entries the newly read count allows. Entries are not dropped
 * when the count falls, so IsActive compares the number with the count as well. The release 4
 * table binds status and group at first and adds label and threshold in Config1Changed, so there a
 * listed entry can still lack both.
 */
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

void TFyrnaAnalogStateTable::BindEntries()
{
    // Continues after the last entry bound: with 3 entries and a count of 5 it adds 4 and 5, and a
    // count of 2 adds nothing.
    const int count = FyrnaCountedRows(Count, Device().GetConfigMibSpec(), kStatus);
    for (int n = GetEntryCount() + 1; n <= count; ++n) {
        auto entry = std::make_unique<TAnalogTableEntry>();
        entry->Number = n;
        BindEntry(*entry);
        FEntries.push_back(std::move(entry));
    }
}

int TFyrnaAnalogStateTable::CountValue() const
{
    return Count && Count->GetValueIsSet() ? Count->GetIntegerValue() : 0;
}

void TFyrnaAnalogStateTable::MibSpecAvailable()
{
    // The entries follow once the count has been read (the polling reads what they bind in the
    // same session): an interface may allow many thousand rows that the controller does not have.
    Count = CreateConfigObject(kCount);
    BindEntries();
}

void TFyrnaAnalogStateTable::BindEntry(TAnalogTableEntry& entry)
{
    entry.Status = CreateConfigTableObject(kStatus, {entry.Number}, 1);
    entry.AlphaLabel = CreateConfigTableObject(kAlphaLabel, {entry.Number}, 1);
    entry.NominalThreshold = CreateEditableTableObject(kThreshold, {entry.Number}, 1);
}

void TFyrnaAnalogStateTable::DestroyMibObjects()
{
    // FActive points into FEntries, so the two are emptied together.
    FActive.clear();
    FEntries.clear();
    Count = nullptr;
}

bool TFyrnaAnalogStateTable::IsActive(const TAnalogTableEntry& entry) const
{
    // An entry left over from a larger count stays bound but is not active: entry 5 fails here
    // once the count reads 4.
    return entry.Number <= CountValue() && ReadsActive(entry.Status);
}

void TFyrnaAnalogStateTable::Config2Changed()
{
    BindEntries();
    // Rebuilt from nothing on each change. The pointers survive later growth of FEntries because
    // each entry is a separate heap object.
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
    // Null for a release 4 entry whose threshold is not bound yet; a later active-list pass names
    // it.
    auto* threshold = dynamic_cast<TEditableMibObject*>(entry.NominalThreshold);
    if (!threshold)
        return;
    // Named from the first name every time, so that a name never grows by a second suffix.
    if (entry.BaseVariableName.isNull())
        entry.BaseVariableName = threshold->GetVariableName();
    const QString label = entry.AlphaLabel ? entry.AlphaLabel->GetValueAsString() : QString();
    // The base name goes back first because the caption is read from the object on the next
    // statement. Entry 3 labelled Fan ends as the caption followed by "[3] Fan".
    threshold->SetVariableName(entry.BaseVariableName);
    threshold->SetVariableName(threshold->GetVariableCaption() + QStringLiteral("[%1] ").arg(entry.Number) + label);
}

void TFyrnar4AnalogStateTable::BindEntry(TAnalogTableEntry& entry)
{
    entry.Status = GetConfig1TableObject(kStatus, {entry.Number});
    entry.Group = GetEditableConfig1TableObject(kGroup, {entry.Number});
}

bool TFyrnar4AnalogStateTable::IsActive(const TAnalogTableEntry& entry) const
{
    return TFyrnaAnalogStateTable::IsActive(entry) && IsUngroupedActive(entry);
}

bool TFyrnar4AnalogStateTable::IsUngroupedActive(const TAnalogTableEntry& entry)
{
    // A group not read yet does not count as group 0, so the entry stays hidden until its group is
    // known.
    return ReadsActive(entry.Status) && entry.Group && entry.Group->GetValueIsSet() && entry.Group->GetIntegerValue() == 0;
}

void TFyrnar4AnalogStateTable::Config1Changed()
{
    // Entries exist only within the count. Objects once bound stay until the next interface reload.
    for (const std::unique_ptr<TAnalogTableEntry>& entry : FEntries) {
        // A bound label marks the entry as done, since label and threshold are bound together.
        if (entry->AlphaLabel || !IsUngroupedActive(*entry) || entry->Number > CountValue())
            continue;
        entry->AlphaLabel = CreateEditableTableObject(kAlphaLabel, {entry->Number}, 1);
        entry->NominalThreshold = CreateEditableTableObject(kThreshold, {entry->Number}, 1);
    }
}

}  // namespace ovd
