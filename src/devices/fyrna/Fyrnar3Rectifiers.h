#pragma once
// The rectifiers of releases 3 and 4: as many positions as the configured rectifiers per unit
// allow (at most 128), rebuilt whenever the configuration is read again. The cells of a rectifier
// are indexed by its number.

#include "devices/fyrna/FyrnaRectifiers.h"

#include <vector>

namespace ovd {

class TFyrnar3Rectifier : public TFyrnaRectifier {
public:
    TFyrnar3Rectifier(IFyrnaDevice& device, const TFyrnaRectifiers& rectifiers, int number);

    void MibSpecAvailable() override;
    // The registration status is read with real-time group 1.
    void Config2Available() override { RegisterStatus(); }

    bool IsMagazineFitted() const override { return true; }

    // Unit, position and name for that many rectifiers per unit.
    void Place(int perUnit);

protected:
    QList<int> Index() const override { return {Number()}; }
};

// "%.3d" of the number with one rectifier per unit, "%d:%.2d" of unit and position above nine,
// "%.2d:%d" otherwise.
QString FyrnaRectifierName(int number, int unit, int position, int perUnit);
// With P rectifiers per unit: P times the units a controller holds of that size (0 for P of 0 or
// less), never more than 128.
int FyrnaMaxRectifiers(int perUnit);

class TFyrnar3Rectifiers : public TFyrnaRectifiers {
public:
    static constexpr int kMostRectifiers = 128;

    using TFyrnaRectifiers::TFyrnaRectifiers;
    ~TFyrnar3Rectifiers() override;

    // Its own objects, then every existing rectifier's.
    void MibSpecAvailable() override;
    void Config2Available() override { Config2Changed(); }
    // Resizes to the maximum of the current per-unit value and renames every rectifier.
    void Config2Changed() override;
    void DestroyMibObjects() override;

    TFyrnaRectifier* GetRectifier(int number) const override;
    // "crecta-Rectifiers-Per-Unit" to the nearest integer; 0 while unread.
    int GetRectifiersPerUnit() const override;
    int GetMaxRectifiers() const override { return FyrnaMaxRectifiers(GetRectifiersPerUnit()); }
    void FreeRectifiers() override;

    TMibObject* PerUnitObject() const { return FPerUnit; }
    // "riv-Value" cell 10: the mean AC current of the rectifiers.
    TMibObject* InternalValue10Object() const { return FInternalValue10; }

private:
    std::vector<std::unique_ptr<TFyrnar3Rectifier>> FRectifiers;
    TMibObject* FPerUnit = nullptr;
    TMibObject* FInternalValue10 = nullptr;
    TMibObject* FMaxRectifiers = nullptr;
    TMibObject* FRegisteredRectifiers = nullptr;
};

}  // namespace ovd
