/*
 * Edits one set of purge conditions in three like panels, each with a tick box and a days and an
 * hours edit. SetCondition copies a condition into the controls, and SaveToCondition copies them
 * back after checking the ranges. Both walk Panels() beside a plain array of states, so the panel
 * order, the state arrays and kKindNames must agree. User edits travel through Changed() to
 * OnChange, which the Loading flag holds back while the controls are being filled. The owner calls
 * ValidateEdits for the integer check before SaveToCondition.
 */
#include "db/forms/DataPurgeConditionsFrm.h"

#include "core/Translations.h"
#include "core/UserMessages.h"
#include "db/forms/IntegerEdits.h"
#include "db/purge/PurgeConditions.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace ovd {

namespace {

// The kinds' names as the range messages give them.
const char* const kKindNames[] = {"datalog", "eventlog", "discharge log"};

}  // namespace

// The panels are built before any condition is set, so the form starts with the boxes unticked,
// the edits at 0 and the edits greyed out.
TDataPurgeConditionsForm::TDataPurgeConditionsForm(QWidget* parent)
    : TMultilingualForm(parent), FWatcher(new TIntegerEditWatcher(this))
{
    setObjectName(QStringLiteral("DataPurgeConditionsForm"));
    // Borderless: it sits on a page of its dialog.
    setWindowFlags(Qt::Widget);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    DatalogPurgePanel = MakePanel(QStringLiteral("DatalogPurgePanel"), QStringLiteral("dlAgeCB"),
                                  QStringLiteral("Purge datalog entries older than..."), QStringLiteral("dlDaysE"),
                                  QStringLiteral("dlHoursE"));
    EventlogPurgePanel = MakePanel(QStringLiteral("EventlogPurgePanel"), QStringLiteral("elAgeCB"),
                                   QStringLiteral("Purge eventlog entries older than..."), QStringLiteral("elDaysE"),
                                   QStringLiteral("elHoursE"));
    DischargelogPurgePanel = MakePanel(QStringLiteral("DischargelogPurgePanel"), QStringLiteral("dislAgeCB"),
                                       QStringLiteral("Purge discharge logs older than..."),
                                       QStringLiteral("disLDaysE"), QStringLiteral("disLHoursE"));
    // Panels() points at the three members, so this loop has to follow their assignment above.
    for (TPanel* panel : Panels()) {
        layout->addWidget(panel->Panel);
        UpdatePanel(*panel);
    }
}

// Builds one panel and returns it by value. The widgets belong to the frame, and the struct holds
// plain pointers to them, so copying it is cheap and leaves ownership alone.
TDataPurgeConditionsForm::TPanel TDataPurgeConditionsForm::MakePanel(const QString& name, const QString& checkName,
                                                                     const QString& caption, const QString& daysName,
                                                                     const QString& hoursName)
{
    TPanel panel;
    panel.Panel = new QFrame(this);
    panel.Panel->setObjectName(name);
    panel.Panel->setFrameShape(QFrame::StyledPanel);
    auto* grid = new QGridLayout(panel.Panel);
    panel.AgeCB = new QCheckBox(caption, panel.Panel);
    panel.AgeCB->setObjectName(checkName);
    grid->addWidget(panel.AgeCB, 0, 0, 1, 5);
    const auto edit = [&](const QString& editName) {
        auto* e = new QLineEdit(QStringLiteral("0"), panel.Panel);
        e->setObjectName(editName);
        e->setFixedWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 12);
        FWatcher->Watch(e);
        // Connected after the constructor has set the "0", so creating the edit reports no change.
        connect(e, &QLineEdit::textChanged, this, [this] { Changed(); });
        return e;
    };
    panel.DaysE = edit(daysName);
    panel.DaysLabel = new QLabel(QStringLiteral("Days"), panel.Panel);
    panel.DaysLabel->setObjectName(daysName + QStringLiteral("Label"));
    panel.HoursE = edit(hoursName);
    panel.HoursLabel = new QLabel(QStringLiteral("Hrs"), panel.Panel);
    panel.HoursLabel->setObjectName(hoursName + QStringLiteral("Label"));
    grid->setColumnMinimumWidth(0, 16);
    grid->addWidget(panel.DaysE, 1, 1);
    grid->addWidget(panel.DaysLabel, 1, 2);
    grid->addWidget(panel.HoursE, 1, 3);
    grid->addWidget(panel.HoursLabel, 1, 4);
    grid->setColumnStretch(5, 1);
    QCheckBox* check = panel.AgeCB;
    // Finds the panel by its tick box at click time. Capturing the address of the local panel
    // instead would leave a dangling pointer once this function returns.
    connect(check, &QCheckBox::clicked, this, [this, check] {
        for (TPanel* p : Panels())
            if (p->AgeCB == check)
                UpdatePanel(*p);
        Changed();
    });
    return panel;
}

