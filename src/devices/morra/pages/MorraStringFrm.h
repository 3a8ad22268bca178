#pragma once
// The page of one battery string of a Morra: the string's values, a chart of its bloc voltages, a
// row of bloc buttons coloured by their alarms, a table of the blocs, the string's active alarms
// and the dates its capacities and health were last measured.

#include "app/pages/UnknownValueTexts.h"
#include "devices/morra/pages/MorraFrm.h"
#include "devices/morra/pages/MorraPageParts.h"
#include "devices/morra/pages/MorraTabFormState.h"

#include <array>
#include <cstdint>

class QBarSeries;
class QBarSet;
class QChart;
class QChartView;
class QTabWidget;
class QTableWidget;

namespace ovd {

class TMorraString;

class TMorraStringFormState : public TMorraTabFormState<TMorraStringFormState> {
public:
    static inline const QString kClassName = QStringLiteral("TMorraStringFormState");
    using TMorraTabFormState::TMorraTabFormState;
};

class TMorraStringForm : public TMorraForm {
    Q_OBJECT
public:
    static constexpr int kBlocs = 25;
    static constexpr int kVisibleTableRows = 14;
    static constexpr int kScrollHelp = 9100;
    static constexpr int kButtonHelp = 9110;
    static constexpr int kChartHelp = 9120;
    static constexpr int kTableHelp = 9130;
    static constexpr int kPageControlHelp = 9140;
    static constexpr int kLifetimeHelp = 9150;

    // stringIndex is 0-based.
    TMorraStringForm(QWidget* owner, TNode& node, QWidget* parentControl, int stringIndex);

    std::unique_ptr<TRpsFormState> CreateFormState() const override;
    void ApplyFormState(const TRpsFormState& state) override;
    void FixDegreeSigns() override;
    // The string while the device has it.
    TMorraString* String() const;
    // The chart's bar n (0-based) was clicked.
    void BarClicked(int index);

    const int StringIndex;
    std::array<std::uint8_t, 104> AlarmStates{};
    QWidget* ContentPanel = nullptr;
    QLabel* ReserveTimeValue = nullptr;
    QLabel* ReserveChargeValue = nullptr;
    QLabel* PreciseCapacityValue = nullptr;
    QLabel* EstimatedCapacityValue = nullptr;
    QLabel* StateOfHealthValue = nullptr;
    QLabel* CurrentValue = nullptr;
    QLabel* TemperatureValue = nullptr;
    QLabel* RatedCapacityValue = nullptr;
    QWidget* ButtonPanel = nullptr;
    std::array<TBlocInfo, kBlocs> BlocInfos{};
    QTabWidget* PageControl = nullptr;
    QChartView* ChartView = nullptr;
    QChart* Chart = nullptr;
    QBarSeries* Series = nullptr;
    QBarSet* Voltages = nullptr;
    QTableWidget* BlocTable = nullptr;
    QTableWidget* AlarmGrid = nullptr;
    QTableWidget* LifetimeGrid = nullptr;

protected:
    void SetHelpContexts() override;
    void SetScrollPanel() override;
    void UpdateDisplay() override;

private:
    void UpdateChart(const TMorraString& string);
    void UpdateTable(const TMorraString& string);
    void UpdateBlocButtons(const TMorraString& string);
    void GoToBloc(int bloc);

    TUnknownValueTexts FValues;
    std::vector<QLabel*> FTemperatureUnits;
};

}  // namespace ovd
