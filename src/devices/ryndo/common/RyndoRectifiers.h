#pragma once
// The rectifier collections of the four models: one rectifier per position the interface numbers,
// the detail values polled only for the rectifiers present, and the present ones in display order
// with their status texts. The Gelvo learns presence from bit fields (gelvo/), the others from a
// registration-state cell per position (here).

#include "devices/ryndo/common/RyndoElement.h"

#include <memory>
#include <vector>

namespace ovd {

class TRange;

// A rectifier's flag: the bit of its status word (-1: none) and the text shown when it is set.
struct TRectifierFlag {
    int Bit;
    const char* Text;
    // The device's own "<BitN>; " texts are shown as they stand.
    bool Translated = true;
};

// The texts of the set flags, each followed by "; "; "?" while the status was never read, "-" for
// none. The extra text is added last when extraSet (the AC fail the Gelvo and Hesta keep apart).
QString RectifierStatusText(const TMibObject* status, const std::vector<TRectifierFlag>& flags,
                            const char* extraText = nullptr, bool extraSet = false);

// "Registered", "Comms Lost" or "Not Detected", translated: a rectifier's state as the controller
// knows it.
QString RectifierStateText(bool registered, bool commsLost);

// The status flags the Gelvo and the Hesta share, in their display order (AC fail apart).
const std::vector<TRectifierFlag>& GelvoHestaRectifierFlags();
// The Kemba's and the Jarol's: the low twelve bits, bit 0 first; they differ in bits 9 and 11.
std::vector<TRectifierFlag> LowTwelveBitFlags(const char* bit9, const char* bit11);

class TRectifier : public TRyndoElement {
public:
    TRectifier(TMiniRps& rps, int number) : TRyndoElement(rps), Number(number) {}
    ~TRectifier() override { TRectifier::DestroyMibObjects(); }

    // Creates the detail objects once, then polls them in real-time group 2.
    void BindObjects();
    // The details leave the poll list and keep their last values.
    void UnbindObjects();
    // The objects go with the device's object list.
    void DestroyMibObjects() override;

    virtual bool IsPresent() const = 0;
    virtual QString GetStatusText() const = 0;

    const int Number;
    bool ObjectsCreated = false;
    bool ObjectsRegistered = false;

protected:
    // Creates the model's detail cells through DetailCell.
    virtual void CreateObjects() = 0;
    virtual void ObjectsUnregistered() {}
    TMibObject* DetailCell(TMibObject*& field, const QString& name);
    // Polled while present, besides the details: the serial number of the registration-state models.
    std::vector<TMibObject*> FPolled;
};

class TRectifierCollection : public TRyndoElement {
public:
    using TRyndoElement::TRyndoElement;
    ~TRectifierCollection() override { TRectifierCollection::DestroyMibObjects(); }

    void RealTime2Available() override { Invalidate(); }
    void RealTime2Changed() override { Invalidate(); }
    void DestroyMibObjects() override;

    // Counted again after each real-time group 2 read only.
    int GetPresentCount();
    // The rectifier at the 0-based index of the display order; the pages show the first
    // GetPresentCount ones.
    TRectifier* GetRectifier(int index);

    std::vector<std::unique_ptr<TRectifier>> Rectifiers;
    int PresentCount = -1;
    bool Sorted = false;

protected:
    // One rectifier per whole position of the range, each bound as it is made.
    void CreateRectifiers(const TRange& positions);
    virtual std::unique_ptr<TRectifier> CreateRectifier(int number) = 0;
    // A strict weak order of the display.
    virtual bool DisplayedBefore(const TRectifier& a, const TRectifier& b) const = 0;

private:
    void Invalidate();
};

// A Hesta, Kemba or Jarol rectifier's item names; an empty name binds nothing.
struct TRegisteredRectifierNames {
    QString RegistrationState;
    QString SerialNumber;
    QString Status;
    QString ACFail;
    QString ReportedACVoltage;
    QString ReportedVoltage;
    QString ReportedCurrent;
    QString OutputPower;
    QString Phase[3];
    QString MaxCurrentLimit;
    QString MaxPowerLimit;
    QString HeatsinkTemperature;
};

// A rectifier that the device reports in a registration-state cell of its own.
class TRegisteredRectifier : public TRectifier {
public:
    TRegisteredRectifier(TMiniRps& rps, int number, const TRegisteredRectifierNames& names,
                         const std::vector<TRectifierFlag>& flags);

    void MibSpecAvailable() override;
    // Presence from the registration state.
    void RealTime1Changed() override;
    bool IsPresent() const override;
    QString GetStatusText() const override;
    // The registration state's value name; an interface that gives it as a bare number (0 none,
    // 1 registered, 2 comms lost) reads by the same names.
    QString GetStateText() const;

    TMibObject* RegistrationState = nullptr;
    TMibObject* SerialNumber = nullptr;
    TMibObject* Status = nullptr;
    TMibObject* ACFail = nullptr;
    TMibObject* ReportedACVoltage = nullptr;
    TMibObject* ReportedVoltage = nullptr;
    TMibObject* ReportedCurrent = nullptr;
    TMibObject* OutputPower = nullptr;
    TMibObject* Phase[3] = {};
    TMibObject* MaxCurrentLimit = nullptr;
    TMibObject* MaxPowerLimit = nullptr;
    TMibObject* HeatsinkTemperature = nullptr;

protected:
    void CreateObjects() override;
    void ObjectsUnregistered() override;

    const TRegisteredRectifierNames& Names;
    const std::vector<TRectifierFlag>& Flags;
};

// The Hesta, Kemba and Jarol collection: positions from "cr-Rectifier-Values-Index", shown by
// ascending serial number, the rectifiers with none after the rest.
class TRegisteredRectifiers : public TRectifierCollection {
public:
    using TRectifierCollection::TRectifierCollection;

    void MibSpecAvailable() override;
    void RealTime1Available() override { UpdatePresence(); }
    void RealTime1Changed() override { UpdatePresence(); }

protected:
    // The collection's own objects, after the rectifiers.
    virtual void BindOwnObjects() {}
    // False when the interface cannot tell presence: no rectifier is then ever bound.
    virtual bool ReportsPresence() const { return true; }
    bool DisplayedBefore(const TRectifier& a, const TRectifier& b) const override;

private:
    void UpdatePresence();
};

}  // namespace ovd
