/*
 * Lays out rows of caption and value, with an optional column of memos, and refills them through
 * the functions each row carries. The constructor builds the empty layout, AddRows creates the
 * controls, and AddGoToSystemSummary closes the content with the button and a stretch. FShown
 * pairs every row with its control and drives UpdateDisplay and SetHelpContexts, while FUnknown
 * holds only the texts that go back to unknown. Rows added after one of those calls are not
 * reached until the next.
 */
#include "app/pages/IdentityPanel.h"

#include "alarms/AlarmNotifier.h"
#include "app/pages/ContentPanel.h"
#include "app/pages/PageNavigation.h"
#include "app/pages/RPSFrm.h"
#include "app/pages/SchematicValues.h"
#include "app/pages/ValueText.h"
#include "core/Translations.h"
#include "i18n/forms/HelpContext.h"
#include "mib/MibObject.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>

namespace ovd {

TIdentityPanel::TIdentityPanel(TRPSForm& form, const TDesign& design)
    : Panel(NewContentPanel(form, design.PanelName)), FForm(form), FDesign(design)
{
    FContent = new QVBoxLayout(Panel);
    auto* grid = new QGridLayout;
    // A default QSize is -1 by -1 and so not valid: a design that leaves MemoPanelSize alone gets
    // just the grid, and FMemos stays null.
    if (FDesign.MemoPanelSize.isValid()) {
        Panel->setMinimumSize(FDesign.MemoPanelSize);
        auto* columns = new QHBoxLayout;
        FContent->addLayout(columns);
        // The rows keep their height however tall the memos beside them grow.
        auto* left = new QVBoxLayout;
        left->addLayout(grid);
        left->addStretch(1);
        columns->addLayout(left);
        FMemos = new QVBoxLayout;
        columns->addLayout(FMemos, 1);
    } else {
        FContent->addLayout(grid);
    }
    // The captions stand right-aligned against their values.
    FRows = std::make_unique<TCaptionedRows>(Panel, grid, Qt::AlignRight | Qt::AlignVCenter);
}

// The delegated constructor finishes first, so the layout and FRows exist by the time AddRows uses
// them.
TIdentityPanel::TIdentityPanel(TRPSForm& form, const TDesign& design, std::vector<TValueRow> rows)
    : TIdentityPanel(form, design)
{
    AddRows(std::move(rows));
    AddGoToSystemSummary();
}

// A value's least width is ValueWidth when that is above 0, else ValueChars average characters: 34
// characters at 7 pixels each give 238.
void TIdentityPanel::AddRows(std::vector<TValueRow> rows)
{
    for (TValueRow& row : rows) {
        if (row.Kind == TValueRow::TKind::Memo && FMemos) {
            auto* caption = new QLabel(QString::fromLatin1(row.Caption), Panel);
            // The memo fills a panel of its own, which the layout sizes.
            auto* memoPanel = new QWidget(Panel);
            memoPanel->setObjectName(QString::fromLatin1(row.Name) + QStringLiteral("Panel"));
            auto* fill = new QVBoxLayout(memoPanel);
            fill->setContentsMargins(0, 0, 0, 0);
            auto* memo = new QPlainTextEdit(memoPanel);
            memo->setObjectName(QString::fromLatin1(row.Name));
            memo->setReadOnly(true);
            memo->setPlainText(TUnknownValueTexts::Unknown());
            fill->addWidget(memo);
            caption->setBuddy(memo);
            FMemos->addWidget(caption);
            FMemos->addWidget(memoPanel, 1);
            FShown.push_back({std::move(row), memo});
            continue;
        }
        QLabel* value = NewValueText(Panel, row.Name, TUnknownValueTexts::Unknown(), 0);
        // Room for the longest text the device keeps.
        value->setMinimumWidth(FDesign.ValueWidth > 0 ? FDesign.ValueWidth
                                                      : value->fontMetrics().averageCharWidth() * FDesign.ValueChars);
        FRows->AddRow(row.Caption, value);
        // A Kept value stays out of FUnknown, which is how it keeps its last text; Values and
        // AlignLabels pass it over for the same reason.
        if (row.Kind != TValueRow::TKind::Kept)
            FUnknown.Add(value);
        // The row is moved from here, so its caption, name and kind have to be read before this.
        FShown.push_back({std::move(row), value});
    }
}

void TIdentityPanel::AddGoToSystemSummary()
{
    GoToSystemSummary = NewGoToParentButton(FForm, Panel, "System Schematic", FDesign.GoToName, FDesign.GoToClick);
    FContent->addWidget(GoToSystemSummary, 0, Qt::AlignRight);
    FContent->addStretch(1);
}

QString DateValueText(const TMibObject* obj)
{
    // Only a 0 that has really been read means "not set"; a missing object or an unread value goes
    // on to ValueTextOf.
    if (obj && obj->GetValueIsSet() && obj->GetCardinalValue() == 0)
        return TranslateText(QStringLiteral("N/A"));
    return ValueTextOf(obj);
}

QString StartTimeText(TDateTime start)
{
    return start != 0 ? DateTimeToStr(start) : TUnknownValueTexts::Unknown();
}

QLabel* TIdentityPanel::Value(const QString& name) const
{
    // The search covers everything below Panel, so a named label that a page places there itself
    // is found too.
    return Panel->findChild<QLabel*>(name);
}

QPlainTextEdit* TIdentityPanel::Memo(const QString& name) const
{
    return Panel->findChild<QPlainTextEdit*>(name);
}

void TIdentityPanel::AlignLabels()
{
    for (QLabel* value : FUnknown.Texts())
        FForm.AlignLabels(FRows->FindCaption(value), value, nullptr);
}

void TIdentityPanel::Shown()
{
    if (FDesign.AlignOnShow)
        AlignLabels();
}

void TIdentityPanel::SetHelpContexts()
{
    if (FDesign.PageHelp)
        SetHelpContext(&FForm, FDesign.Help);
    SetHelpContext(Panel, FDesign.Help);
    for (const TShownRow& shown : FShown)
        if (shown.Row.Help != 0)
            SetHelpContext(shown.Control, shown.Row.Help);
    // The button is null until AddGoToSystemSummary has run, so a page that wants the button's own
    // topic must add it before this call.
    if (GoToSystemSummary && FDesign.GoToHelp != 0)
        SetHelpContext(GoToSystemSummary, FDesign.GoToHelp);
}

// A row's Text and Hint are called only when known is true, so they may count on a registered
// device. When it is false, memos are set to the unknown text here, and a Kept row keeps its text
// but loses its hint.
void TIdentityPanel::UpdateDisplay(bool known)
{
    if (!known)
        FUnknown.ShowUnknown(FForm);
    for (const TShownRow& shown : FShown) {
        const TValueRow& row = shown.Row;
        if (row.Kind == TValueRow::TKind::Memo) {
            auto* memo = static_cast<QPlainTextEdit*>(shown.Control);
            memo->clear();
            memo->setPlainText(known ? row.Text() : TUnknownValueTexts::Unknown());
            // The first lines show, however long the text.
            memo->moveCursor(QTextCursor::Start);
            memo->ensureCursorVisible();
            // Memos end here, so a Hint given to a memo row has no effect.
            continue;
        }
        if (known)
            FForm.SetStaticText(static_cast<QLabel*>(shown.Control), row.Text());
        // An empty tooltip removes the old one, which would otherwise still tell the last known
        // value.
        if (row.Hint)
            shown.Control->setToolTip(known ? row.Hint() : QString());
    }
}

}  // namespace ovd
