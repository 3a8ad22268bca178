#pragma once
// The Belko's low-volts-disconnect pages: the master controller's LVD and LVD 2 below "Control
// Processes", and each slave controller's LVD below "Master LVD". One page design shows an LVD's
// settings, its state and the bus voltage it watches, with a chart of one disconnect cycle drawn
// from the configured voltages; the pages differ only in which controller and LVD they show.

#include "app/pages/MiniLvdForm.h"
#include "devices/belko/pages/BelkoProcessFrm.h"

#include <QList>
#include <QPointF>

class QValueAxis;

namespace ovd {

class TBelkoLowVoltsDisconnect;

// Which LVD a page shows: the controller (0 master, 1 to 3 slaves) and, on the master, which of its two.
struct TBelkoLvdSource {
    int Slave;
    bool Second;
};

class TBelkoLowVoltsDisconnectForm : public TMiniLvdFormOf<TBelkoProcessForm> {
    Q_OBJECT
public:
    TBelkoLowVoltsDisconnectForm(QWidget* owner, TNode& node, QWidget* parentControl, TBelkoLvdSource source);

    // "Control Functions": the control summary above the page.
    virtual void GoToControlSummaryClick();
    // Null while the device has no such LVD.
    virtual TBelkoLowVoltsDisconnect* GetLvdElement() const;
    virtual std::uint8_t GetLvdStatus() const;
    virtual TMibObject* GetBusVoltage() const;

protected:
    std::uint8_t State() const override { return GetLvdStatus(); }
    void ShowValues() override;
    void ShowUnknownExtras() override;
    void SetScrollPanel() override;

private:
    TMibObject* LvdMember(TMibObject* TBelkoLowVoltsDisconnect::*member) const;
    void DrawCycle();
    // The state text may be wider than the panel was made: the panel grows to keep it in view.
    void ShowLvdState(const QString& text);

    const TBelkoLvdSource FSource;
    int FCreationWidth = 0;
};

class TBelkoMasterLVDForm : public TBelkoLowVoltsDisconnectForm {
    Q_OBJECT
public:
    TBelkoMasterLVDForm(QWidget* owner, TNode& node, QWidget* parentControl)
        : TBelkoLowVoltsDisconnectForm(owner, node, parentControl, {0, false})
    {
    }
};

class TBelkoMasterLVD2Form : public TBelkoLowVoltsDisconnectForm {
    Q_OBJECT
public:
    TBelkoMasterLVD2Form(QWidget* owner, TNode& node, QWidget* parentControl)
        : TBelkoLowVoltsDisconnectForm(owner, node, parentControl, {0, true})
    {
    }
};

// A slave's page lies below "Master LVD": its way back skips that page.
class TBelkoSlaveLVDForm : public TBelkoLowVoltsDisconnectForm {
    Q_OBJECT
public:
    TBelkoSlaveLVDForm(QWidget* owner, TNode& node, QWidget* parentControl, int slave)
        : TBelkoLowVoltsDisconnectForm(owner, node, parentControl, {slave, false})
    {
    }
    void GoToControlSummaryClick() override;
};

class TBelkoSlave1LVDForm : public TBelkoSlaveLVDForm {
    Q_OBJECT
public:
    TBelkoSlave1LVDForm(QWidget* owner, TNode& node, QWidget* parentControl)
        : TBelkoSlaveLVDForm(owner, node, parentControl, 1)
    {
    }
};

class TBelkoSlave2LVDForm : public TBelkoSlaveLVDForm {
    Q_OBJECT
public:
    TBelkoSlave2LVDForm(QWidget* owner, TNode& node, QWidget* parentControl)
        : TBelkoSlaveLVDForm(owner, node, parentControl, 2)
    {
    }
};

class TBelkoSlave3LVDForm : public TBelkoSlaveLVDForm {
    Q_OBJECT
public:
    TBelkoSlave3LVDForm(QWidget* owner, TNode& node, QWidget* parentControl)
        : TBelkoSlaveLVDForm(owner, node, parentControl, 3)
    {
    }
};

// The LVD page of slave 1 to 3.
TPageFormClass BelkoSlaveLvdPageOf(int slave);

}  // namespace ovd
