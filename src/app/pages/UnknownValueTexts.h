#pragma once
// The read-only value texts of a device page that show "?" until the device is registered (and
// whenever it is not). A model's page supplies each text's caption, name and width, and after
// registration the text of each value; before it, one call shows them all unknown.

#include <QString>
#include <vector>

class QLabel;

namespace ovd {

class TCaptionedRows;
class TRPSForm;

class TUnknownValueTexts {
public:
    // The text shown for a value not known yet.
    static QString Unknown() { return QStringLiteral("?"); }

    // A sunken value text reading "?" in a new captioned row.
    QLabel* AddRow(TCaptionedRows& rows, const char* caption, const char* name, int minimumWidth);
    // A text made elsewhere joins the list.
    QLabel* Add(QLabel* text);
    // Every text "?", set as the page sets its static texts.
    void ShowUnknown(TRPSForm& form) const;
    const std::vector<QLabel*>& Texts() const { return FTexts; }

private:
    std::vector<QLabel*> FTexts;
};

}  // namespace ovd
