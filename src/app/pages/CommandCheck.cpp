/*
 * Puts a check's outcome on a button, replacing its previous enabled state and tooltip.
 */
#include "app/pages/CommandCheck.h"

#include <QAbstractButton>

namespace ovd {

void ShowCommandCheck(QAbstractButton* button, const TCommandCheck& check)
{
    button->setEnabled(check.Allowed);
    button->setToolTip(check.Hint);
}

}  // namespace ovd
