/*
 * Runs two upload machines, automatic and manual, as states that replace each other through
 * Uploader.ChangeState. A cycle alternates between scanning record numbers and uploading what was
 * found, until the scan reports nothing to do or an upload fails. The shared step functions know
 * neither machine: lambdas set in the constructors give them the end point, the current number and
 * the state that follows. Positions and progress live on the uploader, so they survive a change of
 * state, and entering idle resets the progress.
 */
#include "devices/fyrna/FyrnaLogUploaderStates.h"

#include "db/facade/DBQueuer.h"

#include <algorithm>

namespace ovd {

// Automatic machine.

void TFyrnaAutomaticUploaderState::Stop()
{
    Uploader.ReleaseToken();
}

void TFyrnaAutomaticUploaderState::Poll()
{
    // A running cycle follows its own numbers: the stored one lags behind the queued stores (and
    // may have been set to the newest record meanwhile), so it is read again once idle.
    if (IsBusy() ? !GetDBQueuer().IsDatabaseReady() : !Uploader.ApplyPollRules(true))
        return;
    // Uploading has no Check of its own, so during a busy cycle a poll acts only on the preparing
    // state.
    Check();
}

void TASUninitialized::Check()
{
    if (!GetDBQueuer().IsDatabaseReady() || !Uploader.AutoEnabled)
        return;
    // Only equal numbers lead to idle here. A stored 120 against a device at 100 still goes to
    // preparing, whereas TASIdle starts only when the stored number is the lower one.
    if (Uploader.DeviceLatestNumber() == Uploader.LatestNumber) {
        Uploader.ChangeState<TASIdle>();
        return;
    }
    Uploader.StartNumber = Uploader.LatestNumber;
    Uploader.Total = 0;
    Uploader.ChangeState<TASPrepareUpload>();
}

void TASIdle::Enter()
{
    Uploader.EndReached = false;
    Uploader.StartNumber = 0;
    Uploader.Total = 0;
    // Comes after the counters are zeroed, so a listener called from here reads the idle values;
    // the record list is emptied only afterwards.
    Uploader.NotifyKind();
    Uploader.RecordsToProcess.clear();
}

void TASIdle::Check()
{
    if (!Uploader.AutoEnabled)
        return;
    // Follows the stored number on every enabled check, even when nothing is uploaded. With 40
    // stored and 45 on the device, StartNumber is 40 and scanning begins at 41.
    Uploader.StartNumber = Uploader.LatestNumber;
    Uploader.Total = 0;
    if (Uploader.LatestNumber < Uploader.DeviceLatestNumber()) {
        Uploader.MarkToCheck = true;
        Uploader.ChangeState<TASPrepareUpload>();
    }
}

TASPrepareUpload::TASPrepareUpload(TFyrnaAutomaticLogUploader& uploader)
    : TFyrnaAutomaticUploaderState(uploader), Prepare(uploader.Device, uploader)
{
    // Asked afresh at each call, so a device number that grows during the cycle moves the end. The
    // lambdas hold the uploader by reference, so it must outlive this state.
    Prepare.GetEndPoint = [&uploader] { return uploader.DeviceLatestNumber(); };
    Prepare.NothingToDo = [&uploader] { uploader.ChangeState<TASIdle>(); };
    Prepare.ReadyToUpload = [&uploader] { uploader.ChangeState<TASUploadRecords>(); };
    // Added up, not set, because the state is entered again after each batch: scans of 20 and 5
    // give 25.
    Prepare.ScannedCount = [&uploader](int count) { uploader.Total += count; };
}

void TASPrepareUpload::Enter()
{
    Prepare.StartPoint = Uploader.LatestNumber + 1;
    Prepare.Step();
}

void TASPrepareUpload::Check()
{
    Prepare.RetryFailedQuery();
}

void TASPrepareUpload::Stop()
{
    TFyrnaAutomaticUploaderState::Stop();
    Prepare.Cancel();
    Uploader.ChangeState<TASIdle>();
}

TASUploadRecords::TASUploadRecords(TFyrnaAutomaticLogUploader& uploader)
    : TFyrnaAutomaticUploaderState(uploader), Upload(uploader.Device, uploader)
{
    Upload.GetEndPoint = [&uploader] { return uploader.DeviceLatestNumber(); };
    Upload.GetNumber = [&uploader] { return uploader.LatestNumber; };
    // Moves the number that TASPrepareUpload::Enter starts from, which is how one batch hands its
    // position to the next scan.
    Upload.SetNumber = [&uploader](int number) { uploader.LatestNumber = number; };
    // A failure ends the cycle, but LatestNumber keeps its progress, so a later check in idle can
    // start again from there.
    Upload.Failed = [&uploader] { uploader.ChangeState<TASIdle>(); };
    Upload.BatchDone = [&uploader] { uploader.ChangeState<TASPrepareUpload>(); };
}

void TASUploadRecords::Enter()
{
    Upload.Start();
}

void TASUploadRecords::Stop()
{
    TFyrnaAutomaticUploaderState::Stop();
    Upload.Cancel();
    Uploader.RecordsToProcess.clear();
    Uploader.ChangeState<TASIdle>();
}

// Manual machine.

void TFyrnaManualUploaderState::Poll()
{
    if (IsBusy() ? !GetDBQueuer().IsDatabaseReady() : !Uploader.ApplyPollRules(false))
        return;
    Check();
}

void TFyrnaManualUploaderState::Stop()
{
    Uploader.ReleaseToken();
}

void TFyrnaManualUploaderState::StartUpload()
{
    // Progress counts over the range the device holds.
    Uploader.ClampRange();
    // From moves on as batches are uploaded, so its first value is kept as the fixed origin for
    // progress.
    Uploader.StartFrom = Uploader.From;
    Uploader.ScannedNumbers = 0;
    Uploader.ChangeState<TMSPrepareUpload>();
}

void TMSUninitialized::RequestUpload()
{
    if (!GetDBQueuer().IsDatabaseReady())
        return;
    // This state is not busy and its Check is empty, so the poll applies the poll rules without
    // starting an upload itself. StartUpload follows whether or not those rules passed.
    Uploader.Poll();
    StartUpload();
}

void TMSIdle::Enter()
{
    Uploader.EndReached = false;
    Uploader.StartFrom = 0;
    Uploader.ScannedNumbers = 0;
    Uploader.NotifyKind();
    Uploader.RecordsToProcess.clear();
}

void TMSIdle::RequestUpload()
{
    StartUpload();
}

TMSPrepareUpload::TMSPrepareUpload(TFyrnaManualLogUploader& uploader)
    : TFyrnaManualUploaderState(uploader), Prepare(uploader.Device, uploader)
{
    Prepare.GetEndPoint = [&uploader] { return uploader.To; };
    Prepare.NothingToDo = [&uploader] { uploader.ChangeState<TMSIdle>(); };
    Prepare.ReadyToUpload = [&uploader] { uploader.ChangeState<TMSUploadRecords>(); };
    // The furthest number passed over, so that numbers asked again do not count twice.
    Prepare.ScannedCount = [this, &uploader](int) {
        // With StartFrom 100, a StartPoint of 130 gives 30. A later report at 120 would give 20,
        // and the maximum keeps 30.
        uploader.ScannedNumbers = std::max(uploader.ScannedNumbers, Prepare.StartPoint - uploader.StartFrom);
    };
}

void TMSPrepareUpload::Enter()
{
    Uploader.ClampRange();
    // The requested range includes its first number, so nothing is added, unlike in the automatic
    // machine: a request from 50 scans 50 first.
    Prepare.StartPoint = Uploader.From;
    Prepare.Step();
}

void TMSPrepareUpload::Check()
{
    Prepare.RetryFailedQuery();
}

void TMSPrepareUpload::Stop()
{
    TFyrnaManualUploaderState::Stop();
    Prepare.Cancel();
    Uploader.ChangeState<TMSIdle>();
}

TMSUploadRecords::TMSUploadRecords(TFyrnaManualLogUploader& uploader)
    : TFyrnaManualUploaderState(uploader), Upload(uploader.Device, uploader)
{
    Upload.GetEndPoint = [&uploader] { return uploader.To; };
    Upload.GetNumber = [&uploader] { return uploader.From; };
    Upload.SetNumber = [&uploader](int number) { uploader.From = number; };
    Upload.Failed = [&uploader] { uploader.ChangeState<TMSIdle>(); };
    Upload.BatchDone = [&uploader] { uploader.ChangeState<TMSPrepareUpload>(); };
}

void TMSUploadRecords::Enter()
{
    Upload.Start();
}

void TMSUploadRecords::Stop()
{
    TFyrnaManualUploaderState::Stop();
    Upload.Cancel();
    Uploader.RecordsToProcess.clear();
    Uploader.ChangeState<TMSIdle>();
}

}  // namespace ovd
