#pragma once
// The "AC Metering" pages of the Gelvo, Hesta and Kemba: the mains measurements their controllers
// report, read-only. The Gelvo shows three phase voltages with the rectifier that measures each,
// the Hesta a per-phase power table with frequency and energy, the Kemba three phase voltages.

#include "devices/ryndo/pages/RyndoFrm.h"

#include <array>
#include <optional>
#include <vector>

class QGridLayout;
class QLabel;
class QPushButton;

namespace ovd {

// The panel, its grid of rows and the "System Schematic" button below them.
template <class TBase>
class TRyndoACMeteringFormOf : public TBase {
public:
    TRyndoACMeteringFormOf(QWidget* owner, TNode& node, QWidget* parentControl, int helpContext);

    QWidget* ACPanel;
    QPushButton* GoToSystemSummary;

protected:
    void SetScrollPanel() override;
    void SetHelpContexts() override;
    // A value text in the grid; its caption, when given, left of it.
    QLabel* AddValue(int row, int column, const char* name);
    QLabel* AddCaption(int row, int column, const char* caption, const char* name = nullptr);

    QGridLayout* FGrid;

private:
    const int FHelpContext;
};

class TGelvoACMeteringForm : public TRyndoACMeteringFormOf<TGelvoForm> {
    Q_OBJECT
public:
    TGelvoACMeteringForm(QWidget* owner, TNode& node, QWidget* parentControl);

    std::array<QLabel*, 3> PhaseLabels;
    std::array<QLabel*, 3> PhaseValues;

protected:
    void UpdateDisplay() override;

private:
    // The measuring rectifier of each phase when its hint was last built; none before the first,
    // so that a phase the device reports as -1 (disabled) gets its hint too.
    std::array<std::optional<int>, 3> FRectifiers;
};

class THestaACMeteringForm : public TRyndoACMeteringFormOf<THestaForm> {
    Q_OBJECT
public:
    THestaACMeteringForm(QWidget* owner, TNode& node, QWidget* parentControl);

    // Frequency, energy, then the table's cells row by row (quantity), phase by phase.
    std::vector<QLabel*> Values;

protected:
    void UpdateDisplay() override;
};

class TKembaACMeteringForm : public TRyndoACMeteringFormOf<TKembaForm> {
    Q_OBJECT
public:
    TKembaACMeteringForm(QWidget* owner, TNode& node, QWidget* parentControl);

    std::array<QLabel*, 3> VoltageValues;

protected:
    void UpdateDisplay() override;
};

}  // namespace ovd
