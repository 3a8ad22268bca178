/*
 * Collects log entries, then builds one read request from their objects just before the inherited
 * read command runs.
 */
#include "devices/fyrna/CUploadLogEntry.h"

#include "devices/fyrna/FyrnaLogEntry.h"

namespace ovd {

TCUploadLogEntry::TCUploadLogEntry(TMibObject* earliestObject)
    : TCGetObjectList(OwnedObjects), EarliestObject(earliestObject)
{
}

void TCUploadLogEntry::BuildRequest()
{
    // Rebuilding from empty lets the command run again without duplicate objects.
    OwnedObjects.Clear();
    for (const TFyrnaLogEntry* entry : Entries)
        entry->AddRequestObjects(OwnedObjects);
    OwnedObjects.Add(EarliestObject);
}

void TCUploadLogEntry::AddEntry(TFyrnaLogEntry& entry)
{
    Entries.push_back(&entry);
}

void TCUploadLogEntry::Execute()
{
    BuildRequest();
    TCGetObjectList::Execute();
}

}  // namespace ovd
