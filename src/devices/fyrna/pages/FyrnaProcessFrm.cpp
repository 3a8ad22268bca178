#include "devices/fyrna/pages/FyrnaProcessFrm.h"

#include "app/controls/OurComboBox.h"
#include "app/controls/OurDateTimePicker.h"
#include "app/pages/ValueText.h"
#include "core/Format.h"
#include "core/Translations.h"
#include "devices/fyrna/FyrnaControlFunction.h"
#include "devices/fyrna/FyrnaRectifiers.h"
#include "devices/fyrna/FyrnaRps.h"
#include "devices/fyrna/FyrnaVoltages.h"
#include "mib/MibObject.h"
#include "mib/MibObjectSpec.h"
#include "platform/Guarded.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <cmath>
#include <limits>

namespace ovd {
namespace {

const QString kUnknown = QStringLiteral("?");

// Wide enough for the longest setting the controller holds.
constexpr int kValueWidth = 110;

}  // namespace

TFyrnaProcessForm::TFyrnaProcessForm(QWidget* owner, TNode& node, QWidget* parentControl, const char* panelName)
    : TFyrnaForm(owner, node, parentControl)
{
    auto* scrollLayout = new QVBoxLayout(ScrollPanel);
    scrollLayout->setContentsMargins(0, 0, 0, 0);
    ContentPanel = new QWidget(ScrollPanel);
    ContentPanel->setObjectName(QString::fromLatin1(panelName));
    scrollLayout->addWidget(ContentPanel);
    FContentLayout = new QVBoxLayout(ContentPanel);
    FGrid = new QGridLayout;
    FContentLayout->addLayout(FGrid);
    StatusText = new QLabel(kUnknown, ContentPanel);
    StatusText->setObjectName(QStringLiteral("StatusText"));
    StatusText->setFrameShape(QFrame::Panel);
    StatusText->setFrameShadow(QFrame::Sunken);
    StatusText->setAlignment(Qt::AlignCenter);
    ControlFunctionsButton = new QPushButton(QStringLiteral("Control Functions"), ContentPanel);
    ControlFunctionsButton->setObjectName(QStringLiteral("GoToControlFunctions"));
    connect(ControlFunctionsButton, &QPushButton::clicked, this,
            [this] { RunGuarded("TFyrnaProcessForm.ControlFunctionsClick", [this] { ControlFunctionsClick(); }); });
}

QGridLayout* TFyrnaProcessForm::CurrentGrid() const
{
    return FGroupGrid ? FGroupGrid : FGrid;
}

void TFyrnaProcessForm::AddRow(QLabel* caption, QWidget* control)
{
    QGridLayout* grid = CurrentGrid();
    const int row = grid->rowCount();
    grid->addWidget(caption, row, 0);
    grid->addWidget(control, row, 1);
    caption->setBuddy(control);
}

TOurComboBox* TFyrnaProcessForm::AddCombo(const char* caption, const char* name, TObjectOf object)
{
    auto* combo = new TOurComboBox(ContentPanel);
    combo->setObjectName(QString::fromLatin1(name));
    combo->setMinimumWidth(kValueWidth);
    AddRow(new QLabel(QString::fromLatin1(caption), ContentPanel), combo);
    WireEditControl(combo);
    FEdits.push_back({combo, std::move(object), TStoreKind::Combo});
    return combo;
}

QLineEdit* TFyrnaProcessForm::AddEdit(const char* caption, const char* name, TObjectOf object)
{
    auto* edit = new QLineEdit(ContentPanel);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setFixedWidth(kValueWidth);
    AddRow(new QLabel(QString::fromLatin1(caption), ContentPanel), edit);
    WireEditControl(edit);
    FEdits.push_back({edit, std::move(object), TStoreKind::Text});
    return edit;
}

TOurDateTimePicker* TFyrnaProcessForm::AddPicker(const char* caption, const char* name, TObjectOf object, bool date,
                                                 QLabel*& cover, const char* coverName)
{
    // The cover lies over the picker in one stack; shown in front, the picker is hidden behind it.
    auto* holder = new QWidget(ContentPanel);
    auto* stack = new QStackedLayout(holder);
    stack->setStackingMode(QStackedLayout::StackAll);
    stack->setContentsMargins(0, 0, 0, 0);
    auto* picker = new TOurDateTimePicker(holder);
    picker->setObjectName(QString::fromLatin1(name));
    picker->setDisplayFormat(date ? GetFormatSettings().ShortDateFormat : QStringLiteral("HH:mm"));
    picker->setCalendarPopup(date);
    picker->setFixedWidth(kValueWidth);
    cover = new QLabel(kUnknown, holder);
    cover->setObjectName(QString::fromLatin1(coverName));
    cover->setAutoFillBackground(true);
    QPalette palette = cover->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Base));
    palette.setColor(QPalette::WindowText, palette.color(QPalette::Dark));
    cover->setPalette(palette);
    cover->setFixedWidth(kValueWidth);
    stack->addWidget(picker);
    stack->addWidget(cover);
    AddRow(new QLabel(QString::fromLatin1(caption), ContentPanel), holder);
    WireEditControl(picker);
    FEdits.push_back({picker, std::move(object), date ? TStoreKind::Date : TStoreKind::Time});
    return picker;
}

