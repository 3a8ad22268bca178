#pragma once
// What a map page needs of its browser window beyond what every page does: the browser's tree
// control, the main window's map-edit tool buttons while this browser holds them, and the device's
// web view opened as the tree opens it. The browser implements it beside ISystemFormBrowser.

#include <QString>

namespace ovd {

class ITreeItems;
class TNode;
class TRps;
struct TNodeClass;

// The map-edit tool button that is down.
struct TMapTool {
    enum TKind { mtCursor, mtNode, mtLabel };
    TKind Kind = mtCursor;
    // The class a node tool places.
    const TNodeClass* NodeClass = nullptr;

    bool IsPlacing() const { return Kind == mtLabel || (Kind == mtNode && NodeClass); }
};

class IMapPageBrowser {
public:
    virtual ~IMapPageBrowser() = default;
    // Null while the browser has no tree control.
    virtual ITreeItems* TreeItems() = 0;
    // The cursor tool while this browser does not hold the tool buttons.
    virtual TMapTool PlacingTool() const = 0;
    // Presses the cursor tool again.
    virtual void SelectCursorTool() = 0;
    virtual bool CanOpenWebView(const TRps& rps) const = 0;
    virtual void OpenWebView(const TRps& rps) = 0;
    // Some Pontal logs channels of the node's device or of a device below it.
    virtual bool HoldsLoggedChannels(const TNode&) const { return false; }
};

// The translated question before a hot spot and those that connect to it are deleted; it says so
// when channels of theirs are logged, whose data then goes.
QString DeleteHotSpotQuestion(bool loggedChannels);

}  // namespace ovd
