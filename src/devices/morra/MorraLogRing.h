#pragma once
// The arithmetic of a Morra log: a ring of entries numbered 0..65535 whose oldest held entry is
// Earliest and newest Latest (wrapped when Latest < Earliest). The uploaders keep LastNumber, the
// number of the last entry stored (-2 when none is), and read forward from it in batches.

namespace ovd::morralog {

constexpr int kNumbers = 65536;
constexpr int kMaxNumber = kNumbers - 1;
constexpr int kNoneStored = -2;
// Before the earliest entry where Earliest - 1 cannot say it: a log of 0 first, or a full ring,
// whose Earliest - 1 is its Latest.
constexpr int kBeforeEarliest = -1;
// Records read by one command.
constexpr int kBatchRecords = 11;

inline bool IsWrapped(int earliest, int latest) { return latest < earliest; }
// The entries the unit holds, as it counts them.
int EntriesHeld(int earliest, int latest);
// Numbers below Earliest lifted past 65535 in a wrapped log, so that Earliest..Latest increases.
int Unfold(int number, int earliest, int latest);
// Back into 0..65535; -1 ("before the first entry") stays.
int Fold(int position);

struct TValidation {
    int LastNumber;
    // Latest lies behind LastNumber: the unit restarted its log or is another unit. What it holds
    // is read from its Earliest.
    bool LatestWentBack = false;
};
// The number just before Earliest: the whole log is read after it.
int BeforeEarliest(int earliest, int latest);
// LastNumber checked against the entries held: none stored, overwritten or ahead of Latest reads
// from Earliest.
TValidation ValidateLastNumber(int earliest, int latest, int lastNumber);

struct TDischargeValidation : TValidation {
    int StoredLogNumber;
};
// A new discharge log on the unit is read whole (nothing when it holds one entry only).
TDischargeValidation ValidateDischarge(int earliest, int latest, int lastNumber, int storedLogNumber,
                                       int deviceLogNumber);

struct TBatch {
    int First;
    int Last;
};
// Where a new unit's log starts: from Earliest when the whole log is read (a log of one entry
// reads nothing), else at Latest.
int StartForNewUnit(int earliest, int latest, bool readWhole);

// The next records after LastNumber: at most kBatchRecords, never across 65535.
TBatch NextBatch(int earliest, int latest, int lastNumber);
// Entries after LastNumber, as shown to the user.
int Outstanding(int earliest, int latest, int lastNumber);
// The record a historic search found becomes the start, never going back behind LastNumber.
int StartAtFound(int earliest, int latest, int lastNumber, int found);

struct TProgress {
    // The run's first record, 0 again once the run wrapped.
    int Base;
    int From;
    int To;
    int Total;
};
// ProgressBase -1 starts a run at First.
TProgress Progress(int progressBase, TBatch batch, int latest);

}  // namespace ovd::morralog
