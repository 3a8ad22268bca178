#pragma once
// The device-database transaction of the Lisko, whose device has no lockable database: every
// session opens and closes at once, without a word to the device.

#include "comms/base/Transaction.h"

namespace ovd {

class TLiskoTransaction : public TTransaction {
public:
    using TTransaction::TTransaction;

    bool CanGet() const override { return true; }
    bool CanSet() const override { return true; }
    void Begin(const QString& address) override;
    void EndWithUpdate() override { End(); }
    void End() override;
    void Abort() override { FOpen = false; }

    bool IsOpen() const { return FOpen; }

private:
    bool FOpen = false;
};

}  // namespace ovd
