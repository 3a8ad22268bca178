#pragma once
// Reads a Fyrna controller's earliest log record number in the polling session.

#include "devices/fyrna/CUploadLogEntry.h"

namespace ovd {

// An upload without entries: the request holds the earliest-number object alone.
class TCFyrnaGetEarliestLogIndex : public TCUploadLogEntry {
public:
    using TCUploadLogEntry::TCUploadLogEntry;
    void AddEntry(TFyrnaLogEntry&) override {}
};

}  // namespace ovd
