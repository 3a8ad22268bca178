#pragma once
// The rack-layout elements of the Gelvo, Hesta and Kemba exist only to read past the layout record
// that RPS list files before version 32 kept after each such device.

#include "devices/mini/MiniElement.h"

namespace ovd {

class TReader;

class TGelvoRackLayout : public TMiniElement {
public:
    using TMiniElement::TMiniElement;
    // The old record (its identifier already read) consumed and dropped; nothing from version 32.
    void SkipObsoleteLayout(TReader& reader, int fileVersion);
};

class THestaRackLayout : public TGelvoRackLayout {
public:
    using TGelvoRackLayout::TGelvoRackLayout;
};

class TKembaRackLayout : public TGelvoRackLayout {
public:
    using TGelvoRackLayout::TGelvoRackLayout;
};

}  // namespace ovd
