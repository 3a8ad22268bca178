#pragma once
// The Fyrna release classes: releases 2, 3 and 4 of the controller. Each adds its system element
// to the base release's elements; their rectifiers, rack layouts and own elements come with them.

#include "devices/fyrna/FyrnaRps.h"

namespace ovd {

// Release 2 (configuration interface 60): its system element first, then the base list.
class TFyrnar2 : public TFyrna {
public:
    void CreateElements() override;
};

// Release 3 (configuration interfaces 89 to 182): its own system element first.
class TFyrnar3 : public TFyrna {
public:
    void CreateElements() override;
};

// Release 4 (configuration interfaces 183 and above).
class TFyrnar4 : public TFyrna {
public:
    void CreateElements() override;
};

}  // namespace ovd
