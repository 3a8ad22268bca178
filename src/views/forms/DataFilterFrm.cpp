/*
 * Edits a query's conditions through two objects: FWorking, the list being built, and FCriterion,
 * the one condition shown in the field, operator and value controls. LoadQuery must run first, as
 * it creates both and remembers the query. Field and operator changes go straight into FCriterion,
 * while ReadValue fetches the value when Add or Replace is clicked. Those handlers store a copy in
 * FWorking, and selecting a row brings its condition back through CriteriaClick and ShowCriterion.
 * Row i of the visible list stands for item i of FWorking, except that an empty FWorking shows a
 * placeholder row.
 */
#include "views/forms/DataFilterFrm.h"

#include "app/dialogs/DialogMessages.h"
#include "app/dialogs/DialogParts.h"
#include "core/TemperatureScale.h"
#include "core/Translations.h"
#include "core/VexUtils.h"
#include "i18n/forms/HelpContext.h"
#include "platform/Guarded.h"
#include "views/DataQuery.h"
#include "views/FilterObject.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <cmath>

namespace ovd {
namespace {

constexpr int kHelpContext = 9913;
const char* const kPlaceholder = "< Add criteria from below to this list >";

// Relies on the order of the fk constants: fkPriority and those above it take their value from a
// drop-down list, so the position of a new kind decides which control it gets.
bool IsLookupKind(int kind)
{
    return kind >= fkPriority;
}

// A number typed with the locale's decimal separator or a point.
bool ToNumber(const QString& text, double& value)
{
    QString s = text.trimmed();
    // With a comma as the separator, 21,5 becomes 21.5, while a text that also groups thousands,
    // such as 1.234,5, becomes 1.234.5 and is refused.
    s.replace(GetFormatSettings().DecimalSeparator, QLatin1Char('.'));
    bool ok = false;
    value = s.toDouble(&ok);
    return ok;
}

QString NumberText(double value)
{
    return FloatToStrGeneral(value);
}

}  // namespace

TDataFilterForm::TDataFilterForm(QWidget* owner) : TMultilingualForm(owner)
{
    setObjectName(QStringLiteral("DataFilterForm"));
    setWindowTitle(QStringLiteral("Data Filter"));
    auto named = [](auto* widget, const char* name) {
        widget->setObjectName(QString::fromLatin1(name));
        return widget;
    };
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(named(new QLabel(QStringLiteral("Find items that match these criteria :"), this), "CriteriaLabel"));
    auto* listRow = new QHBoxLayout;
    CriteriaList = named(new QListWidget(this), "CriteriaList");
    CriteriaList->setMinimumSize(360, 120);
    listRow->addWidget(CriteriaList, 1);
    auto* side = new QVBoxLayout;
    AndRadio = named(new QRadioButton(QStringLiteral("And"), this), "AndRadio");
    OrRadio = named(new QRadioButton(QStringLiteral("Or"), this), "OrRadio");
    AndRadio->setChecked(true);
    RemoveBtn = named(new QPushButton(QStringLiteral("&Remove"), this), "RemoveBtn");
    RemoveBtn->setEnabled(false);
    RemoveAllBtn = named(new QPushButton(QStringLiteral("Remove &All"), this), "RemoveAllBtn");
    for (QWidget* w : std::initializer_list<QWidget*>{AndRadio, OrRadio, RemoveBtn, RemoveAllBtn})
        side->addWidget(w);
    side->addStretch(1);
    listRow->addLayout(side);
    outer->addLayout(listRow);

    outer->addWidget(named(new QLabel(QStringLiteral("Define more criteria :"), this), "DefineLabel"));
    auto* grid = new QGridLayout;
    grid->addWidget(named(new QLabel(QStringLiteral("Field :"), this), "FieldLabel"), 0, 0);
    grid->addWidget(named(new QLabel(QStringLiteral("Condition / Operator :"), this), "OperatorLabel"), 0, 1);
    grid->addWidget(named(new QLabel(QStringLiteral("Value :"), this), "ValueLabel"), 0, 2);
    FieldCombo = named(new QComboBox(this), "FieldCombo");
    OperatorCombo = named(new QComboBox(this), "OperatorCombo");
    ValueEdit = named(new QLineEdit(this), "ValueEdit");
    ValueCombo = named(new QComboBox(this), "ValueCombo");
    DatePicker = named(new QDateEdit(QDate::currentDate(), this), "DatePicker");
    DatePicker->setDisplayFormat(GetFormatSettings().ShortDateFormat);
    DatePicker->setCalendarPopup(true);
    TimePicker = named(new QTimeEdit(QTime::currentTime(), this), "TimePicker");
    TimePicker->setDisplayFormat(GetFormatSettings().LongTimeFormat);
    grid->addWidget(FieldCombo, 1, 0);
    grid->addWidget(OperatorCombo, 1, 1);
    auto* valueCell = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{ValueEdit, ValueCombo, DatePicker, TimePicker})
        valueCell->addWidget(w);
    grid->addLayout(valueCell, 1, 2);
    ValueCombo->hide();
    DatePicker->hide();
    TimePicker->hide();
    outer->addLayout(grid);
    auto* editRow = new QHBoxLayout;
    editRow->addStretch(1);
    AddBtn = named(new QPushButton(QStringLiteral("A&dd"), this), "AddBtn");
    ReplaceBtn = named(new QPushButton(QStringLiteral("Re&place"), this), "ReplaceBtn");
    AddBtn->setEnabled(false);
    ReplaceBtn->setEnabled(false);
    editRow->addWidget(AddBtn);
    editRow->addWidget(ReplaceBtn);
    outer->addLayout(editRow);
    const TDialogButtons buttons = AddDialogButtons(this, outer, false);
    OKBtn = buttons.OK;
    CancelBtn = buttons.Cancel;
    OKBtn->setText(QStringLiteral("&OK"));
    CancelBtn->setText(QStringLiteral("&Cancel"));

