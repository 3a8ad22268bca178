/*
 * Passes session calls to the current state object and gives the states their access to the
 * device. The three ways to begin meet in Start, which sets both session flags and keeps the
 * address before the state's Begin runs, as the states read those flags later to choose their
 * path. Commands, status reads and the reset write go out from here, and the states act on the
 * replies.
 */
#include "comms/transactions/HestaTransaction.h"

#include "comms/transactions/HestaTxStates.h"
#include "mib/MibSpecCatalogue.h"

namespace ovd {

namespace {

constexpr int kCommandBase = 400;

}  // namespace

THestaTransaction::THestaTransaction(TProtocol& appLayer, TConnection& connection)
    : THestaTransaction(appLayer, connection, GetMibSpecCatalogue(), CreateQtCommTimer)
{
}

THestaTransaction::THestaTransaction(TProtocol& appLayer, TConnection& connection, TMibSpecCatalogue& catalogue,
                                     TCommTimerFactory timerFactory)
    : TStateTransaction(appLayer, connection),
      FCatalogue(catalogue),
      FTimerFactory(std::move(timerFactory)),
      FStatus(catalogue.CreateStatusObject()),
      FCommand(catalogue.CreateCommandObject())
{
    ChangeTo<THestaTxUnlocked>(*this);
}

THestaTransaction::~THestaTransaction() = default;

bool THestaTransaction::CanGet() const
{
    return State().CanGet();
}

bool THestaTransaction::CanSet() const
{
    return State().CanSet();
}

void THestaTransaction::GetStateText(QString& s) const
{
    // Once the status holds a value, its text stands in for the general one.
    if (FStatus->GetValueIsSet())
        s = StatusText();
    else
        TTransaction::GetStateText(s);
}

void THestaTransaction::Begin(const QString& address)
{
    Start(address, false);
}

void THestaTransaction::BeginWithReset(const QString& address)
{
    Start(address, true);
}

void THestaTransaction::BeginOverOwnLock(const QString& address)
{
    Start(address, false, true);
}

// Each session says afresh whether it resets, so a reset asked for by a session that failed
// before the lock is never carried into the next one; the same for a lock found being its own.
void THestaTransaction::Start(const QString& address, bool reset, bool overOwnLock)
{
    FResetRequested = reset;
    FOverOwnLock = overOwnLock;
    KeepAddress(address);
    Run([](THestaTxState& s) { s.Begin(); });
}

void THestaTransaction::EndWithUpdate()
{
    Run([](THestaTxState& s) { s.EndWithUpdate(); });
}

void THestaTransaction::End()
{
    Run([](THestaTxState& s) { s.End(); });
}

void THestaTransaction::Abort()
{
    Run([](THestaTxState& s) { s.Abort(); });
}

void THestaTransaction::SendCommand(TCommand command)
{
    // Unlock, for example, is written as 400 + 1 = 401.
    FCommand->SetIntegerValue(kCommandBase + command);
    Write(*FCommand);
}

void THestaTransaction::ReadStatus()
{
    Read(*FStatus);
}

void THestaTransaction::WriteResetConfig()
{
    // Created on the first reset and kept for later ones; sessions without a reset do without it.
    if (!FResetConfig)
        FResetConfig = FCatalogue.CreateResetConfigObject();
    // Cleared before the write, so the request counts as used whatever the device answers.
    FResetRequested = false;
    Write(*FResetConfig);
}

}  // namespace ovd
