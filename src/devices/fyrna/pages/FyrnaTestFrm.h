#pragma once
// The common shape of the Fyrna battery-test and discharge-test pages: status, elapsed time,
// lock-out and the Start and Stop commands above three tabs (the test's configuration, its live
// chart, and a page of its own), the chosen tab kept in the page's form state.

#include "app/pages/RpsFormState.h"
#include "devices/fyrna/pages/FyrnaProcessFrm.h"

class QTabWidget;

namespace ovd {

class TFyrnaBatteryTest;
class TFyrnaTestGraph;

// The chosen tab: 0 configuration, 1 graph, 2 the page's own.
class TFyrnaTestFormState : public TRpsFormState {
public:
    int ActiveTab = 0;

protected:
    void WriteFields(TWriter& writer) const override;
};

template <class TDerived>
class TFyrnaTestFormStateOf : public TFyrnaTestFormState {
public:
    explicit TFyrnaTestFormStateOf(int tab = 0) { ActiveTab = tab; }
    std::unique_ptr<TRpsFormState> Clone() const override
    {
        return std::make_unique<TDerived>(static_cast<const TDerived&>(*this));
    }
    QString ClassName() const override { return TDerived::kClassName; }
    static std::unique_ptr<TRpsFormState> CreateFromStream(TReader& reader);
};

class TFyrnaBatteryTestFormState final : public TFyrnaTestFormStateOf<TFyrnaBatteryTestFormState> {
public:
    using TFyrnaTestFormStateOf::TFyrnaTestFormStateOf;
    static inline const QString kClassName = QStringLiteral("TFyrnaBatteryTestFormState");
};

class TFyrnaDischargeTestFormState final : public TFyrnaTestFormStateOf<TFyrnaDischargeTestFormState> {
public:
    using TFyrnaTestFormStateOf::TFyrnaTestFormStateOf;
    static inline const QString kClassName = QStringLiteral("TFyrnaDischargeTestFormState");
};

class TFyrnaTestForm : public TFyrnaProcessForm {
    Q_OBJECT
public:
    // nextStart: the page shows the next scheduled start.
    TFyrnaTestForm(QWidget* owner, TNode& node, QWidget* parentControl, const char* panelName, bool nextStart);

    void FixDegreeSigns() override;
    void RpsMessage(TMessage& message) override;

    QLabel* ElapsedtimeStaticText;
    QLabel* NextScheduledStartStaticText = nullptr;
    QLabel* LockoutRemainingStaticText;
    QPushButton* StartButton;
    QPushButton* StopButton;
    QTabWidget* PageControl1;
    QWidget* ConfigurationSheet;
    QWidget* ActiveTestSheet;
    TFyrnaTestGraph* Graph;

protected:
    // Null while the device has no such test.
    virtual TFyrnaBatteryTest* Test() const = 0;
    // The test duration in days; 0 while unknown.
    virtual double DurationDays() const = 0;
    virtual unsigned SampleMessage() const = 0;
    virtual void StartButtonClick() = 0;
    virtual void StopButtonClick() = 0;

    void Initialise() override;
    // Rows go into the configuration tab until EndGroup.
    void BeginConfiguration();
    // A tab with a layout of its own.
    QWidget* AddSheet(const char* caption, const char* name);
    // The chart while the test runs or has results, the elapsed time, the value texts.
    void ShowTest(bool active);
    void SelectTab(int tab);
    int ActiveTab() const;

private:
    QGridLayout* FConfigurationGrid;
};

}  // namespace ovd
