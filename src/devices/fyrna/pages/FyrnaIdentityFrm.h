#pragma once
// The "System Identification" page of a Fyrna device: the identity and site texts the controller
// reports, its CPU serial number, when it was last reset, its software and the versions of its two
// interfaces.

#include "app/pages/IdentityForm.h"
#include "devices/fyrna/pages/FyrnaFrm.h"

class QLabel;
class QPushButton;

namespace ovd {

class TFyrnaIdentityForm : public TIdentityFormOf<TFyrnaForm> {
    Q_OBJECT
public:
    TFyrnaIdentityForm(QWidget* owner, TNode& node, QWidget* parentControl);

    QWidget* FyrnaIdPanel;
    QLabel* SystemType;
    QLabel* SystemLocation;
    QLabel* SystemSerialNumber;
    QLabel* SiteName;
    QLabel* SiteAddress;
    QLabel* ConfigurationName;
    QLabel* FyrnaSerialNumber;
    QLabel* CpuSerialNumber;
    QLabel* LastResetOn;
    QLabel* CpuSoftwareVersion;
    QLabel* ConfigInterface;
    QLabel* RealtimeInterface;
    QPushButton* GoToSystemSchematic;

protected:
    bool ValuesKnown() const override;
};

}  // namespace ovd
