/*
 * Binds the load current and has it read with real-time group 2.
 */
#include "devices/fyrna/FyrnaLoad.h"

namespace ovd {

void TFyrnaLoad::MibSpecAvailable()
{
    LoadCurrent = CreateRealTimeObject(QStringLiteral("rana-Load-Current"));
    RegisterRealTime2(LoadCurrent);
}

}  // namespace ovd
