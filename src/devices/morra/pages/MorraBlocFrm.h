#pragma once
// The page of one bloc of a Morra's string: the bloc's values, the way to its string and to the
// blocs beside it, its active alarms and the dates its string was last measured.

#include "app/pages/UnknownValueTexts.h"
#include "devices/morra/pages/MorraFrm.h"
#include "devices/morra/pages/MorraTabFormState.h"

#include <vector>

class QPushButton;
class QTabWidget;
class QTableWidget;

namespace ovd {

class TMorraBloc;
class TMorraString;

class TMorraBlocFormState : public TMorraTabFormState<TMorraBlocFormState> {
public:
    static inline const QString kClassName = QStringLiteral("TMorraBlocFormState");
    using TMorraTabFormState::TMorraTabFormState;
};

class TMorraBlocForm : public TMorraForm {
    Q_OBJECT
public:
    static constexpr int kScrollHelp = 9200;
    static constexpr int kAlarmsHelp = 9240;
    static constexpr int kLifetimeHelp = 9250;

    // Indexes are 0-based.
    TMorraBlocForm(QWidget* owner, TNode& node, QWidget* parentControl, int stringIndex, int blocIndex);

    std::unique_ptr<TRpsFormState> CreateFormState() const override;
    void ApplyFormState(const TRpsFormState& state) override;
    // The string and the bloc while the device has them.
    TMorraString* String() const;
    TMorraBloc* Bloc() const;

    const int StringIndex;
    const int BlocIndex;
    QWidget* ContentPanel = nullptr;
    QLabel* VoltageValue = nullptr;
    QLabel* EstimatedCapacityValue = nullptr;
    QLabel* PreciseCapacityValue = nullptr;
    QLabel* StateOfHealthValue = nullptr;
    QLabel* RatedCapacityValue = nullptr;
    QPushButton* PreviousButton = nullptr;
    QPushButton* StringButton = nullptr;
    QPushButton* NextButton = nullptr;
    QTabWidget* PageControl = nullptr;
    QTableWidget* AlarmGrid = nullptr;
    QTableWidget* LifetimeGrid = nullptr;

protected:
    void SetHelpContexts() override;
    void SetScrollPanel() override;
    void UpdateDisplay() override;

private:
    void UpdateNavigation();
    void GoToSibling(int blocIndex);

    TUnknownValueTexts FValues;
    std::vector<QLabel*> FTemperatureUnits;
};

}  // namespace ovd
