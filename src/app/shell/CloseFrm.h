#pragma once
// The "Database busy" window of the shutdown: it tells the database threads to stop and shows how
// far the background writer has got, checking at a growing interval, until both threads are done;
// Skip drops the queued log uploads that the devices can give again.

#include "db/WindowTimer.h"
#include "forms/MultilingualFrm.h"

#include <memory>

class QLabel;
class QPushButton;

namespace ovd {


// What the window waits on.
class ICloseFormDatabase {
public:
    virtual ~ICloseFormDatabase() = default;
    virtual int QueueCount() const = 0;
    virtual void StopThreads() = 0;
    virtual bool ThreadsFinished() const = 0;
    virtual void DiscardPendingLogItems() = 0;
    virtual void WaitForPollingToStop() = 0;
};
// The database facade and the RPS list.
std::unique_ptr<ICloseFormDatabase> CreateCloseFormDatabase();

class TCloseForm : public TMultilingualForm {
    Q_OBJECT
public:
    TCloseForm(ICloseFormDatabase& database, std::unique_ptr<IWindowTimer> timer = nullptr, QWidget* parent = nullptr);
    ~TCloseForm() override;

    // The check timer's interval grows by this much up to the last step.
    static constexpr int kFirstInterval = 100;
    static constexpr int kIntervalStep = 300;
    static constexpr int kLastStepBelow = 1800;

    int InitialCount = 0;
    QLabel* Image1 = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* SkipButton = nullptr;
    IWindowTimer& ChkTimer() { return *FChkTimer; }

    void Tick();
    void Skip();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ShowProgress(int done);

    ICloseFormDatabase& FDatabase;
    std::unique_ptr<IWindowTimer> FChkTimer;
    bool FDone = false;
};

}  // namespace ovd
