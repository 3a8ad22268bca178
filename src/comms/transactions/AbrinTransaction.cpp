/*
 * Passes the calls that begin, end or abort a session to the current state object through Run, and
 * gives the states the two device requests they need. AskFor and ReadState share FDatabaseState,
 * the object ReportedState looks at, so the states judge the device by what that object holds.
 */
#include "comms/transactions/AbrinTransaction.h"

#include "comms/transactions/AbrinTxStates.h"
#include "core/Translations.h"
#include "mib/MibSpecCatalogue.h"

#include <array>

namespace ovd {

namespace {

// In the order of TAbrinDBState.
const std::array<const char*, 7> kDBStateNames = {
    "dbsLock",
    "dbsUnlock",
    "dbsUpdate",
    "dbsCalCorrupt",
    "dbsConfigCorrupt",
    "dbsConfigInvalid",
    "dbsConfigIncorrect",
};

}  // namespace

QString AbrinDBStateName(int state)
{
    // Checked before at(), which would throw for a value such as 7; that one comes back as "7".
    if (state >= 0 && state < static_cast<int>(kDBStateNames.size()))
        return QString::fromLatin1(kDBStateNames.at(static_cast<size_t>(state)));
    return QString::number(state);
}

TAbrinTransaction::TAbrinTransaction(TProtocol& appLayer, TConnection& connection)
    : TAbrinTransaction(appLayer, connection, GetMibSpecCatalogue())
{
}

TAbrinTransaction::TAbrinTransaction(TProtocol& appLayer, TConnection& connection, TMibSpecCatalogue& catalogue)
    : TStateTransaction(appLayer, connection), FDatabaseState(catalogue.CreateDatabaseStateObject())
{
    // The first state is set once FDatabaseState exists, since the states reach it through the
    // transaction.
    ChangeTo<TAbrinTxUnlocked>(*this);
}

TAbrinTransaction::~TAbrinTransaction() = default;

bool TAbrinTransaction::CanGet() const
{
    return State().CanGet();
}

bool TAbrinTransaction::CanSet() const
{
    return State().CanSet();
}

void TAbrinTransaction::GetStateText(QString& s) const
{
    if (const std::optional<int> state = ReportedState())
        s = TranslateText(AbrinDBStateName(*state));
    else
        TTransaction::GetStateText(s);
}

void TAbrinTransaction::Begin(const QString& address)
{
    Start(address, false);
}

void TAbrinTransaction::BeginOverOwnLock(const QString& address)
{
    Start(address, true);
}

// Each session says afresh whether a lock found is its own.
void TAbrinTransaction::Start(const QString& address, bool overOwnLock)
{
    // Flag and address are set before the state sees Begin: it leads to TAbrinTxCheckB4Lock, which
    // consults the flag when the first read is answered.
    FOverOwnLock = overOwnLock;
    KeepAddress(address);
    Run([](TAbrinTxState& s) { s.Begin(); });
}

void TAbrinTransaction::EndWithUpdate()
{
    Run([](TAbrinTxState& s) { s.EndWithUpdate(); });
}

void TAbrinTransaction::End()
{
    Run([](TAbrinTxState& s) { s.End(); });
}

void TAbrinTransaction::Abort()
{
    Run([](TAbrinTxState& s) { s.Abort(); });
}

void TAbrinTransaction::AskFor(TAbrinDBState state)
{
    // The wanted value goes into the object first, because Write is given the object and not the
    // value.
    FDatabaseState->SetIntegerValue(state);
    Write(*FDatabaseState);
}

void TAbrinTransaction::ReadState()
{
    Read(*FDatabaseState);
}

}  // namespace ovd
