/*
 * Passes session calls to the current state object, which uses this class in turn to reach the
 * device. A state sends a command or starts a read here, and when the reply is in it judges the
 * status through DatabaseState. The outcome is kept here rather than in a state, because the state
 * that finds it is not the one that reports it.
 */
#include "comms/transactions/FyrnaTransaction.h"

#include "comms/transactions/FyrnaStates.h"
#include "core/Translations.h"
#include "mib/MibSpecCatalogue.h"

namespace ovd {

namespace {

constexpr int kStatusBase = 410;
constexpr int kCommandBase = 400;
constexpr int kMaxStateOffset = 32767;

}  // namespace

TFyrnaTransaction::TFyrnaTransaction(TProtocol& appLayer, TConnection& connection)
    : TFyrnaTransaction(appLayer, connection, GetMibSpecCatalogue(), CreateQtCommTimer)
{
}

TFyrnaTransaction::TFyrnaTransaction(TProtocol& appLayer, TConnection& connection, TMibSpecCatalogue& catalogue,
                                     TCommTimerFactory timerFactory)
    : TStateTransaction(appLayer, connection),
      FTimerFactory(std::move(timerFactory)),
      FStatus(catalogue.CreateStatusObject()),
      FCommand(catalogue.CreateCommandObject()),
      FResetPending(catalogue.CreateResetPendingObject())
{
    ChangeTo<TSSDatabaseClosed>(*this);
}

TFyrnaTransaction::~TFyrnaTransaction() = default;

bool TFyrnaTransaction::CanGet() const
{
    return State().CanGet();
}

bool TFyrnaTransaction::CanSet() const
{
    return State().CanSet();
}

void TFyrnaTransaction::GetStateText(QString& s) const
{
    // The general text is filled in first and stays unless the status holds a value.
    TTransaction::GetStateText(s);
    if (FStatus->GetValueIsSet())
        s = TranslateText(FStatus->GetValueAsString());
}

void TFyrnaTransaction::Begin(const QString& address)
{
    KeepAddress(address);
    Run([](TFyrnaState& s) { s.Begin(); });
}

void TFyrnaTransaction::EndWithUpdate()
{
    Run([](TFyrnaState& s) { s.EndWithUpdate(); });
}

void TFyrnaTransaction::End()
{
    Run([](TFyrnaState& s) { s.End(); });
}

void TFyrnaTransaction::Abort()
{
    Run([](TFyrnaState& s) { s.Abort(); });
}

void TFyrnaTransaction::SendCommand(TCommand command)
{
    FCommand->SetIntegerValue(kCommandBase + command);
    Write(*FCommand);
}

void TFyrnaTransaction::ReadStatus()
{
    Read(*FStatus);
}

void TFyrnaTransaction::ReadResetPending()
{
    Read(*FResetPending);
}

std::optional<int> TFyrnaTransaction::DatabaseState() const
{
    const std::optional<int> status = HeldInteger(*FStatus);
    if (!status)
        return std::nullopt;
    // Widened to 64 bits so the subtraction cannot overflow. A status of 412 gives offset 2, open;
    // 668 gives 258, whose low byte is 2 as well; 409 gives -1 and so 0, which matches none of the
    // named states.
    const qint64 offset = qint64{*status} - kStatusBase;
    // The device keeps the state in one byte.
    return offset >= 0 && offset <= kMaxStateOffset ? static_cast<int>(offset & 0xFF) : 0;
}

void TFyrnaTransaction::SetOutcome(bool success, int code, const QString& text)
{
    // The three are replaced together, so a success with the defaults wipes an earlier failure.
    FSuccess = success;
    FFailureCode = code;
    FFailureText = text;
}

}  // namespace ovd
