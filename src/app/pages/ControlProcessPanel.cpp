/*
 * Builds a page of captioned settings and values with command buttons beneath, and keeps its size
 * fitted to its texts. The constructor makes a vertical layout whose first item is the grid of
 * rows; the Add methods fill the grid and bind settings to Edits, while buttons are appended below
 * it. Finish adds the stretch and the Control Functions button, so it comes after the last
 * AddButton. At each refresh the texts are set first and FitContent runs last, because it measures
 * them.
 */
#include "app/pages/ControlProcessPanel.h"

#include "app/controls/OurComboBox.h"
#include "app/controls/OurDateTimePicker.h"
#include "app/pages/ContentPanel.h"
#include "app/pages/PageNavigation.h"
#include "app/pages/RPSFrm.h"
#include "core/Format.h"
#include "platform/Guarded.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace ovd {
namespace {

QWidget* NewProcessContentPanel(TRPSForm& form, const char* panelName)
{
    QWidget* panel = NewContentPanel(form, panelName);
    auto* content = new QVBoxLayout(panel);
    // The grid must stay the first item of this layout, since RowsGridOf casts item 0 to it.
    content->addLayout(new QGridLayout);
    return panel;
}

QLabel* NewStatusText(QWidget* panel)
{
    auto* status = new QLabel(TUnknownValueTexts::Unknown(), panel);
    status->setObjectName(QStringLiteral("StatusText"));
    status->setFrameShape(QFrame::Panel);
    status->setFrameShadow(QFrame::Sunken);
    status->setAlignment(Qt::AlignCenter);
    return status;
}

QVBoxLayout* ContentLayoutOf(QWidget* panel)
{
    return static_cast<QVBoxLayout*>(panel->layout());
}

QGridLayout* RowsGridOf(QWidget* panel)
{
    return static_cast<QGridLayout*>(ContentLayoutOf(panel)->itemAt(0)->layout());
}

}  // namespace

// ContentPanel is declared first and so is built first; the status text, the button, the rows and
// the content layout all take it.
TControlProcessPanel::TControlProcessPanel(TRPSForm& form, const char* panelName)
    : ContentPanel(NewProcessContentPanel(form, panelName)),
      StatusText(NewStatusText(ContentPanel)),
      ControlFunctionsButton(NewGoToParentButton(form, ContentPanel, "Control Functions", "GoToControlFunctions",
                                                 "TControlProcessPanel.ControlFunctionsClick")),
      Rows(ContentPanel, RowsGridOf(ContentPanel)),
      Edits(form),
      FForm(form),
      FContentLayout(ContentLayoutOf(ContentPanel))
{
}

void TControlProcessPanel::AddCell(const char* caption, const char* name, QWidget* control, TEditCells::TKind kind,
                                   TEditCells::TObjectOf object)
{
    control->setObjectName(QString::fromLatin1(name));
    Rows.AddRow(caption, control);
    Edits.Bind(control, kind, std::move(object));
}

TOurComboBox* TControlProcessPanel::AddCombo(const char* caption, const char* name, TEditCells::TObjectOf object)
{
    auto* combo = new TOurComboBox(ContentPanel);
    combo->setMinimumWidth(kValueWidth);
    // Its items come from the device once registered, after the page was first shown with "?": it
    // widens for them (a longer language's words).
    combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    AddCell(caption, name, combo, TEditCells::TKind::Combo, std::move(object));
    return combo;
}

QLineEdit* TControlProcessPanel::AddEdit(const char* caption, const char* name, TEditCells::TObjectOf object)
{
    auto* edit = new QLineEdit(ContentPanel);
    edit->setFixedWidth(kValueWidth);
    AddCell(caption, name, edit, TEditCells::TKind::Text, std::move(object));
    return edit;
}

