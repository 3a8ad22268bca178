/*
 * Shows and edits the polling rates of one device, next to a text that gives the application-wide
 * rates for comparison. LoadPage fills the controls, UpdateCommsControls decides which of them can
 * be edited, ValidatePage tries the interval texts, and StorePage parses them again into the
 * node's properties, so it must run only after ValidatePage has accepted them. The choice to
 * enable comms is not written here: the base class applies it in AfterStore.
 */
#include "app/properties/RPSPollingPropertiesFrm.h"

#include "app/model/RpsRootNode.h"
#include "core/AppConfig.h"
#include "core/Translations.h"
#include "core/UserMessages.h"
#include "db/forms/NamedControls.h"
#include "devices/framework/Rps.h"
#include "devices/framework/ValidationError.h"
#include "i18n/forms/HelpContext.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace ovd {

namespace {

constexpr int kPollingHelpContext = 9953;

}  // namespace

TRPSPollingPropertiesForm::TRPSPollingPropertiesForm(TRpsNode& node, QWidget* parent) : TRPSPropertiesForm(node, parent)
{
    setObjectName(QStringLiteral("RPSPollingPropertiesForm"));
    Label1 = NewLabel(this, QStringLiteral("Label1"), QString());
    Label1->setWordWrap(true);
    Body()->addWidget(Label1);
    UseGlobalSettingsCB = new QCheckBox(QStringLiteral("Use &Global Settings"), this);
    UseGlobalSettingsCB->setObjectName(QStringLiteral("UseGlobalSettingsCB"));
    Body()->addWidget(UseGlobalSettingsCB);

    NonDialUpGroupBox = new QGroupBox(QStringLiteral("Non Dial-up Connections"), this);
    NonDialUpGroupBox->setObjectName(QStringLiteral("NonDialUpGroupBox"));
    auto* alarmGrid = new QGridLayout(NonDialUpGroupBox);
    AlarmPollIntervalLabel = NewLabel(NonDialUpGroupBox, QStringLiteral("AlarmPollIntervalLabel"),
                                      QStringLiteral("&Alarm Poll Interval:"));
    AlarmPollIntervalEdit = new QLineEdit(NonDialUpGroupBox);
    AlarmPollIntervalEdit->setObjectName(QStringLiteral("AlarmPollIntervalEdit"));
    AlarmPollIntervalLabel->setBuddy(AlarmPollIntervalEdit);
    AlarmPollingUnitsLabel = NewLabel(NonDialUpGroupBox, QStringLiteral("AlarmPollingUnitsLabel"), QStringLiteral("(s)"));
    alarmGrid->addWidget(AlarmPollIntervalLabel, 0, 0);
    alarmGrid->addWidget(AlarmPollIntervalEdit, 0, 1);
    alarmGrid->addWidget(AlarmPollingUnitsLabel, 0, 2);
    alarmGrid->setColumnStretch(1, 1);
    Body()->addWidget(NonDialUpGroupBox);

    DataPollingGroupBox = new QGroupBox(QStringLiteral("Data Polling"), this);
    DataPollingGroupBox->setObjectName(QStringLiteral("DataPollingGroupBox"));
    auto* dataGrid = new QGridLayout(DataPollingGroupBox);
    DataPollCheckBox = new QCheckBox(QStringLiteral("Regular &Data Polling"), DataPollingGroupBox);
    DataPollCheckBox->setObjectName(QStringLiteral("DataPollCheckBox"));
    DataPollLabel = NewLabel(DataPollingGroupBox, QStringLiteral("DataPollLabel"), QStringLiteral("Data Poll &Interval:"));
    DataPollIntervalEdit = new QLineEdit(DataPollingGroupBox);
    DataPollIntervalEdit->setObjectName(QStringLiteral("DataPollIntervalEdit"));
    DataPollIntervalEdit->setToolTip(QStringLiteral("Can be entered as mins:secs"));
    DataPollLabel->setBuddy(DataPollIntervalEdit);
    DataPollUnitsLabel = NewLabel(DataPollingGroupBox, QStringLiteral("DataPollUnitsLabel"), QStringLiteral("(min)"));
    dataGrid->addWidget(DataPollCheckBox, 0, 0, 1, 3);
    dataGrid->addWidget(DataPollLabel, 1, 0);
    dataGrid->addWidget(DataPollIntervalEdit, 1, 1);
    dataGrid->addWidget(DataPollUnitsLabel, 1, 2);
    dataGrid->setColumnStretch(1, 1);
    Body()->addWidget(DataPollingGroupBox);
    Body()->addStretch(1);

    // Only the alarm interval is watched as an integer; the data interval may be typed as
    // mins:secs, such as 2:30, which is no plain integer.
    WatchIntegerEdit(AlarmPollIntervalEdit);
    for (QLineEdit* edit : {AlarmPollIntervalEdit, DataPollIntervalEdit})
        connect(edit, &QLineEdit::textChanged, this, &TPropertiesPageForm::ChangeMade);
    // clicked comes from the user only, not from setChecked, so filling the boxes in LoadPage does
    // not run CheckBoxClick. The textChanged signal above does fire for setText.
    for (QCheckBox* box : {UseGlobalSettingsCB, DataPollCheckBox})
        connect(box, &QCheckBox::clicked, this, &TRPSPollingPropertiesForm::CheckBoxClick);
}

void TRPSPollingPropertiesForm::SetHelpContexts()
{
    SetHelpContext(this, kPollingHelpContext);
}

