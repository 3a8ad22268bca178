#pragma once
// The Fyrna release classes: releases 2, 3 and 4 of the controller. Each chooses its own system,
// rectifier and rack-layout classes and stores its rack layout after the device's fields.

#include "devices/fyrna/FyrnaRps.h"

namespace ovd {

// Release 2 (configuration interface 60): 48 fixed rectifier positions and a layout kept only by
// this program.
class TFyrnar2 : public TFyrna {
public:
    ~TFyrnar2() override;
    void ReadFromStream(TReader& reader, int listVersion) override;
    void WriteToStream(TWriter& writer) const override;
    // Its system element, the base list, its rack layout (unless read) and its rectifiers.
    void CreateElements() override;
};

// Release 3 (configuration interfaces 89 to 182): rectifiers sized from the configuration and a
// layout the controller may keep.
class TFyrnar3 : public TFyrna {
public:
    ~TFyrnar3() override;
    void ReadFromStream(TReader& reader, int listVersion) override;
    void WriteToStream(TWriter& writer) const override;
    // Its rack layout (unless read), system and rectifiers, then the base list.
    void CreateElements() override;
};

// Release 4 (configuration interfaces 183 and above): release 3's rectifiers and layout, with a
// list of elements of its own.
class TFyrnar4 : public TFyrna {
public:
    ~TFyrnar4() override;
    void ReadFromStream(TReader& reader, int listVersion) override;
    void WriteToStream(TWriter& writer) const override;
    void CreateElements() override;
};

}  // namespace ovd
