#include "devices/framework/LogNumberCheck.h"

namespace ovd {

std::int64_t TLogNumberCheck::Forward(std::int64_t a, std::int64_t b) const
{
    return ((b - a) % FRing + FRing) % FRing;
}

bool TLogNumberCheck::Behind(std::int64_t a, std::int64_t b) const
{
    if (FRing == 0)
        return a < b;
    const std::int64_t forward = Forward(a, b);
    return forward != 0 && 2 * forward < FRing;
}

bool TLogNumberCheck::HalfRingApart(std::int64_t a, std::int64_t b) const
{
    return FRing != 0 && 2 * Forward(a, b) == FRing;
}

bool TLogNumberCheck::HalfRingApart(TNumbers a, TNumbers b) const
{
    return HalfRingApart(a.Earliest, b.Earliest) || HalfRingApart(a.Latest, b.Latest);
}

bool TLogNumberCheck::Ambiguous(TNumbers pending) const
{
    return FBelieved && HalfRingApart(pending, *FBelieved);
}

bool TLogNumberCheck::Plausible(TNumbers read) const
{
    // A ring holds whatever its two numbers span. An empty log reads its earliest one past its latest.
    if (FRing != 0)
        return true;
    if (read.Earliest > read.Latest + 1)
        return false;
    return FCapacity == 0 || read.Latest - read.Earliest + 1 <= FCapacity;
}

bool TLogNumberCheck::Confirms(std::int64_t believed, std::int64_t pending, std::int64_t read) const
{
    if (Behind(read, pending))
        return false;
    return !Behind(pending, believed) || Behind(read, believed);
}

bool TLogNumberCheck::Confirms(TNumbers pending, TNumbers read) const
{
    // Half a ring away, neither number is behind the other: the read bears nothing out.
    if (Ambiguous(pending) || HalfRingApart(pending, read))
        return false;
    if (!FBelieved)
        return !Behind(read.Latest, pending.Latest) && !Behind(read.Earliest, pending.Earliest);
    return Confirms(FBelieved->Latest, pending.Latest, read.Latest)
           && Confirms(FBelieved->Earliest, pending.Earliest, read.Earliest);
}

QString TLogNumberCheck::Text(TNumbers numbers) const
{
    return QStringLiteral("earliest %1, latest %2").arg(numbers.Earliest).arg(numbers.Latest);
}

void TLogNumberCheck::Take(TNumbers read)
{
    FWentBack = false;
    if (!Plausible(read)) {
        if (!FImplausible)
            FFault = QStringLiteral("%1: holds more records than the log can").arg(Text(read));
        FImplausible = true;
        FPending.reset();
        return;
    }
    FImplausible = false;
    // Numbers half a ring from what is believed may have moved either way (one flipped top bit
    // moves them so): they are never believed, and wait while the device keeps answering them.
    if (FPending && Ambiguous(*FPending) && read == *FPending)
        return;
    if (FPending && Confirms(*FPending, read)) {
        FWentBack = FBelieved && Behind(FPending->Latest, FBelieved->Latest);
        if (FWentBack)
            FFault = QStringLiteral("%1: went back from latest %2").arg(Text(*FPending)).arg(FBelieved->Latest);
        FBelieved = FPending;
        FPending.reset();
    } else if (FPending) {
        FFault = QStringLiteral("%1: not borne out by the next read").arg(Text(*FPending));
        FPending.reset();
    }
    if (FBelieved && read == *FBelieved)
        return;
    FPending = read;
}

void TLogNumberCheck::TakeAgain(TNumbers read)
{
    if (!FPending || read == *FPending || !Plausible(read)) {
        Take(read);
        return;
    }
    FWentBack = false;
    FImplausible = false;
    // Another answer than the read before: neither is believed, and the newer waits in its turn.
    // A fault is told only where a poll's read would not have borne the one before out either; a
    // log that grew between the two reads is none.
    if (!Confirms(*FPending, read))
        FFault = QStringLiteral("%1: not borne out by the next read").arg(Text(*FPending));
    FPending.reset();
    if (FBelieved && read == *FBelieved)
        return;
    FPending = read;
}

void TLogNumberCheck::Reset()
{
    FBelieved.reset();
    FPending.reset();
    FWentBack = false;
    FImplausible = false;
    FFault.clear();
}

}  // namespace ovd
