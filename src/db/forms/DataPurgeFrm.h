#pragma once
// The "Data Logging" dialog: the database's statistics, the manual and the automatic purge
// conditions with the schedule, and the buttons that start a purge. It follows the purge manager's
// state, and the end of a purge refreshes its figures.

#include "db/purge/PurgeManager.h"
#include "forms/MultilingualFrm.h"

#include <map>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTimeEdit;
class QTimer;

namespace ovd {

class TAutoPurger;
class TAutoPurgeCondition;
class TDataPurgeConditionsForm;
class TIntegerEditWatcher;
class TManualPurgeCondition;

class TDataPurgeForm : public TMultilingualForm, public IPurgeForm {
    Q_OBJECT
public:
    // The pages, in order.
    enum TPage { pgStatistics = 0, pgDischargeStatistics = 1, pgManualPurge = 2, pgAutomaticPurge = 3 };

    TDataPurgeForm(TPurgeManager& manager, TAutoPurger& purger, QWidget* parent = nullptr);
    ~TDataPurgeForm() override;

    // Saves the conditions and the schedule; False (after a warning, on the page of the bad value)
    // when a value is refused.
    bool Apply();
    void RefreshStatistics();
    // The two queue fields; the one-second timer calls it.
    void CheckQueue();
    void UpdatePurgeState() override;
    void done(int result) override;
    int OutstandingReads() const { return int(FReads.size()); }

    QTabWidget* PurgePC = nullptr;
    QLabel* EventlogCountST = nullptr;
    QLabel* EventlogEarliestST = nullptr;
    QLabel* DatalogCountST = nullptr;
    QLabel* DatalogEarliestST = nullptr;
    QLabel* FileSizeST = nullptr;
    QLabel* LastManPurgeST = nullptr;
    QLabel* LastManPDurationST = nullptr;
    QLabel* LastManPInitiatorST = nullptr;
    QLabel* LastAutoPurgeST = nullptr;
    QLabel* LastAutoPDurationST = nullptr;
    QLabel* BackgroundQSizeST = nullptr;
    QLabel* LastQEntryST = nullptr;
    QPushButton* RefreshBTN = nullptr;
    QLabel* FullDischargeLogsST = nullptr;
    QLabel* FullDischargeEntriesST = nullptr;
    QLabel* OldestFullDischargeST = nullptr;
    QLabel* PartialDischargeLogsST = nullptr;
    QLabel* PartialDischargeEntriesST = nullptr;
    QLabel* OldestPartialDischargeST = nullptr;
    QPushButton* DischargeRefreshBTN = nullptr;
    TDataPurgeConditionsForm* ManualForm = nullptr;
    QPushButton* PurgeNowBTN = nullptr;
    TDataPurgeConditionsForm* AutoForm = nullptr;
    QLineEdit* FrequencyE = nullptr;
    QTimeEdit* TimeDTP = nullptr;
    QLineEdit* SEDE = nullptr;
    QPushButton* RunNowBTN = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QPushButton* ApplyBtn = nullptr;
    QTimer* ChkQTimer = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void SetHelpContexts() override;

private:
    QWidget* BuildStatisticsPage();
    QWidget* BuildDischargePage();
    QWidget* BuildManualPage();
    QWidget* BuildAutomaticPage();
    void FillLastPurges();
    void FillSchedule();
    void Changed();
    void SetPurgeButtons();
    void StartRead(TPurgeStatistic which, QLabel* field);
    void ReadAnswered(int handle, QLabel* field, const QString& text);
    void SetRefreshEnabled(bool enabled);
    QString StatisticText(TPurgeStatistic which, double value) const;
    // Asks to apply pending changes first; False when the purge must not start.
    bool ReadyToPurge();
    void CancelOutstandingReads();
    void Unregister();

    TPurgeManager& FManager;
    TAutoPurger& FPurger;
    std::unique_ptr<TManualPurgeCondition> FManualCondition;
    std::unique_ptr<TAutoPurgeCondition> FAutoCondition;
    TIntegerEditWatcher* FWatcher = nullptr;
    // The outstanding reads by handle.
    std::map<int, QLabel*> FReads;
    bool FLoading = false;
    bool FShown = false;
    bool FLastIdle = true;
    int FLastQueueCount = 0;
    std::uint32_t FLastActiveHandle = 0;
};

}  // namespace ovd
