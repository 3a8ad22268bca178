#pragma once

#include <functional>

namespace ovd {

class TFyrna;
class TFyrnaRectifier;

// The schematic opens a rectifier's window through this seam; the window registers itself.
using TFyrnaRectifierOpener = std::function<void(TFyrna& fyrna, TFyrnaRectifier& rectifier)>;

void SetFyrnaRectifierOpener(TFyrnaRectifierOpener opener);
// Does nothing while no window is registered.
void OpenFyrnaRectifier(TFyrna& fyrna, TFyrnaRectifier& rectifier);

} // namespace ovd
