#pragma once
// The content of a "System Identification" page: caption/value pairs of what the device reports
// about itself, "?" while it is not registered, and "System Schematic" back to the device. A
// model's page gives the rows and how each value is read from its device.

#include "app/pages/CaptionedRows.h"
#include "app/pages/UnknownValueTexts.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QPushButton;
class QWidget;

namespace ovd {

class TRPSForm;

class TIdentityPanel {
public:
    struct TRow {
        const char* Caption;
        const char* Name;
        int Help;
        // The value of a registered device.
        std::function<QString()> Text;
    };

    TIdentityPanel(TRPSForm& form, const char* panelName, std::vector<TRow> rows);
    TIdentityPanel(const TIdentityPanel&) = delete;
    TIdentityPanel& operator=(const TIdentityPanel&) = delete;

    // Each caption aligned to its value; the page calls it when shown (translations change widths).
    void AlignLabels();
    void SetHelpContexts();
    void UpdateDisplay(bool registered);

    const std::vector<QLabel*>& Values() const { return FValues.Texts(); }
    QLabel* CaptionOf(const QWidget* value) const { return FRows->FindCaption(value); }

    QWidget* const Panel;
    QPushButton* GoToSystemSummary;

private:
    TRPSForm& FForm;
    std::vector<TRow> FRowDefs;
    std::unique_ptr<TCaptionedRows> FRows;
    TUnknownValueTexts FValues;
};

}  // namespace ovd
