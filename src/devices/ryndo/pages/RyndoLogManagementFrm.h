#pragma once
// The "Log Management" pages of the Gelvo, Hesta, Kemba and Jarol: an authorised user switches the
// local data log and the upload of the device's own logs on and off, and sees how many device
// records still wait for the upload. The switches belong to the device's log elements and are
// saved with the RPS list. The Hesta and the Kemba also upload their data log.

#include "devices/ryndo/pages/RyndoFrm.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;

namespace ovd {

class TRyndoLogElement;
class TRyndoLogUpload;

// A device's logs as its page sees them.
struct TRyndoLogSwitches {
    // The data log, whose local flag the page switches.
    TRyndoLogElement* Local = nullptr;
    // Null for the models that do not upload their data log.
    TRyndoLogUpload* RemoteData = nullptr;
    TRyndoLogUpload* RemoteEvent = nullptr;
    // The interface has the logs the page uploads.
    bool Supported = false;
};

template <class TBase>
class TRyndoLogManagementFormOf : public TBase {
public:
    // withRemoteData: the page has the remote data log's switch and count.
    TRyndoLogManagementFormOf(QWidget* owner, TNode& node, QWidget* parentControl, bool withRemoteData);

    void RpsMessage(TMessage& message) override;
    bool Updating() const { return FUpdating > 0; }

    QWidget* LMPanel;
    QCheckBox* LocalDataLogCb;
    QCheckBox* RemoteEventLogCb;
    QGroupBox* GroupBox2;
    QLabel* EventRecordsLeftLabel;
    QLabel* EventRecordsLeftStatic;
    // Null without the remote data log.
    QCheckBox* RemoteDataLogCb = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QLabel* DataRecordsLeftLabel = nullptr;
    QLabel* DataRecordsLeftStatic = nullptr;
    QPushButton* GoToSystemSummary;

protected:
    void SetScrollPanel() override;
    void UpdateDisplay() override;

private:
    TRyndoLogSwitches Switches() const;
    void LocalDataLogCbClick();
    void RemoteLogCbClick(QCheckBox* box, TRyndoLogUpload* log);
    // The RPS list file is written, except while the page fills itself, in map editing and at
    // shutdown.
    void SaveRpsList();

    // Above 0 while the page sets its own controls: the check boxes' handlers do nothing.
    int FUpdating = 0;
};

class TGelvoLogManagementForm : public TRyndoLogManagementFormOf<TGelvoForm> {
    Q_OBJECT
public:
    TGelvoLogManagementForm(QWidget* owner, TNode& node, QWidget* parentControl)
        : TRyndoLogManagementFormOf(owner, node, parentControl, false)
    {
    }
};

class THestaLogManagementForm : public TRyndoLogManagementFormOf<THestaForm> {
    Q_OBJECT
public:
    THestaLogManagementForm(QWidget* owner, TNode& node, QWidget* parentControl)
        : TRyndoLogManagementFormOf(owner, node, parentControl, true)
    {
    }
};

class TKembaLogManagementForm : public TRyndoLogManagementFormOf<TKembaForm> {
    Q_OBJECT
public:
    TKembaLogManagementForm(QWidget* owner, TNode& node, QWidget* parentControl)
        : TRyndoLogManagementFormOf(owner, node, parentControl, true)
    {
    }
};

class TJarolLogManagementForm : public TRyndoLogManagementFormOf<TJarolForm> {
    Q_OBJECT
public:
    TJarolLogManagementForm(QWidget* owner, TNode& node, QWidget* parentControl)
        : TRyndoLogManagementFormOf(owner, node, parentControl, false)
    {
    }
};

}  // namespace ovd
