#pragma once
// Reads log records of a Fyrna controller in one request of the polling session, together with the
// controller's earliest record number, so that the uploader knows which of them the controller has
// overwritten meanwhile.

#include "polling/OvdCommands.h"

#include <vector>

namespace ovd {

class TFyrnaLogEntry;

namespace detail {
// Constructed before the read command that refers to it.
struct TOwnedObjectList {
    TMibObjectList OwnedObjects;
};
}  // namespace detail

class TCUploadLogEntry : private detail::TOwnedObjectList, public TCGetObjectList {
public:
    // The earliest-number object is the device's; the entries are the caller's, and both must
    // outlive the command.
    explicit TCUploadLogEntry(TMibObject* earliestObject);
    // The entries' cells in entry order, then the earliest number.
    virtual void BuildRequest();
    virtual void AddEntry(TFyrnaLogEntry& entry);
    void Execute() override;

    TMibObject* const EarliestObject;
    std::vector<TFyrnaLogEntry*> Entries;
};

}  // namespace ovd
