/*
 * Builds one bloc's page once, in the constructor, and refreshes it from the device in
 * UpdateDisplay. The page keeps only the string and bloc indexes and looks the objects up anew on
 * each use, because the device may free strings and blocs while the page is open. Moving to the
 * string or a neighbouring bloc goes through the node tree, not by changing the indexes, which are
 * constant.
 */
#include "devices/morra/pages/MorraBlocFrm.h"

#include "app/pages/ContentPanel.h"
#include "app/pages/PageNavigation.h"
#include "app/pages/SchematicValues.h"
#include "core/Format.h"
#include "core/Translations.h"
#include "devices/framework/Node.h"
#include "devices/morra/MorraRps.h"
#include "devices/morra/MorraStrings.h"
#include "devices/morra/MorraSystemElements.h"
#include "devices/morra/pages/MorraPageParts.h"
#include "i18n/forms/HelpContext.h"
#include "platform/Guarded.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace ovd {
namespace {

// Puts a widget made without a parent into a new named tab, which becomes its Qt parent and so its
// owner. The alignment and the stretch below keep the content at its own size in the top left
// corner instead of filling the tab.
QWidget* NewBlocTab(QTabWidget* tabs, const char* name, const char* caption, QWidget*& content)
{
    auto* tab = new QWidget;
    tab->setObjectName(QString::fromLatin1(name));
    tabs->addTab(tab, QString::fromLatin1(caption));
    content->setParent(tab);
    auto* layout = new QVBoxLayout(tab);
    layout->addWidget(content, 0, Qt::AlignLeft | Qt::AlignTop);
    layout->addStretch(1);
    return tab;
}

}  // namespace

TMorraBlocForm::TMorraBlocForm(QWidget* owner, TNode& node, QWidget* parentControl, int stringIndex, int blocIndex)
    : TMorraForm(owner, node, parentControl), StringIndex(stringIndex), BlocIndex(blocIndex)
{
    setObjectName(QStringLiteral("MorraBlocForm"));
    ContentPanel = NewContentPanel(*this, "MorraBlocPanel");
    auto* column = new QVBoxLayout(ContentPanel);
    // Each row ties a label field to its caption, object name and unit; State Of Health has no
    // unit. UpdateDisplay writes to these labels later, so the panel must be made before any
    // refresh.
    const std::vector<TMorraValueRow> rows = {
        {VoltageValue, "Bloc Voltage", "VoltageValue", "mV"},
        {EstimatedCapacityValue, "Estimated Capacity", "EstimatedCapacityValue", "Ah"},
        {PreciseCapacityValue, "Precise Capacity", "PreciseCapacityValue", "Ah"},
        {StateOfHealthValue, "State Of Health", "StateOfHealthValue", nullptr},
        {RatedCapacityValue, "Rated Bloc Capacity", "RatedCapacityValue", "Ah"},
    };
    column->addWidget(NewMorraValuePanel(ContentPanel, FValues, rows, FTemperatureUnits));

    auto* buttons = new QHBoxLayout;
    const auto button = [this, buttons](const char* name, const char* caption) {
        auto* made = new QPushButton(QString::fromLatin1(caption), ContentPanel);
        made->setObjectName(QString::fromLatin1(name));
        buttons->addWidget(made);
        return made;
    };
    PreviousButton = button("PreviousButton", "Previous");
    StringButton = button("StringButton", "String");
    NextButton = button("NextButton", "Next");
    buttons->addStretch(1);
    column->addLayout(buttons);
    connect(PreviousButton, &QPushButton::clicked, this, [this] {
        // Needs no lower bound check here, as UpdateNavigation disables the button on bloc 0.
        RunGuarded("TMorraBlocForm.PreviousButtonClick", [this] { GoToSibling(BlocIndex - 1); });
    });
    connect(NextButton, &QPushButton::clicked, this,
            [this] { RunGuarded("TMorraBlocForm.NextButtonClick", [this] { GoToSibling(BlocIndex + 1); }); });
    connect(StringButton, &QPushButton::clicked, this, [this] {
        RunGuarded("TMorraBlocForm.StringButtonClick", [this] {
            // The page may have no browser, in which case the click does nothing.
            if (Browser())
                Browser()->GoToNode(ParentNodeOf(*this));
        });
    });

    PageControl = new QTabWidget(ContentPanel);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    // NewBlocTab takes a reference to a QWidget pointer, to which a QTableWidget pointer field
    // can't bind, hence the local variable beside the field. The order of the two tabs matters:
    // help contexts and the saved form state go by tab index, alarms 0 and lifetime 1.
    QWidget* alarms = AlarmGrid = NewMorraAlarmGrid(nullptr, "AlarmGrid");
    NewBlocTab(PageControl, "AlarmsTab", "Alarms", alarms);
    QWidget* lifetime = LifetimeGrid = NewMorraLifetimeGrid(nullptr, "LifetimeGrid");
    NewBlocTab(PageControl, "LifetimeTab", "LifeTime Dates", lifetime);
    column->addWidget(PageControl, 0, Qt::AlignLeft);
    column->addStretch(1);
    // Starts the grid with an empty alarm list, before the first UpdateDisplay.
    FillMorraAlarmGrid(*AlarmGrid, {});
    // Comes after the three buttons exist, since it sets their state and tooltips.
    UpdateNavigation();
}

