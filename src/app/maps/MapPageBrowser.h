#pragma once
// What a map page needs of its browser window beyond what every page does: the browser's tree
// control, the main window's map-edit tool buttons while this browser holds them, and the device's
// web view opened as the tree opens it. The browser implements it beside ISystemFormBrowser.

namespace ovd {

class ITreeItems;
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
};

}  // namespace ovd
