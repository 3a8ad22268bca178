#pragma once
// The "Log Management" page of a Fyrna device: switches the automatic upload of the device's data
// log and event log into the database, and the local data log, on and off; skips the outstanding
// records; and runs manual uploads of a range of record indexes with their progress. Without a
// ready database the page says only that logging is unavailable, and why.

#include "app/pages/RpsFormState.h"
#include "devices/fyrna/pages/FyrnaFrm.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace ovd {

class TFyrnaLogElement;

// The active sheet (0 automatic, 1 manual data, 3 manual event) and the four range values.
class TFyrnaLogFormState : public TRpsFormStateOf<TFyrnaLogFormState> {
public:
    static inline const QString kClassName = QStringLiteral("TFyrnaLogFormState");
    static std::unique_ptr<TRpsFormState> CreateFromStream(TReader& reader);
    QString ClassName() const override { return kClassName; }

    int ActiveSheet = 0;
    int DataFrom = 0;
    int DataTo = 0;
    int EventFrom = 0;
    int EventTo = 0;

protected:
    void WriteFields(TWriter& writer) const override;
};

class TFyrnaLogForm : public TFyrnaForm {
    Q_OBJECT
public:
    // The sheet codes of the view state.
    static constexpr int kAutomaticSheet = 0;
    static constexpr int kManualDataSheet = 1;
    static constexpr int kManualEventSheet = 3;

    TFyrnaLogForm(QWidget* owner, TNode& node, QWidget* parentControl);

    std::unique_ptr<TRpsFormState> CreateFormState() const override;
    void ApplyFormState(const TRpsFormState& state) override;
    void RpsMessage(TMessage& message) override;

    QLabel* NoDatabaseLable;
    QLabel* ReasonLabel;
    QWidget* LMPanel;
    QTabWidget* PageControl;
    QWidget* AutomaticLogSheet;
    QCheckBox* LocalDataLogCb;
    QCheckBox* RemoteDataLogCb;
    QLabel* DataRecordsLeftLabel;
    QLabel* DataRecordsLeftStatic;
    QPushButton* DataLogSkipButton;
    QCheckBox* RemoteEventLogCb;
    QLabel* EventRecordsLeftLabel;
    QLabel* EventRecordsLeftStatic;
    QPushButton* EventLogSkipButton;
    QWidget* ManualDataLogSheet;
    QSpinBox* DataFromIndexEdit;
    QSpinBox* DataToIndexEdit;
    QPushButton* DataManualStartButton;
    QPushButton* DataManualCancelButton;
    QLabel* DataLatestFyrnaIndexStatic;
    QLabel* DataEarliestFyrnaIndexStatic;
    QProgressBar* ManualDataProgressBar;
    QWidget* ManualEventLogSheet;
    QSpinBox* MEFromIndexEdit;
    QSpinBox* METoIndexEdit;
    QPushButton* EventManualStartButton;
    QPushButton* EventManualCancelButton;
    QLabel* EventLatestFyrnaIndexStatic;
    QLabel* EventEarliestFyrnaIndexStatic;
    QProgressBar* ManualEventProgressBar;

protected:
    void SetHelpContexts() override;
    void SetScrollPanel() override;
    void UpdateDisplay() override;
    void showEvent(QShowEvent* e) override;

private:
    // One manual sheet's controls.
    struct TManualSheet {
        QSpinBox* From;
        QSpinBox* To;
        QPushButton* Start;
        QPushButton* Cancel;
        QLabel* Latest;
        QLabel* Earliest;
        QProgressBar* Progress;
    };

    QWidget* MakeManualSheet(const char* name, TManualSheet& sheet, const char* fromCaption, const char* groupCaption,
                             const char* from, const char* to, const char* start, const char* cancel,
                             const char* latest, const char* earliest, const char* progress);
    void UpdateAutomaticSheet();
    void UpdateManualDataSheet();
    void UpdateManualEventSheet();
    void UpdateManualSheet(const TManualSheet& sheet, TFyrnaLogElement* log, bool available);
    void ShowUnavailable();
    void SaveRpsListIfIdle();
    void RemoteLogCbClick(QCheckBox* box, TFyrnaLogElement* log);
    void LocalDataLogCbClick();
    // The three switches as the logs are set.
    void ShowSwitches();
    // False, with the page shown again, for a user who lost the right since it was last shown.
    bool HoldsLogManagementRightNow();
    void SkipClick(TFyrnaLogElement* log, const char* action);
    void ManualStartClick(const TManualSheet& sheet, TFyrnaLogElement* log, const char* action);
    void ManualCancelClick(TFyrnaLogElement* log, const char* action);
    // The real-time interface has the remote data log.
    bool HasRemoteDataLog() const;
    TFyrnaLogElement* DataLog() const;
    TFyrnaLogElement* EventLog() const;

    TManualSheet FDataSheet{};
    TManualSheet FEventSheet{};
    // Above 0 while the page sets its own controls: the check boxes' handlers do nothing.
    int FUpdating = 0;
};

}  // namespace ovd
