/*
 * Joins its node's page list on construction and leaves it on destruction, so the node has no
 * reference to a dead page, and lets edit mode, the map browser's tool and the copy buffer decide
 * what may be placed or pasted.
 */
#include "devices/pontal/pages/PontalFrm.h"

#include "app/model/MapModel.h"
#include "app/model/NodeClassTable.h"
#include "i18n/forms/HelpContext.h"

namespace ovd {

TPontalForm::TPontalForm(QWidget* owner, TPontalNode& node, QWidget* panel, const TCommTimerFactory& timers)
    : THotSpotForm(owner, node, panel, timers), FNode(node)
{
    node.AddPage(*this);
}

TPontalForm::~TPontalForm()
{
    FNode.RemovePage(*this);
}

bool TPontalForm::IsPlacingNewItem()
{
    IMapPageBrowser* browser = MapBrowser();
    if (!EditMode() || !browser)
        return false;
    const TMapTool tool = browser->PlacingTool();
    // A node tool without a node class skips this test and is judged by IsPlacing alone.
    if (tool.Kind == TMapTool::mtNode && tool.NodeClass
        && (tool.NodeClass->ClassName == kMapNodeIdent || tool.NodeClass->ClassName == kPontalNodeIdent))
        return false;
    return tool.IsPlacing();
}

bool TPontalForm::CanPaste()
{
    const TCopiedNodeContainer* content = GetCopyNodeBuffer().GetContent();
    return EditMode() && content && (content->Kind == cnkMapLabel || content->Kind == cnkDeviceNode);
}

void TPontalForm::SetHelpContexts()
{
    SetHelpContext(this, kHelpContext);
}

}  // namespace ovd
