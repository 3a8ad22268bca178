#pragma once
// The node tree's writes to the Rps table go to the database facade; the program registers this at
// start.

#include "app/model/RpsTableUpdates.h"

namespace ovd {

class TFacadeRpsTableUpdates : public IRpsTableUpdates {
public:
    void AddRps(int rpsId, const QString& name, const QString& location) override;
    void AddMorra(int rpsId, const QString& name, const QString& location) override;
    void SetRpsName(int rpsId, const QString& name) override;
    void SetRpsLocation(int rpsId, const QString& location) override;
};

// The program's one adapter.
TFacadeRpsTableUpdates& FacadeRpsTableUpdates();

}  // namespace ovd
