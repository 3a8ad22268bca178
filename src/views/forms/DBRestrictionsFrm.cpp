/*
 * Loads a restriction record into a dialog and, once the user confirms, writes the controls back
 * into the copy held in FRestriction. The constructor builds the widgets, runs LoadControls and
 * EnableControls, and connects the signals last. After that a click on a radio button changes
 * which fields are usable, and OK and Apply both go through ReadControls, which checks the input
 * before OnApply is called. Kind gives the record its meaning: 0 for no restriction, 1 for Days, 2
 * for the From and To pair.
 */
#include "views/forms/DBRestrictionsFrm.h"

#include "app/dialogs/DialogMessages.h"
#include "app/dialogs/DialogParts.h"
#include "core/Translations.h"
#include "i18n/forms/HelpContext.h"
#include "platform/Guarded.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <cmath>

namespace ovd {
namespace {

constexpr int kHelpContext = 1769;

// A TDateTime counts days, with the time of day as the fraction. Flooring drops the fraction, so
// 45000.75 becomes 45000 and the conversion sees midnight of that day.
QDate WholeDays(TDateTime value)
{
    return DateTimeToQDateTime(std::floor(value)).date();
}

QTime TimeOfDay(TDateTime value)
{
    return DateTimeToQDateTime(value).time();
}

// Date and time add up because one is a whole day number and the other a fraction of a day:
// 18:00:00 adds 0.75. Anything finer than a second is dropped.
TDateTime Combine(const QDate& date, const QTime& time)
{
    return EncodeDate(date.year(), date.month(), date.day()) + EncodeTime(time.hour(), time.minute(), time.second());
}

}  // namespace

TDBRestrictionsForm::TDBRestrictionsForm(QWidget* owner, const TRestrictionState& restriction)
    : TMultilingualForm(owner), FRestriction(restriction)
{
    setObjectName(QStringLiteral("DBRestrictionsForm"));
    setWindowTitle(QStringLiteral("Properties"));
    auto* outer = new QVBoxLayout(this);
    auto* tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("PageControl"));
    auto* sheet = new QWidget(tabs);
    sheet->setObjectName(QStringLiteral("RestrictionSheet"));
    tabs->addTab(sheet, QStringLiteral("Dataset Restriction"));
    outer->addWidget(tabs);

    auto named = [](auto* widget, const char* name) {
        widget->setObjectName(QString::fromLatin1(name));
        return widget;
    };
    auto* sheetLayout = new QVBoxLayout(sheet);
    // The three radio buttons share the parent sheet, which is what makes Qt treat them as one
    // exclusive group, although the middle one sits in a nested row layout.
    NoRestrictionRadio = named(new QRadioButton(QStringLiteral("No restriction"), sheet), "NoRestrictionRadio");
    PreviousDaysRadio = named(new QRadioButton(QStringLiteral("Restrict to previous days"), sheet), "PreviousDaysRadio");
    BetweenDatesRadio = named(new QRadioButton(QStringLiteral("Restrict between dates"), sheet), "BetweenDatesRadio");
    sheetLayout->addWidget(NoRestrictionRadio);
    auto* daysRow = new QHBoxLayout;
    daysRow->addWidget(PreviousDaysRadio);
    DaysEdit = named(new QLineEdit(sheet), "DaysEdit");
    DaysEdit->setMaximumWidth(60);
    DaysLabel = named(new QLabel(QStringLiteral("Days"), sheet), "DaysLabel");
    daysRow->addWidget(DaysEdit);
    daysRow->addWidget(DaysLabel);
    daysRow->addStretch(1);
    sheetLayout->addLayout(daysRow);
    sheetLayout->addWidget(BetweenDatesRadio);

    DatesPanel = named(new QWidget(sheet), "DatesPanel");
    auto* grid = new QGridLayout(DatesPanel);
    const QString dateFormat = GetFormatSettings().ShortDateFormat;
    auto datePicker = [&](const char* name) {
        auto* picker = named(new QDateEdit(DatesPanel), name);
        picker->setDisplayFormat(dateFormat);
        picker->setCalendarPopup(true);
        return picker;
    };
    auto timePicker = [&](const char* name) {
        auto* picker = named(new QTimeEdit(DatesPanel), name);
        picker->setDisplayFormat(GetFormatSettings().LongTimeFormat);
        return picker;
    };
    FromLabel = named(new QLabel(QStringLiteral("From"), DatesPanel), "FromLabel");
    ToLabel = named(new QLabel(QStringLiteral("To"), DatesPanel), "ToLabel");
    FromDatePicker = datePicker("FromDatePicker");
    FromTimePicker = timePicker("FromTimePicker");
    ToDatePicker = datePicker("ToDatePicker");
    ToTimePicker = timePicker("ToTimePicker");
    grid->addWidget(FromLabel, 0, 0);
    grid->addWidget(FromDatePicker, 0, 1);
    grid->addWidget(FromTimePicker, 0, 2);
    grid->addWidget(ToLabel, 1, 0);
    grid->addWidget(ToDatePicker, 1, 1);
    grid->addWidget(ToTimePicker, 1, 2);
    sheetLayout->addWidget(DatesPanel);
    sheetLayout->addStretch(1);

