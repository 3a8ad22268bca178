/*
 * Adapts the kit's identity form to the four models, handing it the page's panel settings and
 * keeping direct pointers to its panel and button for the pages to use.
 */
#include "devices/ryndo/pages/RyndoValuePage.h"

#include <QLabel>
#include <QPushButton>

namespace ovd {

template <class TBase>
TRyndoValuePageOf<TBase>::TRyndoValuePageOf(QWidget* owner, TNode& node, QWidget* parentControl,
                                             const char* panelName, QSize panelSize, int helpContext, int valueWidth)
    : TIdentityFormOf<TBase>(owner, node, parentControl,
                             {.PanelName = panelName,
                              .Help = helpContext,
                              .PageHelp = true,
                              .ValueWidth = valueWidth,
                              .MemoPanelSize = panelSize,
                              .GoToClick = "TRyndoValuePage.GoToSystemSummaryClick"})
{
    ContentPanel = FPanel.Panel;
}

// The base call creates the button, so the pointer is copied after it and stays null until then.
template <class TBase>
void TRyndoValuePageOf<TBase>::AddGoToSystemSummary()
{
    TIdentityFormOf<TBase>::AddGoToSystemSummary();
    GoToSystemSummary = FPanel.GoToSystemSummary;
}

template <class TBase>
QLabel* TRyndoValuePageOf<TBase>::Caption(const QString& name) const
{
    // Captions are found by widget, not by name, so the value is looked up first.
    const QLabel* value = Value(name);
    return value ? FPanel.CaptionOf(value) : nullptr;
}

// The header declares these extern, so the pages rely on the instantiations made here.
template class TRyndoValuePageOf<TGelvoForm>;
template class TRyndoValuePageOf<THestaForm>;
template class TRyndoValuePageOf<TKembaForm>;
template class TRyndoValuePageOf<TJarolForm>;

}  // namespace ovd
