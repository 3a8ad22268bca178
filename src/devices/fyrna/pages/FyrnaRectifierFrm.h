#pragma once
// The window of one rectifier of a Fyrna system, opened modally from the schematic's rack drawing:
// the rectifier's live values, its state in the caption, its shutdown and restart, and the list of
// its alarms with acknowledgement and alarm notes. While it is open it observes the device and is
// the global alarm list's rectifier window, which keeps its list in step.
//
// The rectifier is held by its number and looked up in the device each time: the rectifiers
// element frees its rectifiers when the controller reports another arrangement. Alarms are held by
// their never-reused handles, never by address.

#include "alarms/AlarmList.h"
#include "devices/framework/Rps.h"
#include "forms/MultilingualFrm.h"

#include <QPixmap>
#include <cstdint>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace ovd {

class TAlarm;
class TFyrna;
class TFyrnaRectifier;

// The eight state images of the alarm list: 0 unacknowledged minor, 1 unacknowledged major,
// 2 acknowledged minor, 3 acknowledged major; 4 to 7 the same for an alarm no longer active.
QPixmap FyrnaAlarmStateImage(int index);
// The image of an alarm's state: -1 when the state has none (the item keeps the image it had).
int FyrnaAlarmImageIndex(const TAlarm& alarm);

class TFyrnaRectifierForm : public TMultilingualForm, public IRpsObserver, public IRectifierAlarmWindow {
    Q_OBJECT
public:
    // Observes the device and registers as the rectifier window at once.
    TFyrnaRectifierForm(QWidget* owner, TFyrnaRectifier& rectifier, TFyrna& fyrna);
    ~TFyrnaRectifierForm() override;

    // Null when the device no longer has the rectifier.
    TFyrnaRectifier* Rectifier() const;
    TFyrna* Fyrna() const { return FFyrna; }

    void UpdateValues();
    void LoadAlarms();
    bool BelongsToRectifier(const TAlarm& alarm) const;
    void FillAlarmItem(QTreeWidgetItem& item, const TAlarm& alarm) const;
    // The list item of that alarm; null when it is not listed.
    QTreeWidgetItem* FindAlarmItem(const TAlarm& alarm) const;

    // Menu and button handlers, also for the tests.
    void PopupMenu1Popup();
    void Acknowledge1Click();
    void AcknowledgeWithNoteMIClick();
    void EditNoteMIClick();
    void ShutdownBtnClick();
    void RestartBtnClick();

    // IRectifierAlarmWindow
    void AlarmAdded(TAlarm& alarm) override;
    void AlarmChanged(TAlarm& alarm) override;
    void AlarmRemoved(TAlarm& alarm) override;

    // IRpsObserver
    void RpsMessage(TMessage& message) override;

    QWidget* TopPanel = nullptr;
    QWidget* BotPanel = nullptr;
    QLabel* RectifierImage = nullptr;
    QLabel* HeatsinkLabel = nullptr;
    QLabel* ACIn = nullptr;
    QLabel* DCOut = nullptr;
    QLabel* RectCurrent = nullptr;
    QLabel* RectPower = nullptr;
    QLabel* RectHeatSinkTemp = nullptr;
    QLabel* RectSerialNumber = nullptr;
    QPushButton* ShutdownBtn = nullptr;
    QPushButton* RestartBtn = nullptr;
    QLabel* AlarmListLabel = nullptr;
    QTreeWidget* AlarmListView = nullptr;
    QPushButton* CloseBtn = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* Acknowledge1 = nullptr;
    QAction* AcknowledgeWithNoteMI = nullptr;
    QAction* EditNoteMI = nullptr;
    QAction* DeleteNoteMI = nullptr;

    // The handles of the alarms selected for the running action, in list order.
    const std::vector<std::uint64_t>& CollectedAlarms() const { return FAlarmRecs; }

    static constexpr int kWidth = 343;
    static constexpr int kHeight = 310;

protected:
    void SetHelpContexts() override;
    void showEvent(QShowEvent* e) override;
    void done(int result) override;

private:
    void CreateControls();
    void FitColumns();
    void ShowPicture();
    // Once per action: the selected alarms, in list order.
    void CollectSelectedAlarms();
    void AcknowledgeCollectedAlarms();
    bool EditCollectedNotes(bool apply);
    // The right, the question and the command; shutdown false restarts.
    void ShutdownOrRestart(bool shutdown);
    void FollowDevice(TRps* next);
    // Stops observing the device and leaves the alarm list; runs once.
    void Leave();

    TFyrna* FFyrna;
    int FRectifierNumber;
    std::vector<std::uint64_t> FAlarmRecs;
    bool FObserving = false;
    bool FPopupEnabled = false;
};

// Makes the window the one the schematic opens. The program calls it once at start-up.
void RegisterFyrnaRectifierWindow();

}  // namespace ovd