QLabel* TFyrnaProcessForm::AddValue(const char* caption, const char* name)
{
    QLabel* text = NewValueText(ContentPanel, name, kUnknown, kValueWidth);
    AddRow(new QLabel(QString::fromLatin1(caption), ContentPanel), text);
    FValues.push_back(text);
    return text;
}

QGroupBox* TFyrnaProcessForm::BeginGroup(const char* caption)
{
    auto* group = new QGroupBox(QString::fromLatin1(caption), ContentPanel);
    FGroupGrid = new QGridLayout(group);
    FGrid->addWidget(group, FGrid->rowCount(), 0, 1, 2);
    return group;
}

void TFyrnaProcessForm::EndGroup()
{
    FGroupGrid = nullptr;
}

QPushButton* TFyrnaProcessForm::AddButton(const char* caption, const char* name, std::function<void()> click)
{
    auto* button = new QPushButton(QString::fromLatin1(caption), ContentPanel);
    button->setObjectName(QString::fromLatin1(name));
    button->setEnabled(false);
    connect(button, &QPushButton::clicked, this, [name, click = std::move(click)] { RunGuarded(name, click); });
    FContentLayout->addWidget(button, 0, Qt::AlignLeft);
    return button;
}

void TFyrnaProcessForm::AddStatus()
{
    AddRow(new QLabel(QStringLiteral("Status"), ContentPanel), StatusText);
}

QWidget* TFyrnaProcessForm::FindRowCaption(QWidget* control) const
{
    for (QLabel* label : ContentPanel->findChildren<QLabel*>())
        if (label->buddy() == control)
            return label;
    return nullptr;
}

void TFyrnaProcessForm::ShowCovers(std::initializer_list<QLabel*> covers, bool shown)
{
    for (QLabel* cover : covers) {
        cover->setVisible(shown);
        if (shown)
            cover->raise();
        else
            cover->lower();
    }
}

void TFyrnaProcessForm::SetScrollPanel()
{
    FContentLayout->addStretch();
    FContentLayout->addWidget(ControlFunctionsButton, 0, Qt::AlignLeft);
    ScrollPanel->adjustSize();
}

void TFyrnaProcessForm::ShowStatus(int code)
{
    DisplayState(StatusText, static_cast<std::uint8_t>(code));
}

void TFyrnaProcessForm::ShowSettings()
{
    for (const TEditBinding& edit : FEdits) {
        auto* obj = dynamic_cast<TEditableMibObject*>(edit.Object(GetFyrna()));
        switch (edit.Kind) {
        case TStoreKind::Combo:
            if (obj)
                ShowMibObjectInComboBox(static_cast<TOurComboBox*>(edit.Control), *obj);
            else
                ResetComboBox(static_cast<TOurComboBox*>(edit.Control));
            break;
        case TStoreKind::Text:
            if (obj)
                ShowMibObjectInEdit(edit.Control, *obj);
            else if (CanUpdateControl(edit.Control))
                static_cast<QLineEdit*>(edit.Control)->setText(TranslateText(QStringLiteral("N/A")));
            break;
        case TStoreKind::Date:
            if (obj)
                ShowMibObjectInDatePicker(static_cast<TOurDateTimePicker*>(edit.Control), *obj);
            break;
        case TStoreKind::Time:
            if (obj)
                ShowMibObjectInTimePicker(static_cast<TOurDateTimePicker*>(edit.Control), *obj);
            break;
        }
    }
}