    // Wraps a member function as a slot that runs inside RunGuarded. The outer lambda copies where
    // and handler because it lives on in the connection after the constructor has returned.
    const auto guarded = [this](const char* where, void (TDataFilterForm::*handler)()) {
        return [this, where, handler] { RunGuarded(where, [&] { (this->*handler)(); }); };
    };
    connect(FieldCombo, &QComboBox::currentIndexChanged, this, guarded("filter field", &TDataFilterForm::FieldChanged));
    connect(OperatorCombo, &QComboBox::currentIndexChanged, this,
            guarded("filter operator", &TDataFilterForm::OperatorChanged));
    connect(ValueEdit, &QLineEdit::textChanged, this, [this] { UpdateButtons(); });
    connect(ValueCombo, &QComboBox::currentIndexChanged, this, [this] { UpdateButtons(); });
    connect(AddBtn, &QPushButton::clicked, this, guarded("filter add", &TDataFilterForm::AddClick));
    connect(ReplaceBtn, &QPushButton::clicked, this, guarded("filter replace", &TDataFilterForm::ReplaceClick));
    connect(RemoveBtn, &QPushButton::clicked, this, guarded("filter remove", &TDataFilterForm::RemoveClick));
    connect(RemoveAllBtn, &QPushButton::clicked, this, guarded("filter remove all", &TDataFilterForm::RemoveAllClick));
    connect(CriteriaList, &QListWidget::itemSelectionChanged, this, guarded("filter criteria", &TDataFilterForm::CriteriaClick));
    // clicked fires on user action, not on setChecked, so LoadQuery can set the radio buttons
    // without writing Logic back. Both slots need FWorking, which exists from LoadQuery on.
    connect(AndRadio, &QRadioButton::clicked, this, [this] { FWorking->Logic = TConditionList::lgAnd; });
    connect(OrRadio, &QRadioButton::clicked, this, [this] { FWorking->Logic = TConditionList::lgOr; });
    connect(OKBtn, &QPushButton::clicked, this, guarded("filter OK", &TDataFilterForm::OKClick));
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

TDataFilterForm::~TDataFilterForm() = default;

void TDataFilterForm::SetHelpContexts()
{
    SetHelpContext(this, kHelpContext);
}

bool TDataFilterForm::event(QEvent* e)
{
    if (IsCloseModalDialogs(e)) {
        hide();
        reject();
        return true;
    }
    return TMultilingualForm::event(e);
}

void TDataFilterForm::LoadQuery(TDataQuery& query)
{
    // Filling the combo boxes fires the change handlers; the flag makes UpdateButtons return at
    // once until everything is in place, and the call at the end then sets the buttons.
    FLoading = true;
    FQuery = &query;
    FCriterion = std::make_unique<TCondition>(&query);
    std::unique_ptr<TFilterObject> copy = query.Conditions->CreateCopy();
    FWorking.reset(static_cast<TConditionList*>(copy.release()));
    FWorking->SetQuery(&query);
    if (FWorking->Count() == 0) {
        RemoveAllClick();
    } else {
        CriteriaList->clear();
        CriteriaList->setEnabled(true);
        for (int i = 0; i < FWorking->Count(); ++i)
            CriteriaList->addItem(FWorking->GetItem(i).GetDescription());
    }
    (FWorking->Logic != TConditionList::lgAnd ? OrRadio : AndRadio)->setChecked(true);
    FieldCombo->clear();
    for (const auto& [caption, column] : query.FillFieldList())
        FieldCombo->addItem(caption, column);
    // Qt makes the first entry added to an empty combo box current; -1 takes that back, so the
    // user starts with no field chosen and Add disabled.
    FieldCombo->setCurrentIndex(-1);
    FLoading = false;
    UpdateButtons();
}

int TDataFilterForm::Kind() const
{
    return FCriterion ? FCriterion->GetFilterKind() : fkNone;
}

bool TDataFilterForm::HasPlaceholder() const
{
    return FWorking && FWorking->Count() == 0;
}

void TDataFilterForm::FieldChanged()
{
    if (!FCriterion || FieldCombo->currentIndex() < 0)
        return;
    // The column goes in first, since the operators, the kind and the value list are then asked of
    // FCriterion.
    FCriterion->Column = FieldCombo->currentData().toInt();
    // Without the block, the first operator added would become current and OperatorChanged would
    // store it in FCriterion; -1 then leaves the operator for the user to choose.
    OperatorCombo->blockSignals(true);
    OperatorCombo->clear();
    for (const auto& [name, op] : FCriterion->FillOperatorList())
        OperatorCombo->addItem(name, op);
    OperatorCombo->setCurrentIndex(-1);
    OperatorCombo->blockSignals(false);
    const int kind = Kind();
    ValueEdit->setVisible(kind != fkDate && kind != fkTime && !IsLookupKind(kind));
    DatePicker->setVisible(kind == fkDate);
    TimePicker->setVisible(kind == fkTime);
    ValueCombo->setVisible(IsLookupKind(kind));
    if (IsLookupKind(kind)) {
        TValueEntries values;
        FCriterion->FillValueList(values);
        ValueCombo->blockSignals(true);
        ValueCombo->clear();
        for (const auto& [name, value] : values)
            ValueCombo->addItem(name, value);
        ValueCombo->setCurrentIndex(-1);
        ValueCombo->blockSignals(false);
    }
    UpdateButtons();
}

void TDataFilterForm::OperatorChanged()
{
    UpdateButtons();
    if (FCriterion && OperatorCombo->currentIndex() >= 0)
        FCriterion->Operator = OperatorCombo->currentData().toInt();
}

void TDataFilterForm::ShowCriterion()
{
    // The snapshot is needed because the handlers called below write into FCriterion while the
    // controls are being set.
    const std::unique_ptr<TFilterObject> copy = FCriterion->CreateCopy();
    const auto& shown = static_cast<const TCondition&>(*copy);
    FieldCombo->setCurrentIndex(FieldCombo->findData(shown.Column));
    // setCurrentIndex signals only when the index changes. For a condition on the field already
    // shown the handler would not run, so it is called here; the operator below is treated the
    // same way.
    FieldChanged();
    OperatorCombo->setCurrentIndex(OperatorCombo->findData(shown.Operator));
    OperatorChanged();
    // The handlers reset the criterion's column and operator only: its values are the shown ones.
    FCriterion->ApplyState(*shown.CreateState());
    switch (Kind()) {
    case fkInteger:
        ValueEdit->setText(QString::number(shown.IntegerValue));
        break;
    case fkNumber:
        ValueEdit->setText(NumberText(shown.FloatValue));
        break;
    case fkTemperature:
        // FloatValue is converted to the display scale here and back by TemperatureFromDisplay in
        // ReadValue, so the two conversions must stay a pair.
        ValueEdit->setText(NumberText(TemperatureToDisplay(shown.FloatValue)));
        break;
    case fkText:
        ValueEdit->setText(shown.TextValue);
        break;
    case fkDate:
        DatePicker->setDate(DateTimeToQDateTime(std::trunc(shown.FloatValue)).date());
        break;
    case fkTime:
        TimePicker->setTime(DateTimeToQDateTime(shown.FloatValue).time());
        break;
    default: {
        const int index = ValueCombo->findData(shown.IntegerValue);
        // findData gives -1 for a value the list does not hold, and while the index is -1
        // UpdateButtons keeps Add and Replace disabled.
        ValueCombo->setCurrentIndex(index);
        if (index < 0)
            ValueCombo->setCurrentText(QString());
        break;
    }
    }
    UpdateButtons();
}

bool TDataFilterForm::ReadValue()
{
    const int kind = Kind();
    const QString text = ValueEdit->text();
    double number = 0;
    // The kind decides which value member is written. A refused text returns before FCriterion is
    // touched, so the earlier value stays.
    switch (kind) {
    case fkInteger: {
        bool ok = false;
        // 12 with blanks around it passes; 1.5, an empty text and a number beyond the int range do
        // not.
        const int value = text.trimmed().toInt(&ok);
        if (!ok) {
            DialogWarning(TranslateText(QStringLiteral("Invalid integer value")));
            return false;
        }
        FCriterion->IntegerValue = value;
        return true;
    }
    case fkNumber:
        if (!ToNumber(text, number)) {
            DialogWarning(TranslateText(QStringLiteral("Invalid float value")));
            return false;
        }
        FCriterion->SetFloatValue(number);
        return true;
    case fkTemperature:
        if (!ToNumber(text, number)) {
            DialogWarning(TranslateText(QStringLiteral("Invalid temperature value")));
            return false;
        }
        FCriterion->SetFloatValue(TemperatureFromDisplay(number));
        return true;
    case fkText:
        // Text is taken as typed, blanks included, and may be empty, which matches the exception
        // in UpdateButtons.
        FCriterion->TextValue = text;
        return true;
    case fkDate: {
        const QDate d = DatePicker->date();
        FCriterion->SetFloatValue(EncodeDate(d.year(), d.month(), d.day()));
        return true;
    }
    case fkTime: {
        const QTime t = TimePicker->time();
        // A time is stored as a fraction of a day, so 06:00:00 becomes 0.25.
        FCriterion->SetFloatValue(EncodeTime(t.hour(), t.minute(), t.second()));
        return true;
    }
    default:
        FCriterion->IntegerValue = ValueCombo->currentData().toInt();
        return true;
    }
}

void TDataFilterForm::UpdateButtons()
{
    if (FLoading)
        return;
    bool add = FieldCombo->currentIndex() >= 0 && OperatorCombo->currentIndex() >= 0;
    // isVisibleTo tells whether the control would show once the dialog does, so the test also
    // works before the dialog is on screen. Only presence is checked: letters in a number field
    // enable Add and are refused by ReadValue.
    if (add && ValueEdit->isVisibleTo(this) && Kind() != fkText)
        add = !ValueEdit->text().isEmpty();
    if (add && ValueCombo->isVisibleTo(this))
        add = ValueCombo->currentIndex() >= 0;
    AddBtn->setEnabled(add);
    ReplaceBtn->setEnabled(add && CriteriaList->currentRow() >= 0 && !CriteriaList->selectedItems().isEmpty()
                           && !HasPlaceholder());
}

void TDataFilterForm::AddClick()
{
    if (!ReadValue())
        return;
    CriteriaList->setEnabled(true);
    // The placeholder row has to go before Add raises the count. Kept, it would sit at row 0 while
    // the new condition is item 0, and later rows would be off by one.
    if (FWorking->Count() == 0)
        CriteriaList->clear();
    std::unique_ptr<TFilterObject> added = FCriterion->CreateCopy();
    const TFilterObject& condition = *added;
    FWorking->Add(std::move(added));
    CriteriaList->addItem(condition.GetDescription());
    // The editor continues on a copy of its own, so further changes to the controls do not reach
    // the stored condition until Replace.
    FCriterion.reset(static_cast<TCondition*>(condition.CreateCopy().release()));
    UpdateButtons();
}

void TDataFilterForm::ReplaceClick()
{
    const int row = CriteriaList->currentRow();
    if (row < 0 || row >= FWorking->Count() || !ReadValue())
        return;
    // Delete and Insert at the same row keep the order: with three items and row 1, the list drops
    // to two and is back at three with the new one in the middle.
    FWorking->Delete(row);
    std::unique_ptr<TFilterObject> replaced = FCriterion->CreateCopy();
    const TFilterObject& condition = *replaced;
    FWorking->Insert(row, std::move(replaced));
    CriteriaList->item(row)->setText(condition.GetDescription());
    FCriterion.reset(static_cast<TCondition*>(condition.CreateCopy().release()));
    UpdateButtons();
}

void TDataFilterForm::RemoveClick()
{
    const int row = CriteriaList->currentRow();
    if (row < 0 || row >= FWorking->Count())
        return;
    FWorking->Delete(row);
    // Taking out an item can move the current row to a neighbour; with signals on, CriteriaClick
    // would load that neighbour into the editor.
    CriteriaList->blockSignals(true);
    delete CriteriaList->takeItem(row);
    CriteriaList->clearSelection();
    CriteriaList->setCurrentRow(-1);
    CriteriaList->blockSignals(false);
    if (FWorking->Count() > 0) {
        // CriteriaClick did not run, so the buttons that need a selection are switched off here.
        RemoveBtn->setEnabled(false);
        ReplaceBtn->setEnabled(false);
    } else {
        RemoveAllClick();
    }
}

void TDataFilterForm::RemoveAllClick()
{
    if (FWorking)
        FWorking->Clear();
    CriteriaList->blockSignals(true);
    CriteriaList->clear();
    CriteriaList->addItem(TranslateText(QString::fromLatin1(kPlaceholder)));
    // Disabled, so the user cannot select the placeholder; AddClick enables the list again.
    CriteriaList->setEnabled(false);
    CriteriaList->blockSignals(false);
    RemoveBtn->setEnabled(false);
    ReplaceBtn->setEnabled(false);
}

void TDataFilterForm::CriteriaClick()
{
    const int row = CriteriaList->currentRow();
    const bool selected = row >= 0 && !CriteriaList->selectedItems().isEmpty() && !HasPlaceholder();
    RemoveBtn->setEnabled(selected);
    UpdateButtons();
    if (!selected || row >= FWorking->Count())
        return;
    // The cast gives null for an entry that is not a single condition. Such a row can still be
    // removed, but the editor keeps its earlier criterion.
    const auto* condition = dynamic_cast<const TCondition*>(&FWorking->GetItem(row));
    // A nested list is shown by its description only.
    if (!condition)
        return;
    FCriterion.reset(static_cast<TCondition*>(condition->CreateCopy().release()));
    ShowCriterion();
}

void TDataFilterForm::OKClick()
{
    // The query gets a copy of its own, so WorkingList stays valid after OK. Ownership passes to
    // Conditions, and SetQuery then ties the new list to the query.
    std::unique_ptr<TFilterObject> copy = FWorking->CreateCopy();
    auto* list = static_cast<TConditionList*>(copy.release());
    FQuery->Conditions.reset(list);
    FQuery->Conditions->SetQuery(FQuery);
    // With no conditions left, an Or choice is dropped and the query goes back to And.
    if (FQuery->Conditions->Count() == 0)
        FQuery->Conditions->Logic = TConditionList::lgAnd;
    accept();
}

}  // namespace ovd
