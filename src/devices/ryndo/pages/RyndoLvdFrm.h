#pragma once
// The "LVD1" and "LVD2" pages of the Gelvo, Hesta and Jarol: the settings and state of one
// low-voltage disconnect, and its disconnect cycle drawn from the device's voltages. The models
// differ in the rows of the extras panel (disconnect timer, delay, slave mode), when that panel
// shows, how the LVD state is padded, and their help context; the table below each class says so.

#include "app/pages/LvdCycle.h"
#include "devices/ryndo/pages/RyndoSettingsFrm.h"

class QGraphicsSimpleTextItem;
class QHBoxLayout;

namespace ovd {

class TRyndoLvd;

struct TRyndoLvdPageKind {
    int Number;
    int HelpContext;
    // The disconnect timer and delay rows, and the timer's caption.
    bool HasTimer;
    const char* TimerCaption;
    bool HasSlaveMode;
    // The extras panel shows only on the Gelvo's extended interfaces.
    bool ExtrasNeedExtendedSettings;
    // The Jarol pads the LVD state on both sides.
    bool PadStateBothSides;
};

template <class TBase>
class TRyndoLvdFormOf : public TRyndoProcessFormOf<TBase>, public TLvdControls {
public:
    // Where the common panel starts with the extras panel beside it, and without.
    static constexpr int kCommonLeftWithExtras = 192;
    static constexpr int kCommonLeftAlone = 136;

    TRyndoLvdFormOf(QWidget* owner, TNode& node, QWidget* parentControl, const TRyndoLvdPageKind& kind);

    TRyndoLvd* GetLvdElement() const;
    void DrawLvdChart();
    void ClearLvdChart();

    QWidget* ExtrasPanel;
    QWidget* CommonPanel;
    // Null where the page has no such row.
    QLabel* TimerEnabledValue = nullptr;
    QLineEdit* DisconnectDelayValue = nullptr;
    QLabel* SlaveModeValue = nullptr;

protected:
    void Initialise() override;
    void SetHelpContexts() override;
    void UpdateDisplay() override;

private:
    void ShowExtras(bool shown);
    void PlaceChartTexts();

    const TRyndoLvdPageKind FKind;
    QHBoxLayout* FPanelsRow;
    int FDesignWidth = 0;
    std::vector<QGraphicsSimpleTextItem*> FChartTexts;
};

class TGelvoLVD1Form : public TRyndoLvdFormOf<TGelvoForm> {
    Q_OBJECT
public:
    TGelvoLVD1Form(QWidget* owner, TNode& node, QWidget* parentControl)
        : TRyndoLvdFormOf(owner, node, parentControl, {1, 8080, true, "Disconnect Timer", false, true, false})
    {
    }
};

class TGelvoLVD2Form : public TRyndoLvdFormOf<TGelvoForm> {
    Q_OBJECT
public:
    TGelvoLVD2Form(QWidget* owner, TNode& node, QWidget* parentControl)
        : TRyndoLvdFormOf(owner, node, parentControl, {2, 8080, false, nullptr, true, true, false})
    {
    }
};

class THestaLVD1Form : public TRyndoLvdFormOf<THestaForm> {
    Q_OBJECT
public:
    THestaLVD1Form(QWidget* owner, TNode& node, QWidget* parentControl)
        : TRyndoLvdFormOf(owner, node, parentControl, {1, 10008080, true, "AC Disconnect Timer", false, false, false})
    {
    }
};

class THestaLVD2Form : public TRyndoLvdFormOf<THestaForm> {
    Q_OBJECT
public:
    THestaLVD2Form(QWidget* owner, TNode& node, QWidget* parentControl)
        : TRyndoLvdFormOf(owner, node, parentControl, {2, 10008080, true, "AC Disconnect Timer", true, false, false})
    {
    }
};

class TJarolLVD1Form : public TRyndoLvdFormOf<TJarolForm> {
    Q_OBJECT
public:
    TJarolLVD1Form(QWidget* owner, TNode& node, QWidget* parentControl)
        : TRyndoLvdFormOf(owner, node, parentControl, {1, 10008080, true, "AC Disconnect Timer", false, false, true})
    {
    }
};

class TJarolLVD2Form : public TRyndoLvdFormOf<TJarolForm> {
    Q_OBJECT
public:
    TJarolLVD2Form(QWidget* owner, TNode& node, QWidget* parentControl)
        : TRyndoLvdFormOf(owner, node, parentControl, {2, 10008080, true, "AC Disconnect Timer", true, false, true})
    {
    }
};

}  // namespace ovd
