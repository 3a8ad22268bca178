#include "devices/framework/LogNumberCheck.h"

namespace ovd {

bool TLogNumberCheck::Behind(std::int64_t a, std::int64_t b) const
{
    if (FRing == 0)
        return a < b;
    const std::int64_t forward = ((b - a) % FRing + FRing) % FRing;
    return forward != 0 && forward < FRing / 2;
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

void TLogNumberCheck::Reset()
{
    FBelieved.reset();
    FPending.reset();
    FWentBack = false;
    FImplausible = false;
    FFault.clear();
}

}  // namespace ovd
