/*
 * Queues one background read at a time and repeats it while the number check still awaits
 * confirmation. Ask replaces the queued read with a new one, and BearOut chains calls of Ask
 * through their done callbacks. FHandle, FObjects and FLife describe the queued read and are reset
 * together, whether it succeeds, fails or is cancelled.
 */
#include "polling/LogNumbersReread.h"

#include "polling/OvdCommands.h"

namespace ovd {

TLogNumbersReread::~TLogNumbersReread()
{
    Cancel();
}

bool TLogNumbersReread::Ask(TMibObject* earliest, TMibObject* latest, std::function<void()> done)
{
    Cancel();
    if (!earliest || !latest)
        return false;
    FObjects.Add(earliest);
    FObjects.Add(latest);
    FLife = std::make_unique<TLifeToken>();
    const std::weak_ptr<int> life = FLife->Watch();
    auto command = std::make_unique<TCGetObjectList>(FObjects);
    command->SessionKind = skBackground;
    command->SetOnSuccess([this, life, done = std::move(done)](TCommandHandle) {
        if (life.expired())
            return;
        // Reset before done runs, because done may call Ask again: its Cancel then finds no handle
        // to cancel, and the new read's state is not wiped afterwards.
        FHandle = 0;
        FObjects.Clear();
        FLife.reset();
        done();
    });
    command->SetOnFailure([this, life](TCommandHandle, const QString&) {
        if (life.expired())
            return;
        // The next poll reads the numbers anyway.
        FHandle = 0;
        FObjects.Clear();
        FLife.reset();
    });
    FHandle = FAdd(std::move(command));
    if (FHandle == 0)
        Cancel();
    return FHandle != 0;
}

struct TLogNumbersReread::TBearing {
    TMibObject* Earliest;
    TMibObject* Latest;
    // A reference, so that Awaits reflects what TakeAgain has just taken in.
    const TLogNumberCheck& Check;
    std::function<void()> TakeAgain;
    std::function<void()> Then;
    int ReadsAgain = 0;
};

void TLogNumbersReread::BearOut(TMibObject* earliest, TMibObject* latest, const TLogNumberCheck& check,
                                std::function<void()> takeAgain, std::function<void()> then)
{
    BearOut(std::make_shared<TBearing>(earliest, latest, check, std::move(takeAgain), std::move(then)));
}

void TLogNumbersReread::BearOut(const std::shared_ptr<TBearing>& bearing)
{
    // ReadsAgain goes from 0 to 3 at most; after the third read, or when Ask queues nothing, Then
    // runs even if the check still awaits.
    if (bearing->Check.Awaits() && bearing->ReadsAgain < kMostReadsAgain
        && Ask(bearing->Earliest, bearing->Latest, [this, bearing] {
               ++bearing->ReadsAgain;
               bearing->TakeAgain();
               BearOut(bearing);
           }))
        return;
    Cancel();
    bearing->Then();
}

void TLogNumbersReread::Cancel()
{
    // The token goes first, so a callback that runs from within FCancel finds it expired and does
    // nothing.
    FLife.reset();
    if (FHandle != 0)
        FCancel(FHandle);
    FHandle = 0;
    FObjects.Clear();
}

}  // namespace ovd
