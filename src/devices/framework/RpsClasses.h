#pragma once
// The table of device classes by model, which the model libraries fill when the program starts.
// A Fyrna device's class also depends on its release: that entry holds one class per variant.

#include "core/MonitorType.h"

#include <functional>
#include <memory>

namespace ovd {

class TRps;
class TRpsIdentity;

// Constructs the bare object (base constructor only; nothing read or initialised).
using TRpsClass = std::function<std::unique_ptr<TRps>()>;

// Registering a model (or a Fyrna variant 0 to 3) again replaces the earlier class.
void RegisterRpsClass(TMonitorType monitorType, TRpsClass create);
void RegisterFyrnaRelease(int variant, TRpsClass create);
// Empties the table (tests).
void ResetRpsClasses();

// Null for a model (or Fyrna variant) without a registered class.
std::unique_ptr<TRps> CreateRpsForIdentity(const TRpsIdentity& identity);

}  // namespace ovd
