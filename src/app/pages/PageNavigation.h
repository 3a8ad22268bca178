#pragma once
// How a device page moves the browser: back to its node's parent (the schematic or control summary
// above the page), or down a path of child captions from a node. A model's page supplies the
// captions as its nodes store them (translated, where the model stores them translated) and, for
// a button, its caption, object name and the name its faults are reported under.

#include <QStringList>

class QPushButton;
class QWidget;

namespace ovd {

class TNode;
class TSystemForm;

// The parent of the page's node; the node itself when it has none.
TNode& ParentNodeOf(const TSystemForm& form);
// The browser goes to the node below base along captions; nothing happens when one is not found.
void GoToNodeBelow(const TSystemForm& form, TNode& base, const QStringList& captions);
// A push button under parent whose click takes the browser to the page node's parent.
QPushButton* NewGoToParentButton(TSystemForm& form, QWidget* parent, const char* caption, const char* name,
                                 const char* where);

}  // namespace ovd
