#pragma once
// The page of a Pontal's channel group: one channel panel per channel of the group, in the group's
// display order, on a "Realtime" and a "Configuration" tab. Edits of labels, groups, thresholds and
// outputs become pending changes of the Pontal; an output's button offers to send them at once. In
// map edit mode the rows of the Realtime tab carry drag handles that reorder the group.

#include "app/pages/RPSFrm.h"
#include "app/pages/RpsFormState.h"
#include "devices/pontal/pages/ChannelPanel.h"

#include <memory>
#include <vector>

class QFrame;
class QLabel;
class QScrollBar;
class QTabBar;

namespace ovd {

class TPontalChildNode;
class TPontalGroup;
class TPontalRps;

class TPontalGroupFormState : public TRpsFormStateOf<TPontalGroupFormState> {
public:
    static inline const QString kClassName = QStringLiteral("TPontalGroupFormState");

    TPontalGroupFormState(bool realtimeTabShown = true, int scrollPosition = 0)
        : RealtimeTabShown(realtimeTabShown), ScrollPosition(scrollPosition)
    {
    }
    static std::unique_ptr<TRpsFormState> CreateFromStream(TReader& reader);
    QString ClassName() const override { return kClassName; }

    bool RealtimeTabShown;
    // In rows.
    int ScrollPosition;

protected:
    void WriteFields(TWriter& writer) const override;
};

// The height of the page's base panel for the rows it needs and the height its parent offers, with
// s the screen's pixels per inch div 96.
int GroupPageBaseHeight(int need, int parentHeight, int s);
// The height of the whole rows between a display area's top and bottom.
int GroupPageRowsHeight(int top, int bottom);

class TPontalGroupForm : public TRPSForm, public IChannelPanelPage {
    Q_OBJECT
public:
    static constexpr int kRealtimeTab = 0;
    static constexpr int kConfigurationTab = 1;
    static constexpr int kRealtimeHelp = 6100;
    static constexpr int kConfigurationHelp = 6110;
    static constexpr int kBaseWidth = 600;
    static constexpr int kBaseHeight = 475;
    static constexpr int kRowHeight = TChannelPanel::kRowHeight;
    static constexpr int kDragHandleWidth = 33;
    // The handle stands this far left of a row's right edge.
    static constexpr int kDragHandleInset = 200;
    static inline const QString kDragImageName = QStringLiteral("OVD2dragimage");
    static inline const QString kDragMimeType = QStringLiteral("application/x-ovidane-pontal-channel-row");

    TPontalGroupForm(QWidget* owner, TPontalChildNode& node, QWidget* parentControl);
    ~TPontalGroupForm() override;

    TRps& GetRps() const override;
    TPontalRps& Pontal() const { return *FPontal; }
    int GroupNumber() const { return FGroupNumber; }
    void UpdateAlarmIndicators() override {}
    std::unique_ptr<TRpsFormState> CreateFormState() const override;
    void ApplyFormState(const TRpsFormState& state) override;
    void RpsMessage(TMessage& message) override;

    // IChannelPanelPage
    TRPSForm& PanelForm() override { return *this; }
    void DOButtonClick(QWidget* button) override;
    QPixmap BellImage(int index) const override;

    bool RealtimeTabShown() const;
    void ShowTab(int index);
    const std::vector<TChannelPanel*>& Panels() const { return FPanels; }
    const std::vector<QFrame*>& DragHandles() const { return FDragHandles; }
    // The image of a row's drag handle; null for a row without one.
    QWidget* DragImage(int row) const;

    // Drag and drop between the rows' handle images: true when sender takes a drop of source at y.
    bool DragDropPanelDragOver(QWidget* sender, QWidget* source, int x, int y);
    void DragDropPanelDragDrop(QWidget* sender, QWidget* source);
    void DragDropPanelEndDrag();
    void TabControlChange();
    void ScrollBarChange();

    QWidget* BasePanel = nullptr;
    QFrame* TabControl = nullptr;
    QTabBar* TabBar = nullptr;
    QWidget* DisplayPanel = nullptr;
    QScrollBar* DisplayScrollBar = nullptr;
    QWidget* ChannelViewPanel = nullptr;
    QFrame* DropIndicatorPanel = nullptr;
    QPixmap Image1;

protected:
    void SetHelpContexts() override;
    void SetScrollPanel() override;
    void UpdateDisplay() override;
    void BeginEdit() override;
    void StoreEdit() override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    TPontalGroup* Group() const;
    QRect DisplayRect() const;
    void LayoutChannelPanels();
    TChannelPanel* PanelFor(TPontalChannel& channel, int index);
    void FreeChannelPanels();
    void UpdateScrollBar();
    void UpdateScrollRange();
    void UpdateDragHandle(TChannelPanel& panel, int row);
    // The first panel of an available channel that edits control, and the object it edits.
    TChannelPanel* PanelForControl(const QWidget* control, TMibObject*& object) const;
    void StoreLabelEdit(TEditableMibObject& object);

    TPontalRps* FPontal;
    const int FGroupNumber;
    std::vector<TChannelPanel*> FPanels;
    // Owned by the channel view.
    std::vector<QFrame*> FDragHandles;
    std::vector<QPixmap> FBellImages;
    bool FRebuilding = false;
    bool FFirstDisplay = true;
    bool FTabChanged = false;
    bool FUpdating = false;
    bool FDropBelow = false;
};

// The reader of the page's view state, its key in the browser and the group node's page.
void RegisterPontalGroupForm();

}  // namespace ovd
