// The Lisko's alarm configuration page through its widgets: the grid's columns and captions, the
// cells before and after registration (lamp, threshold with its units, fitted, urgency, latched),
// a threshold edited in place where a Fitted cell opens nothing, the Reset button's guard and
// confirmed click, and the grid widened by its scroll bar on a page lower than the whole grid.

#include "LiskoPagesWorld.h"
#include "../../../app/browser/ModalAnswer.h"

#include "devices/lisko/LiskoAlarmResetElement.h"
#include "devices/lisko/LiskoAlarms.h"
#include "devices/lisko/pages/LiskoAlarmConfigurationFrm.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace ovd::test {
namespace {

// Writes values straight into the device's alarm state objects, calls NotifyValuesChanged so that
// an open page takes them up, and then reads the grid's cells and the Reset button back. The
// fixture fits alarms and clicks cells; Online() has to come before real values are expected,
// since cells of an unregistered device read "?". One number serves both as alarm code and as grid
// row: Cell and CellRect count rows from 1 and take the column first.
const QStringList kAlarmPage{QStringLiteral("Alarm Configuration")};
constexpr int kHighLoadRow = 3;
constexpr int kMonitorFailRow = 11;
constexpr int kMainsFailAlarmRow = 15;

class LiskoAlarmConfigurationPage : public LiskoPagesWorld {
protected:
    TLiskoAlarmState& Alarm(int code) { return Rps->Alarms->GetAlarmState(code); }
    // The alarm fitted at that place of the device's tables, active or not.
    void Fit(int code, int position, bool active)
    {
        // A fitted position turns the Fitted cell to "Yes"; a row never passed through here reads
        // "No" with its urgency and latched cells blank.
        Alarm(code).SetFittedPosition(position);
        Alarm(code).ActiveObject->SetBooleanValue(active);
    }
    static void Click(const TLiskoAlarmConfigurationForm& page, int col, int row)
    {
        // A table gets its mouse events through its viewport, so the click goes there and not to
        // the table widget itself.
        QTest::mouseClick(page.AlarmTable->viewport(), Qt::LeftButton, {}, page.Grid->CellRect(col, row).center());
    }
};

TEST_F(LiskoAlarmConfigurationPage, ColumnsCaptionsAndTheCellsBeforeAndAfterRegistration)
{
    TLiskoAlarmConfigurationForm& page = Open<TLiskoAlarmConfigurationForm>(kAlarmPage, {760, 700});
    Enable(QStringLiteral("LK-1"));
    Rps->NotifyValuesChanged();
    QTableWidget* table = page.AlarmTable;
    ASSERT_EQ(table->columnCount(), 5);
    EXPECT_EQ(table->rowCount(), 24);
    // The design widths are scaled by the page's own DPI, so the check holds on any screen; a
    // column may be wider than designed but not narrower.
    const std::vector<int> widths = ScaledColumnWidths(TLiskoAlarmConfigurationForm::kDesignWidths, page.logicalDpiX());
    const QStringList headers{"Alarm Name", "Threshold", "Fitted", "Urgency", "Latched"};
    for (int c = 0; c < 5; ++c) {
        EXPECT_GE(table->columnWidth(c), widths[static_cast<size_t>(c)]);
        EXPECT_EQ(table->horizontalHeaderItem(c)->text(), headers[c]);
    }
    for (int row = 1; row <= 24; ++row) {
        EXPECT_EQ(page.Cell(0, row).Text, Alarm(row).GetDisplayName());
        EXPECT_EQ(page.Cell(0, row).Led, 0);
        for (int col = 2; col <= 4; ++col)
            EXPECT_EQ(page.Cell(col, row).Text, "?");
        // Only rows 3 to 6 carry a threshold. Row 3 reads "?" while its value is unknown, but row
        // 7 is blank from the start because no value will ever come.
        EXPECT_EQ(page.Cell(1, row).Text, row >= 3 && row <= 6 ? "?" : "") << row;
    }

    Online();
    Fit(kHighLoadRow, 1, true);
    Fit(kMonitorFailRow, 2, false);
    Alarm(kHighLoadRow).ThresholdObject->SetRealValue(58.5f);
    Rps->NotifyValuesChanged();
    const auto texts = [&](int row) {
        QStringList t;
        for (int col = 1; col <= 4; ++col)
            t << page.Cell(col, row).Text;
        return t;
    };
    EXPECT_EQ(texts(kHighLoadRow), (QStringList{"58.5 V", "Yes", "Urgent", "No"}));
    EXPECT_EQ(page.Cell(0, kHighLoadRow).Led, 1);
    // A fitted alarm that is not active: the texts are filled in as for an active one and only the
    // lamp stays at 0. Its threshold is blank since row 11 lies outside 3 to 6.
    EXPECT_EQ(texts(kMonitorFailRow), (QStringList{"", "Yes", "Urgent", "Yes"}));
    EXPECT_EQ(page.Cell(0, kMonitorFailRow).Led, 0);
    EXPECT_EQ(texts(8), (QStringList{"", "No", "", ""}));
    EXPECT_EQ(page.Cell(1, kHighLoadRow).Color, page.GetStateColor(TEditableItemState::pcsNormal));
}

TEST_F(LiskoAlarmConfigurationPage, OnlyAThresholdCellOpensItsEditBoxOnASecondClick)
{
    Online();
    TLiskoAlarmConfigurationForm& page = Open<TLiskoAlarmConfigurationForm>(kAlarmPage, {760, 700});
    Fit(kHighLoadRow, 1, false);
    Alarm(kHighLoadRow).ThresholdObject->SetRealValue(58.5f);
    Rps->NotifyValuesChanged();
    Focus(page.AlarmTable);
    // Two clicks are what opens an editable cell, so both are made on the Fitted column before
    // concluding that it cannot be edited.
    Click(page, 2, kHighLoadRow);
    Click(page, 2, kHighLoadRow);
    EXPECT_FALSE(page.Grid->IsOpen());
    // The first click on the threshold only moves to the cell; the next one on the same cell opens
    // the box.
    Click(page, 1, kHighLoadRow);
    EXPECT_FALSE(page.Grid->IsOpen());
    Click(page, 1, kHighLoadRow);
    ASSERT_TRUE(page.Grid->IsOpen());
    // The box holds the bare number, while the closed cell adds the unit: "58.5" here against
    // "58.5 V".
    EXPECT_EQ(page.EditBox->text(), "58.5");
    // Without the selection the typed digits would be added to the old text instead of replacing
    // it.
    page.EditBox->selectAll();
    QTest::keyClicks(page.EditBox, QStringLiteral("57"));
    QTest::keyClick(page.EditBox, Qt::Key_Return);
    EXPECT_FALSE(page.Grid->IsOpen());
    const TEditableMibObject& threshold = *Alarm(kHighLoadRow).ThresholdObject;
    // Return leaves the new threshold pending on the alarm's object, and the cell takes the
    // pending colour without a further NotifyValuesChanged.
    EXPECT_EQ(threshold.GetState(), TEditableItemState::pcsPending);
    EXPECT_EQ(page.Cell(1, kHighLoadRow).Color, page.GetStateColor(TEditableItemState::pcsPending));

    // Without the edit right nothing opens.
    Main->User.SetRight(ar_ConfigChanges, false);
    Click(page, 1, 4);
    Click(page, 1, 4);
    EXPECT_FALSE(page.Grid->IsOpen());
}

TEST_F(LiskoAlarmConfigurationPage, ResetWaitsForAnActiveLatchedAlarmAndAsksFirst)
{
    Online();
    TLiskoAlarmConfigurationForm& page = Open<TLiskoAlarmConfigurationForm>(kAlarmPage);
    // This alarm is active but does not count as latched, so it must not enable the button; row
    // 11, fitted below, is latched and does.
    Fit(kMainsFailAlarmRow, 1, true);
    Rps->NotifyValuesChanged();
    EXPECT_FALSE(page.ResetButton->isEnabled());
    EXPECT_EQ(page.ResetButton->toolTip(), "There are no latched alarms currently active.");
    Fit(kMonitorFailRow, 2, true);
    Rps->NotifyValuesChanged();
    EXPECT_TRUE(page.ResetButton->isEnabled());
    EXPECT_EQ(page.ResetButton->toolTip(), "Reset latched alarms.");

    QStringList question;
    // The answer is arranged before the click, because a modal question keeps click() from
    // returning until it is answered.
    AnswerNextModal(QStringLiteral("No"), &question);
    page.ResetButton->click();
    EXPECT_TRUE(question.join(QString()).contains("Reset all latched alarms?"));
    EXPECT_FALSE(Rps->AlarmReset->IsResetting());
    AnswerNextModal(QStringLiteral("Yes"));
    page.ResetButton->click();
    EXPECT_TRUE(Rps->AlarmReset->IsResetting());
    // No notification comes between the click and this check, so the page itself must disable the
    // button as soon as the reset starts.
    EXPECT_FALSE(page.ResetButton->isEnabled());
    EXPECT_EQ(page.ResetButton->toolTip(), "Cannot reset alarms because the latched alarms are being reset.");
}

TEST_F(LiskoAlarmConfigurationPage, ALowPageScrollsTheGridAndWidensItByTheScrollBar)
{
    const int scrollBar = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    TLiskoAlarmConfigurationForm& tall = Open<TLiskoAlarmConfigurationForm>(kAlarmPage, {900, 900});
    Rps->NotifyValuesChanged();
    // Taken while the scroll bar is off, so that the low page's width can be checked as exactly
    // this plus the scroll bar's extent.
    const int designed = tall.AlarmTable->width();
    EXPECT_EQ(tall.AlarmTable->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_GE(tall.AlarmTable->height(), tall.AlarmTable->horizontalHeader()->height() + 24 * tall.AlarmTable->rowHeight(0));

    TLiskoAlarmConfigurationForm& low = Open<TLiskoAlarmConfigurationForm>(kAlarmPage, {900, 300});
    Rps->NotifyValuesChanged();
    EXPECT_EQ(low.AlarmTable->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(low.AlarmTable->width(), designed + scrollBar);
    // The grid alone gives up height: the content still fits the 300 pixels asked for, and the
    // Reset button stays within it.
    EXPECT_LE(low.ContentPanel->height(), 300);
    EXPECT_LE(low.ResetButton->geometry().bottom(), low.ContentPanel->height());
}

}  // namespace
}  // namespace ovd::test
