#pragma once
// The child window of the main window that holds one browser: its status bar with the page's
// status text and data age, its own bookkeeping of the maximised state (so that captions, status
// bars and remembered bounds stay right as the operator maximises, restores, tiles and switches
// windows), and the mirroring of its status into the main window's status bar while its own bar
// is hidden.

#include "app/main/MainWindowServices.h"
#include "forms/MultilingualFrm.h"

#include <QRect>
#include <memory>

class QLabel;
class QMdiSubWindow;
class QStatusBar;

namespace ovd {

class TBrowserForm;
class TBrowserFormState;
class TMainForm;
class TReader;
class TWriter;

// One browser window's record in the window-layout file.
class TMDIContainerFormState {
public:
    static inline const QString kClassName = QStringLiteral("TMDIContainerFormState");
    // The record after its identifier. Raises EStreamError descendants.
    static std::unique_ptr<TMDIContainerFormState> CreateFromReader(TReader& reader);
    void SaveToWriter(TWriter& writer) const;

    // 0 normal, 1 minimised, 2 maximised.
    int WindowState = 0;
    // The bounds of the normal state.
    int Top = 0;
    int Left = 0;
    int Height = 0;
    int Width = 0;
    bool StatusBarVisible = true;
    std::unique_ptr<TBrowserFormState> BrowserFormState;
};

class TMDIContainerForm : public TMultilingualForm, public IMainFormBrowser {
    Q_OBJECT
public:
    enum TTrackedState : int { wsNormal = 0, wsMinimised = 1, wsMaximised = 2 };

    // A new window at the default position in the normal state.
    static TMDIContainerForm* Create(TMainForm& owner);
    // A new window maximised, without its own status bar.
    static TMDIContainerForm* CreateDefault(TMainForm& owner);
    static TMDIContainerForm* CreateFromState(TMainForm& owner, bool keepDefaultPosition,
                                              const TMDIContainerFormState& state);
    ~TMDIContainerForm() override;

    std::unique_ptr<TMDIContainerFormState> CaptureState();
    TBrowserForm& BrowserForm() const { return *FBrowserForm; }
    QMdiSubWindow* SubWindow() const;

    void SetTitle(const QString& title);
    QString Title() const { return FTitle; }
    void ApplyCaption();
    // dataAge in days, -1 for none.
    void ShowStatus(const QString& text, double dataAge);
    void SetStatusBarVisible(bool value);
    bool StatusBarVisible() const { return FStatusBarVisible; }
    void MirrorStatus();
    int TrackedWindowState() const { return FTrackedWindowState; }
    QRect RestoreBounds() const { return FRestoreBounds; }
    void BeforeMaximise();
    void Restored(bool restoreBoundsToo);
    void Minimised();
    void CheckMaximised();
    void LayoutStatusPanels();
    static QString FormatDataAge(double dataAge);

    QStatusBar* BrowserStatusBar = nullptr;
    QLabel* StatusPanel = nullptr;
    QLabel* DataAgePanel = nullptr;

    // IMainFormBrowser
    bool SetEditMode(bool editing) override;
    void EndEditMode() override;
    bool CanGo(TDirection direction) const override;
    void Go(TDirection direction) override;
    bool TreeShown() const override;
    bool PageShown() const override;
    void ToggleTreeView() override;
    void TogglePageView() override;
    bool BannerShown() const override;
    void SetBannerShown(bool shown) override;
    bool StatusBarShown() const override { return FStatusBarVisible; }
    void SetStatusBarShown(bool shown) override { SetStatusBarVisible(shown); }
    void LanguageChanged() override;
    void RefreshAlarmMarks() override;

    void reject() override {}

protected:
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void SetHelpContexts() override;

private:
    TMDIContainerForm(TMainForm& owner, const TBrowserFormState* state);
    static TMDIContainerForm* AddToArea(TMainForm& owner, TMDIContainerForm* form);
    void WindowStateChanged(Qt::WindowStates oldState, Qt::WindowStates newState);
    bool IsActiveWindow() const;

    TMainForm& FOwner;
    TBrowserForm* FBrowserForm = nullptr;
    bool FStatusBarVisible = true;
    int FTrackedWindowState = wsNormal;
    QRect FRestoreBounds;
    QRect FLastNormalBounds;
    QString FTitle;
    QString FStatusText;
    QString FDataAgeText;
};

}  // namespace ovd
