#pragma once
// One row of a Pontal group page: one channel of a member device in the page's realtime view (its
// label and live value or state) or configuration view (label and group as edits, and what the
// channel's kind configures). The values come from the member's live channel; while the channel is
// unavailable the row shows what the Pontal stored and question marks. A panel edits nothing
// itself: its edits run the page's edit flow, which asks the panel which object a control edits.

#include <QPixmap>
#include <QWidget>
#include <memory>
#include <vector>

class QLabel;
class QLineEdit;

namespace ovd {

class IChannel;
class TEditableMibObject;
class TMibObject;
class TPontalChannel;
class TRps;
class TRPSForm;

// What a channel panel asks of its page.
class IChannelPanelPage {
public:
    virtual ~IChannelPanelPage() = default;
    // The edit flow, the show operations and CanEdit.
    virtual TRPSForm& PanelForm() = 0;
    virtual void DOButtonClick(QWidget* button) = 0;
    // 0 active without a graded severity, 1 minor, 2 major, 3 critical, 4 inactive or unknown.
    virtual QPixmap BellImage(int index) const = 0;
};

// The bell of a channel alarm: by the severity while active.
constexpr int kBellInactive = 4;
int BellImageIndex(bool active, int severity);

class TChannelPanel : public QWidget {
public:
    static constexpr int kRowHeight = 35;
    static constexpr int kAlphaLabelEditWidth = 129;
    static constexpr int kGroupEditWidth = 35;
    static constexpr int kValueTextWidth = 75;
    static constexpr int kDisplayLabelWidth = 160;
    static constexpr int kValueTextHeight = 17;
    // Before a caption, and between a caption (or the display label) and its value.
    static constexpr int kCaptionGap = 17;
    static constexpr int kValueGap = 7;

    TChannelPanel(TPontalChannel& channel, IChannelPanelPage& page, QWidget* parent);
    ~TChannelPanel() override;

    TPontalChannel& Channel() const { return FChannel; }
    // The channel is available, its member online and the page allows edits.
    bool CanEditChannel() const;
    // The view as the page set it, shown; also the hint naming type, number and member.
    void UpdatePanel();
    // The editable object a control of this panel edits; null for another control.
    virtual TMibObject* GetMibObjectForControl(const QWidget* control) const;
    virtual int HelpContext() const = 0;

    bool ConfigurationView = true;

    QLabel* LabelCaption = nullptr;
    QLineEdit* AlphaLabelEdit = nullptr;
    QLabel* GroupCaption = nullptr;
    QLineEdit* GroupEdit = nullptr;
    QLabel* DisplayLabel = nullptr;

protected:
    // Which view a row control shows in.
    enum TViewOf { voConfiguration, voRealtime, voNever };

    virtual void ShowConfigurationView();
    virtual void ShowRealtimeView();
    virtual void UpdateEnabledState();
    virtual void UpdateVisibility();

    TRPSForm& Form() const { return FPage.PanelForm(); }
    IChannelPanelPage& Page() const { return FPage; }
    bool Available() const;
    // The member's live channel as that kind; null while unavailable or of another kind.
    template <class TKind>
    TKind* Live() const
    {
        return Available() ? dynamic_cast<TKind*>(LiveChannel()) : nullptr;
    }
    // The member device; null when the RPS list has none of the channel's id.
    TRps* Member() const;

    // Appends a control to the row, gap pixels after the previous one shown; wires edits and
    // combo boxes to the page's edit flow.
    template <class TControl>
    TControl* AddToRow(TControl* control, TViewOf view, int gap)
    {
        AddRowEntry(control, view, gap);
        return control;
    }
    QLabel* NewCaption(const char* text, TViewOf view);
    // A framed value text; width 0 sizes it to its text.
    QLabel* NewValueText(TViewOf view, int width = kValueTextWidth, int gap = kValueGap);
    QLineEdit* NewEdit(TViewOf view, int width, int gap = kValueGap);
    QLabel* NewBell();
    // The view a control shows in from now on.
    void SetViewOf(QWidget* control, TViewOf view);
    // The control's place in the row becomes the one after another's.
    void MoveInRow(QWidget* control, QWidget* after);
    // Places the shown controls from the left edge, each centred on the row.
    void LayoutRow();

    // Value texts: "?" when the object is missing or holds nothing yet.
    static QString ObjectText(const TMibObject* obj);
    // The object's pending state and value in the edit; "?" without an object.
    void ShowObjectInEdit(QLineEdit* edit, TMibObject* obj);
    void ShowBell(QLabel* bell, int index);

private:
    struct TRowEntry {
        QWidget* Control;
        TViewOf View;
        int Gap;
    };
    void AddRowEntry(QWidget* control, TViewOf view, int gap);
    IChannel* LiveChannel() const;

    TPontalChannel& FChannel;
    IChannelPanelPage& FPage;
    std::vector<TRowEntry> FRow;
};

// The eleven kinds of panel, as the page picks them for a channel.
enum class TChannelPanelKind {
    AnalogInput,
    DumarAnalogInput,
    AnalogOutput,
    AnalogState,
    MiniAnalogState,
    DigitalState,
    DigitalInput,
    MiniDigitalInput,
    FrequencyInput,
    DigitalOutput,
    AlarmChannel,
};

// By the live channel's kind while it is available, else by the stored type and the member's model.
TChannelPanelKind SelectChannelPanelKind(const TPontalChannel& channel);
std::unique_ptr<TChannelPanel> CreateChannelPanel(TPontalChannel& channel, IChannelPanelPage& page, QWidget* parent);

}  // namespace ovd
