#pragma once
// The base of every Fyrna device page: binds the page to the Fyrna device of its node and follows
// the device when polling finds another release and the device object is replaced. It has no
// controls of its own.

#include "app/pages/RPSFrm.h"
#include "core/Exception.h"

#include <initializer_list>

namespace ovd {

class TFyrna;

// A page of a Fyrna device opened on a node that is no Fyrna device's.
class EFyrnaPageError : public Exception {
public:
    using Exception::Exception;
};

class TFyrnaForm : public TRPSForm {
    Q_OBJECT
public:
    // Raises EFyrnaPageError unless node is a device node of a Fyrna device object.
    TFyrnaForm(QWidget* owner, TNode& node, QWidget* parentControl);

    TRps& GetRps() const override;
    TFyrna& GetFyrna() const { return *FFyrna; }
    void RpsMessage(TMessage& message) override;

protected:
    // Pages that keep drawings bound to the device extend it.
    virtual void RpsReplaced(TRps& next);
    // The browser goes to the node at base's path followed by the captions (the page nodes'
    // fixed captions); nothing happens when a caption is not found.
    void GoToNodeBelow(TNode& base, std::initializer_list<const char*> captions);
    // The parent of the page's node: the device node, or "Control Processes" for a process page.
    TNode& ParentNode() const;

    // Not owned.
    TFyrna* FFyrna;
};

}  // namespace ovd
