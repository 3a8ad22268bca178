/*
 * Keeps pointers to value labels, whether built here or handed in, so that one call can put them
 * all back to "?" through the form.
 */
#include "app/pages/UnknownValueTexts.h"

#include "app/pages/CaptionedRows.h"
#include "app/pages/RPSFrm.h"
#include "app/pages/ValueText.h"

#include <QLabel>

namespace ovd {

QLabel* TUnknownValueTexts::AddRow(TCaptionedRows& rows, const char* caption, const char* name, int minimumWidth)
{
    QLabel* text = NewValueText(rows.Panel(), name, Unknown(), minimumWidth);
    rows.AddRow(caption, text);
    return Add(text);
}

QLabel* TUnknownValueTexts::Add(QLabel* text)
{
    // Only the pointer is stored, so a label must outlive its entry here.
    FTexts.push_back(text);
    return text;
}

void TUnknownValueTexts::ShowUnknown(TRPSForm& form) const
{
    for (QLabel* text : FTexts)
        form.SetStaticText(text, Unknown());
}

}  // namespace ovd