// The order here is the one the state arrays and kKindNames are indexed by; change them together.
QList<TDataPurgeConditionsForm::TPanel*> TDataPurgeConditionsForm::Panels()
{
    return {&DatalogPurgePanel, &EventlogPurgePanel, &DischargelogPurgePanel};
}

void TDataPurgeConditionsForm::UpdatePanel(const TPanel& panel)
{
    const bool enabled = panel.AgeCB->isChecked();
    for (QWidget* control : {static_cast<QWidget*>(panel.DaysE), static_cast<QWidget*>(panel.HoursE),
                             static_cast<QWidget*>(panel.DaysLabel), static_cast<QWidget*>(panel.HoursLabel)})
        control->setEnabled(enabled);
}

// Common end of the text and tick signals. OnChange may be unset, so it is tested before the call.
void TDataPurgeConditionsForm::Changed()
{
    if (!Loading && OnChange)
        OnChange();
}

// The button is kept twice: the watcher uses its copy, and ValidateEdits passes on the other.
void TDataPurgeConditionsForm::SetCancelButton(QWidget* button)
{
    CancelButton = button;
    FWatcher->CancelButton = button;
}

// Null is allowed: the controls then keep their contents, and SaveToCondition has nothing to write
// and succeeds.
void TDataPurgeConditionsForm::SetCondition(TDataPurgeCondition* condition)
{
    Condition = condition;
    if (!condition)
        return;
    Loading = true;
    const TPurgeConditionState* states[] = {&condition->DataLog, &condition->EventLog, &condition->DischargeLog};
    int i = 0;
    for (TPanel* panel : Panels()) {
        const TPurgeConditionState& state = *states[i++];
        // setChecked does not emit clicked, so the handler from MakePanel does not run and
        // UpdatePanel is called below by hand.
        panel->AgeCB->setChecked(state.Enabled);
        panel->DaysE->setText(QString::number(state.DaysOld));
        panel->HoursE->setText(QString::number(state.HoursOld));
        // Comes after setText, so that the tag is taken from the newly loaded value.
        SaveEditValueToTag(panel->DaysE);
        SaveEditValueToTag(panel->HoursE);
        UpdatePanel(*panel);
    }
    Loading = false;
}

bool TDataPurgeConditionsForm::ValidateEdits()
{
    QList<QLineEdit*> edits;
    for (TPanel* panel : Panels())
        edits << panel->DaysE << panel->HoursE;
    return ValidateIntegerEdits(edits, CancelButton);
}

bool TDataPurgeConditionsForm::NoConditionSelected() const
{
    return !DatalogPurgePanel.AgeCB->isChecked() && !EventlogPurgePanel.AgeCB->isChecked()
           && !DischargelogPurgePanel.AgeCB->isChecked();
}

// The numbers are checked for unticked kinds too, so a disabled edit out of range also stops the
// copy. The condition changes in memory here; writing it to the settings is left to the caller.
bool TDataPurgeConditionsForm::SaveToCondition()
{
    if (!Condition)
        return true;
    TPurgeConditionState* states[] = {&Condition->DataLog, &Condition->EventLog, &Condition->DischargeLog};
    int i = 0;
    try {
        for (TPanel* panel : Panels()) {
            TPurgeConditionState& state = *states[i];
            const QString kind = TranslateText(QString::fromLatin1(kKindNames[i++]));
            // Reads one edit or throws with the finished message. With KindCaption "Manual" and
            // the first panel, an untranslated text begins "The Manual datalog purging days rate
            // must be between 0 and", followed by the maximum.
            const auto value = [&](QLineEdit* edit, int max, const char* message) {
                int v = -1;
                if (!IsIntegerText(edit->text(), &v) || v < 0 || v > max)
                    throw EDataPurgeCondition(TranslateFormat(QString::fromLatin1(message),
                                                              {TranslateText(KindCaption), kind, 0, max}));
                return v;
            };
            state.Enabled = panel->AgeCB->isChecked();
            state.DaysOld = value(panel->DaysE, kMaxPurgeDaysOld, "The %s %s purging days rate must be between %d and %d.");
            state.HoursOld =
                value(panel->HoursE, kMaxPurgeHoursOld, "The %s %s purging hours rate must be between %d and %d.");
        }
    } catch (const EDataPurgeCondition& e) {
        // The exception leaves the loop at the first bad value, so the user sees one warning per
        // attempt.
        ShowWarningBox(e.Text());
        return false;
    }
    return true;
}

}  // namespace ovd
