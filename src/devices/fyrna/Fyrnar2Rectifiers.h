#pragma once
// The rectifiers of release 2: 48 fixed positions, three to a unit, in magazines whose fitted state
// the configuration tells. The cells of a rectifier are indexed by unit and position.

#include "devices/fyrna/FyrnaRectifiers.h"

#include <vector>

namespace ovd {

class TFyrnar2Rectifier : public TFyrnaRectifier {
public:
    TFyrnar2Rectifier(IFyrnaDevice& device, const TFyrnaRectifiers& rectifiers, int number);

    void MibSpecAvailable() override;
    // A rectifier of a fitted magazine has its registration status read with real-time group 1.
    void Config2Available() override;
    void DestroyMibObjects() override;

    // "crectm-Status" of the unit reads 20.
    bool IsMagazineFitted() const override;
    bool IsFitted() const override;
    // "crectm-Status" of the unit; null while unbound.
    TMibObject* MagazineStatus() const { return FMagazineStatus; }

protected:
    QList<int> Index() const override { return {Unit(), Position()}; }

private:
    TMibObject* FMagazineStatus = nullptr;
};

class TFyrnar2Rectifiers : public TFyrnaRectifiers {
public:
    static constexpr int kRectifierCount = 48;
    static constexpr int kPerUnit = 3;

    explicit TFyrnar2Rectifiers(IFyrnaDevice& device);
    ~TFyrnar2Rectifiers() override;

    void MibSpecAvailable() override;
    void DestroyMibObjects() override;
    void Config2Available() override;

    TFyrnaRectifier* GetRectifier(int number) const override;
    int GetRectifiersPerUnit() const override { return kPerUnit; }
    int GetMaxRectifiers() const override { return kRectifierCount; }
    void FreeRectifiers() override;

private:
    std::vector<std::unique_ptr<TFyrnar2Rectifier>> FRectifiers;
};

}  // namespace ovd
