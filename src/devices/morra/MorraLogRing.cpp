/*
 * Works out from Earliest, Latest and the last number stored what is still to be read of a log
 * whose numbers restart at 0 after 65535. The validating functions turn a stored number into a
 * usable start, NextBatch gives the records after it, and Outstanding and Progress supply the
 * counts. Nothing is kept between calls, so the caller carries LastNumber and the progress base.
 */
#include "devices/morra/MorraLogRing.h"

namespace ovd::morralog {

namespace {

int RingForward(int from, int to)
{
    // C++ % keeps the sign of the dividend, hence the second round: from 65530 to 4 is -65526,
    // which becomes 10.
    return ((to - from) % kNumbers + kNumbers) % kNumbers;
}

bool RingHolds(int number, int earliest, int latest)
{
    if (IsWrapped(earliest, latest))
        return number >= earliest || number <= latest;
    return number >= earliest && number <= latest;
}

}  // namespace

int EntriesHeld(int earliest, int latest)
{
    return IsWrapped(earliest, latest) ? latest - earliest + kNumbers : latest - earliest;
}

int Unfold(int number, int earliest, int latest)
{
    return IsWrapped(earliest, latest) && number < earliest ? number + kNumbers : number;
}

int Fold(int position)
{
    return position < 0 ? position : position % kNumbers;
}

int BeforeEarliest(int earliest, int latest)
{
    // In a full ring, say Earliest 500 and Latest 499, returning 499 would mean that everything is
    // stored, so -1 is given.
    return Fold(earliest - 1 + kNumbers) == latest ? kBeforeEarliest : earliest - 1;
}

// With 100..200 held, 40 lies 60 behind Earliest and counts as overwritten; 260 lies 60 ahead of
// Latest and sets LatestWentBack. Both start again from 99.
TValidation ValidateLastNumber(int earliest, int latest, int lastNumber)
{
    // Before the earliest entry already.
    if (lastNumber == kBeforeEarliest)
        return {lastNumber};
    // A number no log can hold (a damaged row) counts as none stored.
    if (lastNumber == kNoneStored || lastNumber < 0 || lastNumber > kMaxNumber)
        return {BeforeEarliest(earliest, latest)};
    if (RingHolds(lastNumber, earliest, latest))
        return {lastNumber};
    // Outside the entries held: either the entries after it were overwritten (it lies just behind
    // Earliest) or the unit's Latest went back behind it (it lies just ahead of Latest).
    return {BeforeEarliest(earliest, latest), RingForward(latest, lastNumber) < RingForward(lastNumber, earliest)};
}

TDischargeValidation ValidateDischarge(int earliest, int latest, int lastNumber, int storedLogNumber,
                                       int deviceLogNumber)
{
    // A record number from another discharge log says nothing about this one, so lastNumber is
    // ignored.
    if (deviceLogNumber != storedLogNumber)
        return {{latest != earliest ? BeforeEarliest(earliest, latest) : latest}, deviceLogNumber};
    return {ValidateLastNumber(earliest, latest, lastNumber), storedLogNumber};
}

// Needs a validated LastNumber, as kNoneStored has no branch here. When LastNumber is Latest the
// batch is empty, with Last one below First.
TBatch NextBatch(int earliest, int latest, int lastNumber)
{
    if (lastNumber == kBeforeEarliest) {
        const int end = IsWrapped(earliest, latest) ? kMaxNumber : latest;
        return {earliest, end - earliest < kBatchRecords - 1 ? end : earliest + kBatchRecords - 1};
    }
    // A wrapped log is read in two legs: 65530..4 gives 65530..65535, then 0..4.
    if (IsWrapped(earliest, latest)) {
        if (lastNumber == kMaxNumber)
            return {0, latest < kBatchRecords - 1 ? latest : kBatchRecords - 1};
        if (lastNumber > latest) {
            const int first = lastNumber + 1;
            return {first, kMaxNumber - first < kBatchRecords - 1 ? kMaxNumber : first + kBatchRecords - 1};
        }
    }
    const int first = lastNumber + 1;
    return {first, latest - first < kBatchRecords - 1 ? latest : first + kBatchRecords - 1};
}

int Outstanding(int earliest, int latest, int lastNumber)
{
    if (lastNumber < 0)
        return EntriesHeld(earliest, latest);
    if (latest < lastNumber)
        return latest - lastNumber + kNumbers;
    return latest - lastNumber;
}

int StartForNewUnit(int earliest, int latest, bool readWhole)
{
    return readWhole && earliest != latest ? BeforeEarliest(earliest, latest) : latest;
}

int StartAtFound(int earliest, int latest, int lastNumber, int found)
{
    // Compared unfolded: in 65530..4 a found 2 becomes 65538, ahead of a last number 65533. The
    // position 65537 folds to 1, so reading goes on at 2.
    const int from = Unfold(found, earliest, latest) - 1;
    int position = lastNumber < 0 ? lastNumber : Unfold(lastNumber, earliest, latest);
    if (position < from)
        position = from;
    return Fold(position);
}

TProgress Progress(int progressBase, TBatch batch, int latest)
{
    int base = progressBase == -1 ? batch.First : progressBase;
    if (batch.First < base)
        base = 0;
    int total = latest - base;
    // Latest still lies past the wrap, so this leg is measured to 65535: base 65530 gives a total
    // of 5.
    if (total < 0)
        total = kMaxNumber - base;
    return {base, batch.First - base, batch.Last - base, total};
}

}  // namespace ovd::morralog
