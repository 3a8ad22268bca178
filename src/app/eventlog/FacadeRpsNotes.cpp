/*
 * Writes one note to a list of devices, database first, and changes the device in memory only when
 * the database took it.
 */
#include "app/eventlog/FacadeRpsNotes.h"

#include "core/IntList.h"
#include "db/facade/DBQueuer.h"
#include "devices/framework/Rps.h"
#include "devices/framework/RpsList.h"

namespace ovd {

void TFacadeRpsNotes::SetRpsNotes(const TIntList& rpsIds, const QString& note)
{
    for (int i = 0; i < rpsIds.Count(); ++i) {
        TRps* rps = GetRpsList().FindRps(rpsIds.GetItem(i));
        // Ids without a device and notes that are already the same cost no database write.
        if (!rps || rps->Note == note)
            continue;
        if (GetDBQueuer().SetRpsNote(rps->RpsId, note) >= 0)
            rps->SetNote(note);
    }
}

TFacadeRpsNotes& FacadeRpsNotes()
{
    static TFacadeRpsNotes notes;
    return notes;
}

}  // namespace ovd
