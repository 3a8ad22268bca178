#include "db/DatabaseWarmup.h"

#include "db/IBDatabase.h"

namespace ovd {

TDatabaseWarmup::TDatabaseWarmup(QString databaseName, QStringList params, std::function<void()> first)
    : FDatabase(std::make_unique<TIBDatabase>())
{
    FDatabase->DatabaseName = std::move(databaseName);
    FDatabase->LoginPrompt = false;
    FDatabase->Params = std::move(params);
    FThread = std::thread([this, first = std::move(first)] {
        if (first)
            first();
        try {
            FDatabase->Open();
            FAttached = true;
        } catch (...) {
            // The executors' own open meets the same fault and reports it.
        }
    });
}

TDatabaseWarmup::~TDatabaseWarmup()
{
    Wait();
    try {
        FDatabase->Close();
    } catch (...) {
        // A lost attachment is gone anyway.
    }
}

void TDatabaseWarmup::Wait()
{
    if (FThread.joinable())
        FThread.join();
}

}  // namespace ovd