TMorraString* TMorraBlocForm::String() const
{
    const TMorraStrings* strings = Device->Strings.get();
    // Null when the device has no strings element or fewer strings than the index needs: index 2
    // needs a count of at least 3.
    return strings && StringIndex < strings->GetCount() ? &strings->GetString(StringIndex) : nullptr;
}

TMorraBloc* TMorraBlocForm::Bloc() const
{
    const TMorraString* string = String();
    // A bloc is found only through its string, so a result that is not null means String() is not
    // null either.
    return string && BlocIndex < string->GetBlocCount() ? &string->GetBloc(BlocIndex) : nullptr;
}

void TMorraBlocForm::SetHelpContexts()
{
    SetHelpContext(ScrollPanel, kScrollHelp);
    SetHelpContext(PageControl->widget(0), kAlarmsHelp);
    SetHelpContext(PageControl->widget(1), kLifetimeHelp);
}

void TMorraBlocForm::SetScrollPanel()
{
    ScrollPanel->adjustSize();
}

std::unique_ptr<TRpsFormState> TMorraBlocForm::CreateFormState() const
{
    // Only the open tab is remembered.
    return std::make_unique<TMorraBlocFormState>(PageControl->currentIndex());
}

void TMorraBlocForm::ApplyFormState(const TRpsFormState& state)
{
    // A state of another form's type is ignored and the current tab stays.
    if (const auto* own = dynamic_cast<const TMorraBlocFormState*>(&state))
        PageControl->setCurrentIndex(own->ActivePage);
}

void TMorraBlocForm::UpdateDisplay()
{
    UpdateNavigation();
    const TMorraBloc* bloc = Bloc();
    // The navigation above is refreshed even without valid data; everything below dereferences the
    // bloc and must not be reached when it is null.
    if (!Device->IsDataValid() || !bloc) {
        FValues.ShowUnknown(*this);
        return;
    }
    SetStaticText(VoltageValue, bloc->GetVoltageText());
    SetStaticText(EstimatedCapacityValue, ValueTextOf(bloc->EstimatedCapacity));
    SetStaticText(PreciseCapacityValue, ValueTextOf(bloc->PreciseCapacity));
    SetStaticText(StateOfHealthValue, ValueTextOf(bloc->StateOfHealth));
    const TMorraSystemParameters* parameters = Device->SystemParameters.get();
    // The rating belongs to the whole unit, so it comes from the system parameters and not from
    // the bloc.
    SetStaticText(RatedCapacityValue, ValueTextOf(parameters ? parameters->RatedBlocCapacity : nullptr));
    QList<TAlarm*> alarms;
    bloc->GetActiveAlarms(alarms);
    FillMorraAlarmGrid(*AlarmGrid, alarms);
    // The dates are those of the string. String() can be dereferenced here because Bloc() has just
    // found a bloc in it.
    FillMorraLifetimeGrid(*LifetimeGrid, *String(), Device->Clock.get());
    // The alarm grid grows with its rows.
    SetScrollPanel();
    UpdateScrollBars();
}

void TMorraBlocForm::UpdateNavigation()
{
    StringButton->setToolTip(TranslateFormat(QStringLiteral("String %d"), {StringIndex + 1}));
    // Tooltips count from 1, indexes from 0. On index 2, which is Bloc 3, the previous button
    // shows Bloc 2, the index itself, and the next button Bloc 4, the index plus 2.
    const bool first = BlocIndex == 0;
    PreviousButton->setEnabled(!first);
    PreviousButton->setToolTip(first ? TranslateText(QStringLiteral("Previous Bloc"))
                                     : TranslateFormat(QStringLiteral("Bloc %d"), {BlocIndex}));
    // Goes by the device's blocs per string. With 4 blocs, index 3 is the last, as 3 + 1 >= 4; a
    // count of 0 disables the button too.
    const bool last = BlocIndex + 1 >= Device->GetBlocsPerString();
    NextButton->setEnabled(!last);
    NextButton->setToolTip(last ? TranslateText(QStringLiteral("Bloc Not Installed"))
                                : TranslateFormat(QStringLiteral("Bloc %d"), {BlocIndex + 2}));
}

void TMorraBlocForm::GoToSibling(int blocIndex)
{
    // Finds the sibling by its node text below the string's node, so index 2 looks for "Bloc 3".
    // The text is made with Format and not TranslateFormat, unlike the tooltips.
    GoToNodeBelow(*this, ParentNodeOf(*this), {Format(QStringLiteral("Bloc %d"), {blocIndex + 1})});
}

}  // namespace ovd
