#pragma once
// The read-only pages of the Gelvo, Hesta, Kemba and Jarol that list values beside their captions
// (identity, battery): each model's page gives only its rows, and each row how to read its text off
// the device. Until the device is registered every value reads "?" and each memo the single line
// "?"; a kept row holds its last text instead.

#include "app/pages/CaptionedRows.h"
#include "app/pages/UnknownValueTexts.h"
#include "devices/ryndo/pages/RyndoFrm.h"
#include "devices/ryndo/pages/RyndoPageParts.h"

#include <QSize>
#include <functional>
#include <memory>
#include <vector>

class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace ovd {

struct TRyndoValueRow {
    enum class TKind { Text, Memo, Kept };
    const char* Caption;
    const char* Name;
    // The text of a registered device.
    std::function<QString()> Text;
    TKind Kind = TKind::Text;
};

template <class TBase>
class TRyndoValuePageOf : public TBase {
public:
    // The page's content panel of that name and least size, under the help topic.
    TRyndoValuePageOf(QWidget* owner, TNode& node, QWidget* parentControl, const char* panelName, QSize panelSize,
                      int helpContext, int valueWidth);

    QWidget* ContentPanel;
    QPushButton* GoToSystemSummary = nullptr;
    // The value text or memo of that name; null when the page has none.
    QLabel* Value(const QString& name) const;
    QPlainTextEdit* Memo(const QString& name) const;
    // The caption of the value of that name; null when it has none.
    QLabel* Caption(const QString& name) const;
    // Captions in the stored degree unit read in the user's.
    void FixDegreeSigns() override;

protected:
    void Initialise() override;
    // Rows in order: texts in the left grid, memos stacked beside it.
    void AddRows(const std::vector<TRyndoValueRow>& rows);
    // The button back to the schematic, under the rows.
    void AddGoToSystemSummary();
    void SetHelpContexts() override;
    void SetScrollPanel() override;
    // Every row's text, or "?" unless registered.
    void ShowRows(bool registered);

    std::unique_ptr<TCaptionedRows> FRows;
    QVBoxLayout* FContent;

private:
    struct TShownRow {
        TRyndoValueRow Row;
        QWidget* Control;
    };
    std::vector<TShownRow> FShown;
    TUnknownValueTexts FUnknown;
    QVBoxLayout* FMemos = nullptr;
    const int FHelpContext;
    const int FValueWidth;
};

extern template class TRyndoValuePageOf<TGelvoForm>;
extern template class TRyndoValuePageOf<THestaForm>;
extern template class TRyndoValuePageOf<TKembaForm>;
extern template class TRyndoValuePageOf<TJarolForm>;

}  // namespace ovd
