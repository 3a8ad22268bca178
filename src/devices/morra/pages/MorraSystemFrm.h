#pragma once
// The page of a Morra's own node: the battery summary, a schematic of the strings with one button
// per bloc coloured by its alarm state and a marker under the bloc of lowest voltage, and a table
// of the strings' values.

#include "app/pages/SchematicForm.h"
#include "app/pages/UnknownValueTexts.h"
#include "devices/morra/pages/MorraFrm.h"
#include "devices/morra/pages/MorraPageParts.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class QLabel;
class QTabWidget;
class QTableWidget;
class QToolButton;

namespace ovd {

struct TMorraSystemChoice {
    // The schematic's tab is shown, not the table's.
    bool SchematicActive;
};

class TMorraSystemFormState
    : public TSchematicFormStateOf<TMorraSystemFormState, TMorraSystemChoice, &TMorraSystemChoice::SchematicActive> {
public:
    static inline const QString kClassName = QStringLiteral("TMorraSystemFormState");
    explicit TMorraSystemFormState(bool schematicActive = true) : TSchematicFormStateOf(schematicActive) {}
};

class TMorraSystemForm : public TSchematicFormOf<TMorraForm, TMorraSystemFormState> {
    Q_OBJECT
public:
    static constexpr int kStrings = 4;
    static constexpr int kBlocs = 25;
    static constexpr int kBlocSpacing = 16;
    static constexpr int kContentHelp = 9001;
    static constexpr int kPageControlHelp = 9002;
    static constexpr int kTableHelp = 9003;
    // Where each string's and bloc's worst alarm state stands in AlarmStates.
    static constexpr int BlocEntry(int string, int bloc) { return bloc * 4 + string; }
    static constexpr int StringEntry(int string) { return 100 + string; }

    TMorraSystemForm(QWidget* owner, TNode& node, QWidget* parentControl);

    void FixDegreeSigns() override;

    // The bloc of lowest voltage the marker stands under, as (string, bloc), 0-based; (-1, -1)
    // when it is hidden.
    std::pair<int, int> MarkedBloc() const { return FMarked; }

    QWidget* ContentPanel = nullptr;
    QLabel* ReserveTimeValue = nullptr;
    QLabel* ReserveChargeValue = nullptr;
    QLabel* PreciseCapacityValue = nullptr;
    QLabel* EstimatedCapacityValue = nullptr;
    QLabel* StateOfHealthValue = nullptr;
    QLabel* RatedCapacityValue = nullptr;
    QLabel* NumberOfStringsValue = nullptr;
    QLabel* BlocsPerStringValue = nullptr;
    QLabel* AmbientTemperatureValue = nullptr;
    QLabel* BlocTypeValue = nullptr;
    QLabel* AmbientTemperatureUnits = nullptr;
    QTabWidget* PageControl = nullptr;
    QWidget* SchematicTab = nullptr;
    QWidget* TableTab = nullptr;
    QTableWidget* StringTable = nullptr;
    QLabel* BatteryAlarmImage = nullptr;
    QLabel* LowestVoltageMarker = nullptr;
    QLabel* CurrentCaption = nullptr;
    std::array<QToolButton*, kStrings> StringButtons{};
    std::array<QLabel*, kStrings> StringAlarmImages{};
    std::array<QLabel*, kStrings> StringCurrentTexts{};
    std::array<std::array<TBlocInfo, kBlocs>, kStrings> BlocInfos{};
    std::array<std::uint8_t, 104> AlarmStates{};

protected:
    void FormCreate() override;
    bool SavedChoice() const override;
    void ApplyChoice(bool schematicActive) override;
    void AfterTranslate() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void SetHelpContexts() override;
    void SetScrollPanel() override;
    void UpdateDisplay() override;

private:
    void BuildSchematic();
    // Places the schematic's controls by the widths of their texts.
    void PlaceSchematic();
    void BuildTable();
    void ShowValues();
    void ShowUnknown();
    void UpdateBlocButtons();
    void UpdateStringButtons();
    void UpdateStringAlarms();
    void UpdateBatteryAlarm();
    void UpdateLowestVoltageMarker();
    void UpdateTable();
    void GoToString(int string);
    void GoToBloc(int string, int bloc);

    TUnknownValueTexts FValues;
    std::vector<QLabel*> FTemperatureUnits;
    std::pair<int, int> FMarked{-1, -1};
    int FBatteryImage = -1;
};

}  // namespace ovd