    const TDialogButtons buttons = AddDialogButtons(this, outer, true);
    OKBtn = buttons.OK;
    CancelBtn = buttons.Cancel;
    ApplyBtn = buttons.Apply;

    // The controls are filled before the signals are connected, so loading the stored values does
    // not count as a change and does not enable Apply.
    LoadControls();
    EnableControls();
    const auto changed = [this] { ApplyBtn->setEnabled(true); };
    connect(DaysEdit, &QLineEdit::textChanged, this, changed);
    for (QDateEdit* picker : {FromDatePicker, ToDatePicker})
        connect(picker, &QDateEdit::dateChanged, this, changed);
    for (QTimeEdit* picker : {FromTimePicker, ToTimePicker})
        connect(picker, &QTimeEdit::timeChanged, this, changed);
    for (QRadioButton* radio : {NoRestrictionRadio, PreviousDaysRadio, BetweenDatesRadio})
        connect(radio, &QRadioButton::clicked, this, [this] {
            EnableControls();
            ApplyBtn->setEnabled(true);
        });
    connect(OKBtn, &QPushButton::clicked, this, [this] { RunGuarded("restriction OK", [this] { OKClick(); }); });
    connect(ApplyBtn, &QPushButton::clicked, this, [this] { RunGuarded("restriction apply", [this] { ApplyClick(); }); });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TDBRestrictionsForm::SetHelpContexts()
{
    SetHelpContext(this, kHelpContext);
}

bool TDBRestrictionsForm::event(QEvent* e)
{
    // The close request is answered like Cancel and consumed here: the controls are not read and
    // OnApply is not called.
    if (IsCloseModalDialogs(e)) {
        reject();
        return true;
    }
    return TMultilingualForm::event(e);
}

void TDBRestrictionsForm::LoadControls()
{
    // A Kind other than 0 or 1 shows as between dates, and ReadControls would then store it as 2.
    if (FRestriction.Kind == 0)
        NoRestrictionRadio->setChecked(true);
    else if (FRestriction.Kind == 1)
        PreviousDaysRadio->setChecked(true);
    else
        BetweenDatesRadio->setChecked(true);
    DaysEdit->setText(QString::number(FRestriction.Days));
    const TDateTime now = NowDateTime();
    // Zero stands for a date not set yet. The picker then starts Days before now, at midnight:
    // with Days 7 on 15 March at 14:30 it shows 8 March 00:00, and the To side below defaults to
    // 15 March 00:00.
    if (FRestriction.From != 0) {
        FromDatePicker->setDate(WholeDays(FRestriction.From));
        FromTimePicker->setTime(TimeOfDay(FRestriction.From));
    } else {
        FromDatePicker->setDate(WholeDays(now - FRestriction.Days));
        FromTimePicker->setTime(QTime(0, 0));
    }
    if (FRestriction.To != 0) {
        ToDatePicker->setDate(WholeDays(FRestriction.To));
        ToTimePicker->setTime(TimeOfDay(FRestriction.To));
    } else {
        ToDatePicker->setDate(WholeDays(now));
        ToTimePicker->setTime(QTime(0, 0));
    }
}

void TDBRestrictionsForm::EnableControls()
{
    const bool between = BetweenDatesRadio->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{DatesPanel, FromLabel, ToLabel, FromDatePicker, FromTimePicker,
                                                      ToDatePicker, ToTimePicker})
        w->setEnabled(between);
    const bool days = PreviousDaysRadio->isChecked();
    DaysEdit->setEnabled(days);
    DaysLabel->setEnabled(days);
}

bool TDBRestrictionsForm::ReadControls()
{
    // Choosing no restriction changes Kind alone; Days, From and To keep their earlier values in
    // the copy.
    if (NoRestrictionRadio->isChecked()) {
        FRestriction.Kind = 0;
        return true;
    }
    if (BetweenDatesRadio->isChecked()) {
        FRestriction.Kind = 2;
        FRestriction.From = Combine(FromDatePicker->date(), FromTimePicker->time());
        FRestriction.To = Combine(ToDatePicker->date(), ToTimePicker->time());
        // Dates in the wrong order are exchanged rather than refused: From 10 May and To 3 May are
        // stored as 3 May to 10 May. The pickers stay as the user set them.
        if (FRestriction.From > FRestriction.To)
            std::swap(FRestriction.From, FRestriction.To);
        return true;
    }
    bool ok = false;
    const int days = DaysEdit->text().trimmed().toInt(&ok);
    // toInt fails on empty text, on letters and on a number too large for int; zero and negative
    // numbers are refused as well. FRestriction has not been written at this point, so a refused
    // value leaves the copy as it was.
    if (!ok || days <= 0) {
        DialogWarning(TranslateText(QStringLiteral("Last days is not a valid integer greater than 0")));
        return false;
    }
    FRestriction.Days = days;
    FRestriction.Kind = 1;
    return true;
}

void TDBRestrictionsForm::OKClick()
{
    if (!ReadControls())
        return;
    if (OnApply)
        OnApply(*this);
    accept();
}

void TDBRestrictionsForm::ApplyClick()
{
    if (!ReadControls())
        return;
    if (OnApply)
        OnApply(*this);
    // The dialog stays open, and the next change to a field or click on a radio button enables
    // Apply again.
    ApplyBtn->setEnabled(false);
}

}  // namespace ovd
