#pragma once
// Device notes written through the database facade; the program registers this at start. A note
// the database did not take leaves the device's note as it was.

#include "app/model/RpsNotes.h"

namespace ovd {

class TFacadeRpsNotes : public IRpsNoteManager {
public:
    void SetRpsNotes(const TIntList& rpsIds, const QString& note) override;
};

// The program's one adapter.
TFacadeRpsNotes& FacadeRpsNotes();

}  // namespace ovd
