/*
 * Moves the browser to a node found from the page's own node, doing nothing when the form has no
 * browser.
 */
#include "app/pages/PageNavigation.h"

#include "app/pages/SystemFrm.h"
#include "devices/framework/Node.h"
#include "platform/Guarded.h"

#include <QPushButton>

namespace ovd {

TNode& ParentNodeOf(const TSystemForm& form)
{
    TNode* parent = form.Node().GetParent();
    return parent ? *parent : form.Node();
}

void GoToNodeBelow(const TSystemForm& form, TNode& base, const QStringList& captions)
{
    // The walk starts at base itself, so empty captions lead to base; a miss at any level returns
    // before the browser has moved.
    TNode* node = &base;
    for (const QString& caption : captions) {
        node = node->FindChild(caption);
        if (!node)
            return;
    }
    if (form.Browser())
        form.Browser()->GoToNode(*node);
}

QPushButton* NewGoToParentButton(TSystemForm& form, QWidget* parent, const char* caption, const char* name,
                                 const char* where)
{
    auto* button = new QPushButton(QString::fromLatin1(caption), parent);
    button->setObjectName(QString::fromLatin1(name));
    // With form as the context object, Qt drops the connection when the form is destroyed, before
    // the captured reference could dangle.
    QObject::connect(button, &QPushButton::clicked, &form, [&form, where] {
        RunGuarded(where, [&form] {
            if (form.Browser())
                form.Browser()->GoToNode(ParentNodeOf(form));
        });
    });
    return button;
}

}  // namespace ovd
