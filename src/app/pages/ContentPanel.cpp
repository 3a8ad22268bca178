/*
 * Fills a form's scroll panel with one named widget, whose own layout is left to the caller;
 * ScrollPanel must have no layout beforehand.
 */
#include "app/pages/ContentPanel.h"

#include "app/pages/RPSFrm.h"

#include <QVBoxLayout>

namespace ovd {

QWidget* NewContentPanel(TRPSForm& form, const char* name)
{
    auto* scrollLayout = new QVBoxLayout(form.ScrollPanel);
    scrollLayout->setContentsMargins(0, 0, 0, 0);
    auto* panel = new QWidget(form.ScrollPanel);
    panel->setObjectName(QString::fromLatin1(name));
    scrollLayout->addWidget(panel);
    return panel;
}

}  // namespace ovd
