#pragma once
// The "System Identification" page of a Fyrna device: the identity and site texts the controller
// reports, its CPU serial number, when it was last reset, its software and the versions of its two
// interfaces.

#include "app/pages/CaptionedRows.h"
#include "app/pages/UnknownValueTexts.h"
#include "devices/fyrna/pages/FyrnaFrm.h"

#include <memory>

class QLabel;
class QPushButton;

namespace ovd {


class TFyrnaIdentityForm : public TFyrnaForm {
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
    void SetHelpContexts() override;
    void SetScrollPanel() override;
    void UpdateDisplay() override;

private:
    QLabel* AddValue(const char* caption, const char* name);

    std::unique_ptr<TCaptionedRows> FRows;
    // The value texts in the order of the page.
    TUnknownValueTexts FValues;
};

}  // namespace ovd
