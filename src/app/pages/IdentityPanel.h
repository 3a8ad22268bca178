#pragma once
// The content of a read-only value page ("System Identification", the Ryndo "Batteries"): rows of
// caption and value, "?" while the device is not registered, and "System Schematic" back to the
// device. A model's page gives a table of rows, each with how its value is read from the device,
// and its design (names, help topics, widths); the panel does the rest.

#include "app/pages/CaptionedRows.h"
#include "app/pages/UnknownValueTexts.h"
#include "core/DateTime.h"

#include <QSize>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace ovd {

class TMibObject;
class TRPSForm;

// A date that the device holds as 0 until someone sets it ("Run Up Date"): "N/A" then, rather
// than 1 Jan 1970; else its display text ("?" while unknown).
QString DateValueText(const TMibObject* obj);
// The time the device last started ("Last Reset On"), 0 until its seconds-on counter has been read:
// "?" then, rather than a date in 1899.
QString StartTimeText(TDateTime start);

struct TValueRow {
    enum class TKind {
        Text,
        // A memo in a column beside the texts; reads the single line "?" while unknown.
        Memo,
        // Keeps its last text while the device is not registered.
        Kept,
    };
    const char* Caption;
    const char* Name;
    // The value of a registered device.
    std::function<QString()> Text;
    TKind Kind = TKind::Text;
    // The value's help topic; 0: the page's.
    int Help = 0;
    // The value's hint while known (a text that may be longer than its box); null: none.
    std::function<QString()> Hint = nullptr;
};

class TIdentityPanel {
public:
    struct TDesign {
        const char* PanelName;
        // The help topic of the panel; of the page too where PageHelp is set.
        int Help;
        bool PageHelp = false;
        // The width of each value: in average characters, or in pixels where ValueWidth is set.
        int ValueChars = 34;
        int ValueWidth = 0;
        // The least size of the panel; memos go in a column beside the rows where it is set.
        QSize MemoPanelSize = {};
        const char* GoToName = "GoToSystemSummary";
        const char* GoToClick = "TIdentityForm.GoToSystemSummaryClick";
        // The button's help topic; 0: the panel's.
        int GoToHelp = 0;
        // The captions aligned again each time the page shows (translated captions change widths).
        bool AlignOnShow = false;
    };

    // The panel without rows, for a page that adds its rows and the button itself.
    TIdentityPanel(TRPSForm& form, const TDesign& design);
    // The panel with its rows and the button under them.
    TIdentityPanel(TRPSForm& form, const TDesign& design, std::vector<TValueRow> rows);
    TIdentityPanel(const TIdentityPanel&) = delete;
    TIdentityPanel& operator=(const TIdentityPanel&) = delete;

    // Rows in order: texts in the grid, memos stacked beside it.
    void AddRows(std::vector<TValueRow> rows);
    // The button back to the schematic, under what the panel holds.
    void AddGoToSystemSummary();

    // Each caption aligned to its value; a page calls it when shown (translations change widths).
    void AlignLabels();
    // The page is shown: the captions aligned where the design asks it.
    void Shown();
    void SetHelpContexts();
    // Every row's text, or "?" unless known.
    void UpdateDisplay(bool known);

    // The texts that read "?" until known, in the order of the page.
    const std::vector<QLabel*>& Values() const { return FUnknown.Texts(); }
    QLabel* CaptionOf(const QWidget* value) const { return FRows->FindCaption(value); }
    // The value text or memo of that name; null when the panel has none.
    QLabel* Value(const QString& name) const;
    QPlainTextEdit* Memo(const QString& name) const;
    QVBoxLayout* Content() const { return FContent; }

    QWidget* const Panel;
    QPushButton* GoToSystemSummary = nullptr;

private:
    struct TShownRow {
        TValueRow Row;
        QWidget* Control;
    };

    TRPSForm& FForm;
    const TDesign FDesign;
    QVBoxLayout* FContent;
    QVBoxLayout* FMemos = nullptr;
    std::unique_ptr<TCaptionedRows> FRows;
    std::vector<TShownRow> FShown;
    TUnknownValueTexts FUnknown;
};

}  // namespace ovd