void TFyrnaProcessForm::ShowUnknownSettings()
{
    for (const TEditBinding& edit : FEdits) {
        if (edit.Kind == TStoreKind::Combo)
            ResetComboBox(static_cast<TOurComboBox*>(edit.Control));
        else if (edit.Kind == TStoreKind::Text && CanUpdateControl(edit.Control))
            static_cast<QLineEdit*>(edit.Control)->setText(kUnknown);
    }
}

void TFyrnaProcessForm::ShowUnknownValues()
{
    for (QLabel* text : FValues)
        SetStaticText(text, kUnknown);
}

void TFyrnaProcessForm::ShowCheck(QAbstractButton* button, const TFyrnaCommandCheck& check)
{
    button->setEnabled(check.Allowed);
    button->setToolTip(check.Hint);
}

const TMibObject* TFyrnaProcessForm::FloatVoltage() const
{
    return GetFyrna().Voltages ? GetFyrna().Voltages->Object(TFyrnaVoltages::voFloatVoltage) : nullptr;
}

QString TFyrnaProcessForm::ElapsedOf(const TFyrnaFunction* function) const
{
    const auto* timed = dynamic_cast<const TFyrnaTimedFunction*>(function);
    if (!timed || !timed->IsStartTimeValid())
        return QString();
    const float secondsOn = FyrnaNumericValue(timed->Object(TFyrnaTimedFunction::tfSecondsOn));
    if (!std::isfinite(secondsOn))
        return QString();
    return FyrnaElapsedMinutes(secondsOn, timed->GetStartTime());
}

void TFyrnaProcessForm::ShowElapsedAndOffset(QLabel* elapsed, QLabel* offset, bool active, const QString& activeElapsed,
                                             const TMibObject* voltage)
{
    double value = 0;
    if (active) {
        SetStaticText(elapsed, activeElapsed);
        value = FyrnaDisplayValue(voltage) - FyrnaDisplayValue(FloatVoltage());
    } else {
        SetStaticText(elapsed, TranslateText(QStringLiteral("N/A")));
    }
    // The offset shows as precisely as the float voltage it is taken from.
    const TMibObject* floatVoltage = FloatVoltage();
    SetStaticText(offset, floatVoltage ? floatVoltage->GetSpec()->FormatReal(static_cast<float>(value))
                                       : FloatToStrFixed(value, 2));
}

bool TFyrnaProcessForm::ConfigurationEdited() const
{
    for (const TEditBinding& edit : FEdits) {
        const auto* obj = dynamic_cast<const TEditableMibObject*>(edit.Object(GetFyrna()));
        if (obj && obj->GetState() != TEditableItemState::pcsNormal)
            return true;
    }
    return false;
}

void TFyrnaProcessForm::EnableEdits()
{
    const bool canEdit = CanEdit();
    for (const TEditBinding& edit : FEdits)
        edit.Control->setEnabled(canEdit);
}

void TFyrnaProcessForm::BeginEdit()
{
    for (const TEditBinding& edit : FEdits) {
        if (edit.Control != EditControl())
            continue;
        if (auto* obj = dynamic_cast<TEditableMibObject*>(edit.Object(GetFyrna())))
            EditMibObject(*obj);
        return;
    }
}

void TFyrnaProcessForm::StoreEdit()
{
    for (const TEditBinding& edit : FEdits) {
        if (edit.Control != EditControl())
            continue;
        switch (edit.Kind) {
        case TStoreKind::Combo: StoreEditText2(); break;
        case TStoreKind::Text: StoreEditText3(); break;
        case TStoreKind::Date: StoreEditDate(); break;
        case TStoreKind::Time: StoreEditTime(); break;
        }
        break;
    }
    TFyrnaForm::StoreEdit();
}

void TFyrnaProcessForm::ControlFunctionsClick()
{
    if (Browser())
        Browser()->GoToNode(ParentNode());
}

}  // namespace ovd