// The row's control is the holder, not the picker, so Rows.FindCaption finds the caption by the
// picker's parent and returns null for the picker itself. Edits is bound to the picker directly,
// which is why AddCell is not used here.
TOurDateTimePicker* TControlProcessPanel::AddPicker(const char* caption, const char* name,
                                                    TEditCells::TObjectOf object, bool date, QLabel*& cover,
                                                    const char* coverName)
{
    // The cover lies over the picker in one stack; shown in front, the picker is hidden behind it.
    auto* holder = new QWidget(ContentPanel);
    auto* stack = new QStackedLayout(holder);
    // The default mode shows just the current widget; StackAll keeps both visible, and their
    // stacking order decides which one is seen.
    stack->setStackingMode(QStackedLayout::StackAll);
    stack->setContentsMargins(0, 0, 0, 0);
    auto* picker = new TOurDateTimePicker(holder);
    picker->setObjectName(QString::fromLatin1(name));
    picker->setDisplayFormat(date ? GetFormatSettings().ShortDateFormat : QStringLiteral("HH:mm"));
    picker->setCalendarPopup(date);
    picker->setFixedWidth(kValueWidth);
    cover = new QLabel(TUnknownValueTexts::Unknown(), holder);
    cover->setObjectName(QString::fromLatin1(coverName));
    // A label paints no background by default, and the picker would show through it.
    cover->setAutoFillBackground(true);
    QPalette palette = cover->palette();
    // The cover takes the Base colour of input fields as its background, so that it looks like an
    // empty field with greyed text.
    palette.setColor(QPalette::Window, palette.color(QPalette::Base));
    palette.setColor(QPalette::WindowText, palette.color(QPalette::Dark));
    cover->setPalette(palette);
    cover->setFixedWidth(kValueWidth);
    stack->addWidget(picker);
    stack->addWidget(cover);
    Rows.AddRow(caption, holder);
    Edits.Bind(picker, date ? TEditCells::TKind::Date : TEditCells::TKind::Time, std::move(object));
    return picker;
}

QLabel* TControlProcessPanel::AddValue(const char* caption, const char* name)
{
    return Values.AddRow(Rows, caption, name, kValueWidth);
}

void TControlProcessPanel::AddStatus()
{
    Rows.AddRow("Status", StatusText);
}

QPushButton* TControlProcessPanel::AddButton(const char* caption, const char* name, std::function<void()> click)
{
    auto* button = new QPushButton(QString::fromLatin1(caption), ContentPanel);
    button->setObjectName(QString::fromLatin1(name));
    button->setEnabled(false);
    // The form as context ends the connection when the form goes. The lambda keeps name as a bare
    // pointer, so the string must outlive the button, as a literal does.
    QObject::connect(button, &QPushButton::clicked, &FForm,
                     [name, click = std::move(click)] { RunGuarded(name, click); });
    FContentLayout->addWidget(button, 0, Qt::AlignLeft);
    return button;
}

// Raising matters as well as showing, as a visible cover could still lie behind its picker.
void TControlProcessPanel::ShowCovers(std::initializer_list<QLabel*> covers, bool shown)
{
    for (QLabel* cover : covers) {
        cover->setVisible(shown);
        if (shown)
            cover->raise();
        else
            cover->lower();
    }
}

void TControlProcessPanel::Finish()
{
    // The stretch takes the spare height, which holds the rows and command buttons at the top and
    // the next button at the foot.
    FContentLayout->addStretch();
    FContentLayout->addWidget(ControlFunctionsButton, 0, Qt::AlignLeft);
    FForm.ScrollPanel->adjustSize();
}

void TControlProcessPanel::FitContent()
{
    QWidget* page = FForm.ScrollPanel;
    // A text set in this refresh reaches the page's size hint only through the layouts' requests
    // still waiting: without them it would fit at the next refresh, which need never come.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // The first call records the laid-out size before any resize here, so it has to come after
    // Finish has sized the page.
    if (!FDesignedSize.isValid())
        FDesignedSize = page->size();
    // Width and height are bounded separately. Laid out 400 wide, a page whose texts need 450
    // grows to 450; when they later need 380 it returns to 400, or stays at 450 under KeepWidest.
    const QSize fitted = page->sizeHint().expandedTo(Fit == TFit::KeepWidest ? page->size() : FDesignedSize);
    if (fitted == page->size())
        return;
    page->resize(fitted);
    FForm.UpdateScrollBars();
}

void TControlProcessPanel::ShowStatus(int code)
{
    // Only the low eight bits of the code are passed on, so 256 would show as 0.
    FForm.DisplayState(StatusText, static_cast<std::uint8_t>(code));
}

void TControlProcessPanel::ShowUnknown()
{
    ShowStatus(0);
    Edits.ShowUnknown();
    Values.ShowUnknown(FForm);
}

}  // namespace ovd
