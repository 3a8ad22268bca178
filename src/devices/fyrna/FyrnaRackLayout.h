#pragma once
// How the racks of a Fyrna system are built: the rectifier size, the number of racks, the width of
// a magazine, the magazines of each rack and the drawing direction. The schematic and the rack
// drawings use it; it is stored with the device in the RPS list file and edited on the rack-layout
// page of the properties dialog. The first release keeps it only here and does not let it be
// edited; release 2 checks it against its fixed rectifier set.

#include "devices/framework/RackLayoutDefs.h"
#include "devices/fyrna/FyrnaElement.h"

namespace ovd {

class TReader;
class TWriter;

class TFyrnaRackLayout : public TFyrnaElement {
public:
    TFyrnaRackLayout(IFyrnaDevice& device, QString className = QStringLiteral("TFyrnaRackLayout"));

    virtual bool CanEdit() const { return false; }
    // The layout, the device's name and the sizes the page offers.
    virtual TRackLayoutProperties GetProperties() const;
    // Shows the first rule the properties break; false then.
    virtual bool ValidateProperties(const TRackLayoutProperties& props);
    // Takes the layout over and saves the RPS list.
    virtual void SetProperties(const TRackLayoutProperties& props);

    // The fields that follow the device's in the list file, of that list version; raises
    // EReadError for a rectifier size out of range.
    void ReadFromStream(TReader& reader, int listVersion);
    void WriteToStream(TWriter& writer) const;

    // Magazines of rack 1..18; 0 for any other rack.
    int GetMagazineCount(int rack) const;
    // The largest magazine count over the racks in use; -1 when there is none.
    int GetMaxMagazinesPerRack() const;

    TRectifierSize RectifierSize = TRectifierSize::rsMedium;
    int RackCount = 1;
    int MagazineWidth = 3;
    TMagazinesPerRack MagazinesPerRack{6};
    bool RightToLeft = false;

protected:
    // Rack count 1..18, a width for the size, 6 magazines in an empty rack in use.
    void Normalise();
    // Unless the program is still loading its files.
    void SaveRpsList() const;
    // Shows the refusal as an information box.
    static bool Refuse(const QString& text);

private:
    QString FClassName;
};

// Release 2: 48 medium rectifiers in at most 3 racks and 16 magazines.
class TFyrnar2RackLayout : public TFyrnaRackLayout {
public:
    explicit TFyrnar2RackLayout(IFyrnaDevice& device);

    bool CanEdit() const override { return true; }
    bool ValidateProperties(const TRackLayoutProperties& props) override;
};

}  // namespace ovd