QString TRPSPollingPropertiesForm::GetPageCaption() const
{
    return TranslateText(QStringLiteral("Polling"));
}

void TRPSPollingPropertiesForm::LoadPage()
{
    // Without a device object the page shows the default-constructed rates; CanChangeSettings is
    // false then, so they cannot be edited.
    TRpsPollingRatesProperties rates;
    if (const TRps* rps = Rps())
        rates = rps->PollingRates.GetProperties();
    DataPollIntervalEdit->setText(TRpsPollingRates::DataIntervalToString(rates.DataInterval));
    AlarmPollIntervalEdit->setText(TRpsPollingRates::AlarmIntervalToString(rates.AlarmInterval));
    UseGlobalSettingsCB->setChecked(rates.UseDefaults);
    DataPollCheckBox->setChecked(rates.DataPollingEnabled);
    const TAppConfig& config = GetAppConfig();
    const QString indent = QStringLiteral("\r\n    ");
    QString text = TranslateText(QStringLiteral("The global polling rates are as follows.")) + indent
                   + TranslateFormat(QStringLiteral("Alarm polling is %d (s)."), {config.GetAlarmPollInterval()})
                   + indent;
    // The global data interval goes through the same formatter as the edit field, so the two can
    // be compared as they stand.
    if (config.GetRegularDataPolling())
        text += TranslateFormat(QStringLiteral("Regular data polling is %s (min)."),
                                {TRpsPollingRates::DataIntervalToString(config.GetPollInterval())});
    else
        text += TranslateText(QStringLiteral("Regular data polling is disabled."));
    Label1->setText(text);
    // Remembered so that AfterStore can tell whether the choice between global and own rates has
    // changed.
    FLoadedUseGlobal = rates.UseDefaults;
    // The base class comes last because it calls UpdateCommsControls, which reads the two check
    // boxes set above.
    TRPSPropertiesForm::LoadPage();
}

bool TRPSPollingPropertiesForm::ValidatePage()
{
    // The parsed values are dropped; the calls matter only for the EValidationError they may
    // throw. Both texts are tried even while their fields are disabled, because StorePage parses
    // both regardless. If both are wrong, only the data interval's message appears, as the first
    // throw ends the block.
    try {
        TRpsPollingRates::StringToDataInterval(DataPollIntervalEdit->text());
        TRpsPollingRates::StringToAlarmInterval(AlarmPollIntervalEdit->text());
    } catch (const EValidationError& e) {
        ShowErrorBox(e.Text());
        return false;
    }
    return TRPSPropertiesForm::ValidatePage();
}

void TRPSPollingPropertiesForm::StorePage()
{
    // The properties are fetched afresh and only the polling rates are replaced, so what another
    // page has stored just before is kept. CommsEnabled goes back as it was read, even if the
    // combo box now says otherwise.
    const std::unique_ptr<TRpsNodeProperties> props = Node().GetProperties();
    if (!props->RpsProperties)
        return;
    TRpsPollingRatesProperties& rates = props->RpsProperties->PollingRates;
    rates.UseDefaults = UseGlobalSettingsCB->isChecked();
    rates.DataPollingEnabled = DataPollCheckBox->isChecked();
    // The conversions can throw and nothing catches that here. The intervals are stored even when
    // global rates are in use or data polling is off, so the device's own values are still there
    // when they are switched on again.
    rates.DataInterval = TRpsPollingRates::StringToDataInterval(DataPollIntervalEdit->text());
    rates.AlarmInterval = TRpsPollingRates::StringToAlarmInterval(AlarmPollIntervalEdit->text());
    Node().SetProperties(*props);
}

void TRPSPollingPropertiesForm::AfterStore()
{
    // The base class first applies the comms choice and refreshes the controls; the tree image
    // follows.
    TRPSPropertiesForm::AfterStore();
    // A device with rates of its own shows another image in the tree.
    if (UseGlobalSettingsCB->isChecked() != FLoadedUseGlobal) {
        // Moving the remembered value on makes each switch notify once: loaded as global, unticked
        // and applied, the image changes; a second Apply with the box still unticked does nothing.
        FLoadedUseGlobal = UseGlobalSettingsCB->isChecked();
        Node().NotifyImageChanged();
    }
}

void TRPSPollingPropertiesForm::UpdateCommsControls()
{
    TRPSPropertiesForm::UpdateCommsControls();
    const bool canChange = CanChangeSettings();
    UseGlobalSettingsCB->setEnabled(canChange);
    // The device's own rates can be edited only when its settings can change and the global ones
    // are not in use. With comms "False", the device not stopping and the global box unticked, the
    // alarm field and the data-polling box are enabled.
    const bool own = canChange && !UseGlobalSettingsCB->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{AlarmPollIntervalLabel, AlarmPollIntervalEdit,
                                                      AlarmPollingUnitsLabel, DataPollCheckBox})
        w->setEnabled(own);
    // The data interval needs one condition more: in the same case with data polling unticked, its
    // field stays disabled while the alarm field can be edited.
    const bool data = own && DataPollCheckBox->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{DataPollLabel, DataPollIntervalEdit, DataPollUnitsLabel})
        w->setEnabled(data);
}

void TRPSPollingPropertiesForm::CheckBoxClick()
{
    // The fields are enabled or disabled at once, without waiting for Apply; the values in them
    // are left alone.
    UpdateCommsControls();
    ChangeMade();
}

}  // namespace ovd
