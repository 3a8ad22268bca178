/*
 * Hosts one browser inside a subwindow of the main window and keeps its caption, status text and
 * remembered bounds in step with the subwindow's state. The factory functions construct the form,
 * AddToArea wraps it in a subwindow and connects the signals, and the factory then shows it and
 * sets the tracked state. From then on Qt's state changes arrive in WindowStateChanged, which
 * compares them with FTrackedWindowState and runs the matching transition once. Normal bounds are
 * gathered continuously by the event filter, because they can no longer be asked for once the
 * window is maximised. Status text is stored here and shown in the main window whenever this
 * window is active and its own bar is hidden.
 */
#include "app/browser/MDIContainerFrm.h"

#include "app/model/NodeList.h"
#include "app/browser/BrowserFrm.h"
#include "app/main/MainFrm.h"
#include "app/shell/AppGlobals.h"
#include "core/Reader.h"
#include "core/Translations.h"
#include "core/Writer.h"
#include "i18n/forms/HelpContext.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStatusBar>
#include <QVBoxLayout>
#include <cmath>

namespace ovd {
namespace {

constexpr int kStatusPanelWidth = 500;
constexpr int kDataAgePanelWidth = 60;
constexpr int kStatusBarSlack = 20;
constexpr int kSecondsPerDay = 86400;

}  // namespace

// The window-layout record.

std::unique_ptr<TMDIContainerFormState> TMDIContainerFormState::CreateFromReader(TReader& reader)
{
    auto state = std::make_unique<TMDIContainerFormState>();
    state->WindowState = reader.ReadInteger();
    // A state outside 0 to 2 rejects the record, and with it the whole layout file, as the error
    // passes up through TMainFormState.
    if (state->WindowState < 0 || state->WindowState > 2)
        throw EReadError(TranslateText(QStringLiteral("Invalid property value")));
    state->StatusBarVisible = reader.ReadBoolean();
    state->Top = reader.ReadInteger();
    state->Left = reader.ReadInteger();
    state->Height = reader.ReadInteger();
    state->Width = reader.ReadInteger();
    // The nested record's reader also expects its identifier to be consumed already.
    reader.ReadIdent();
    state->BrowserFormState = TBrowserFormState::CreateFromReader(reader);
    return state;
}

void TMDIContainerFormState::SaveToWriter(TWriter& writer) const
{
    writer.WriteIdent(kClassName);
    writer.WriteInteger(WindowState);
    writer.WriteBoolean(StatusBarVisible);
    writer.WriteInteger(Top);
    writer.WriteInteger(Left);
    writer.WriteInteger(Height);
    writer.WriteInteger(Width);
    // The reader expects a browser record every time, so a default one is written when there is
    // none.
    if (BrowserFormState)
        BrowserFormState->SaveToWriter(writer);
    else
        TBrowserFormState().SaveToWriter(writer);
}

// The window.

TMDIContainerForm::TMDIContainerForm(TMainForm& owner, const TBrowserFormState* state) : FOwner(owner)
{
    // Clears the dialog's window flag, so that the form can be embedded as the content of a
    // subwindow.
    setWindowFlags(Qt::Widget);
    setSizeGripEnabled(false);
    setWindowTitle(TranslateText(QStringLiteral("Loading...")));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    BrowserStatusBar = new QStatusBar(this);
    BrowserStatusBar->setObjectName(QStringLiteral("BrowserStatusBar"));
    BrowserStatusBar->setSizeGripEnabled(false);
    StatusPanel = new QLabel(BrowserStatusBar);
    StatusPanel->setObjectName(QStringLiteral("StatusPanel"));
    DataAgePanel = new QLabel(BrowserStatusBar);
    DataAgePanel->setObjectName(QStringLiteral("DataAgePanel"));
    for (QLabel* panel : {StatusPanel, DataAgePanel}) {
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        BrowserStatusBar->addWidget(panel);
    }
    // Starting widths only; LayoutStatusPanels replaces them once the real size and font are
    // known.
    StatusPanel->setFixedWidth(kStatusPanelWidth);
    DataAgePanel->setFixedWidth(kDataAgePanelWidth);
    FBrowserForm = state ? new TBrowserForm(this, *state) : new TBrowserForm(this);
    FBrowserForm->DoCreate();
    layout->addWidget(FBrowserForm, 1);
    layout->addWidget(BrowserStatusBar);
}

TMDIContainerForm::~TMDIContainerForm() = default;

TMDIContainerForm* TMDIContainerForm::AddToArea(TMainForm& owner, TMDIContainerForm* form)
{
    form->DoCreate();
    QMdiSubWindow* sub = owner.MdiArea()->addSubWindow(form);
    // Closing the subwindow frees it together with this form, its child. Pointers to the form must
    // not be kept beyond that.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->installEventFilter(form);
    connect(sub, &QMdiSubWindow::windowStateChanged, form, &TMDIContainerForm::WindowStateChanged);
    // The form is the context object, so the connection ends with it. The signal goes to every
    // browser window, hence the test that the activated one is its own.
    connect(owner.MdiArea(), &QMdiArea::subWindowActivated, form, [form](QMdiSubWindow* active) {
        if (active && active == form->SubWindow() && !ApplicationShuttingDown()) {
            form->CheckMaximised();
            form->MirrorStatus();
        }
    });
    form->FBrowserForm->UpdateCaptions();
    return form;
}

TMDIContainerForm* TMDIContainerForm::Create(TMainForm& owner)
{
    TMDIContainerForm* form = AddToArea(owner, new TMDIContainerForm(owner, nullptr));
    // The area places a subwindow when it is shown, so the geometry is worth remembering only
    // after this call.
    form->SubWindow()->show();
    form->FLastNormalBounds = form->SubWindow()->geometry();
    form->LayoutStatusPanels();
    owner.UpdateNavigation();
    return form;
}

TMDIContainerForm* TMDIContainerForm::CreateDefault(TMainForm& owner)
{
    TMDIContainerForm* form = Create(owner);
    // Taken while the window is still normal; after showMaximized the geometry would be the
    // maximised one.
    form->FRestoreBounds = form->SubWindow()->geometry();
    form->FStatusBarVisible = false;
    form->BrowserStatusBar->hide();
    // Set before maximising so that WindowStateChanged finds nothing to do and leaves
    // FRestoreBounds alone. The bar, status and caption are therefore handled by hand here.
    form->FTrackedWindowState = wsMaximised;
    form->SubWindow()->showMaximized();
    form->FTrackedWindowState = wsMaximised;
    form->MirrorStatus();
    form->ApplyCaption();
    return form;
}

TMDIContainerForm* TMDIContainerForm::CreateFromState(TMainForm& owner, bool keepDefaultPosition,
                                                      const TMDIContainerFormState& state)
{
    TMDIContainerForm* form = AddToArea(owner, new TMDIContainerForm(owner, state.BrowserFormState.get()));
    QMdiSubWindow* sub = form->SubWindow();
    const QRect bounds(state.Left, state.Top, state.Width, state.Height);
    sub->show();
    if (state.WindowState == wsNormal) {
        sub->resize(state.Width, state.Height);
        // With keepDefaultPosition the saved size is used but the window stays where the area put
        // it.
        if (!keepDefaultPosition)
            sub->move(state.Left, state.Top);
    }
    form->FRestoreBounds = bounds;
    // A normal window may have been placed elsewhere than the saved position, so its actual
    // geometry counts. Otherwise the saved bounds are the only normal ones known.
    form->FLastNormalBounds = state.WindowState == wsNormal ? sub->geometry() : bounds;
    form->FStatusBarVisible = state.StatusBarVisible;
    // FStatusBarVisible keeps the user's choice even while a maximised window hides its bar, so
    // that Restored can bring the bar back.
    form->BrowserStatusBar->setVisible(state.StatusBarVisible && state.WindowState != wsMaximised);
    if (state.WindowState == wsMaximised)
        sub->showMaximized();
    else if (state.WindowState == wsMinimised)
        sub->showMinimized();
    // The show calls above can run the transitions in WindowStateChanged, which alter these
    // members, so the saved values are put in again afterwards.
    form->FTrackedWindowState = state.WindowState;
    form->FRestoreBounds = bounds;
    form->LayoutStatusPanels();
    form->MirrorStatus();
    form->ApplyCaption();
    owner.UpdateNavigation();
    return form;
}

QMdiSubWindow* TMDIContainerForm::SubWindow() const
{
    // Null until AddToArea has put the form into a subwindow, which then becomes its parent.
    return qobject_cast<QMdiSubWindow*>(parentWidget());
}

std::unique_ptr<TMDIContainerFormState> TMDIContainerForm::CaptureState()
{
    auto state = std::make_unique<TMDIContainerFormState>();
    state->StatusBarVisible = FStatusBarVisible;
    state->WindowState = FTrackedWindowState;
    // A maximised or minimised frame does not have the normal bounds, so the remembered ones are
    // recorded in those states.
    const QRect bounds = FTrackedWindowState != wsNormal || !SubWindow() ? FRestoreBounds : SubWindow()->geometry();
    state->Top = bounds.top();
    state->Left = bounds.left();
    state->Height = bounds.height();
    state->Width = bounds.width();
    state->BrowserFormState = FBrowserForm->CreateFormState();
    return state;
}

void TMDIContainerForm::SetTitle(const QString& title)
{
    // The browser form pointer is still null while that form is being constructed, so a title set
    // at that time is dropped. AddToArea calls UpdateCaptions later.
    if (!FBrowserForm || title == FTitle)
        return;
    FTitle = title;
    ApplyCaption();
}

void TMDIContainerForm::ApplyCaption()
{
    // The caption is blanked only when the window is maximised and the banner shows; FTitle keeps
    // the text for when either changes.
    const bool hidden = FTrackedWindowState == wsMaximised && FBrowserForm && FBrowserForm->BannerVisible();
    const QString caption = hidden ? QString() : FTitle;
    setWindowTitle(caption);
    if (QMdiSubWindow* sub = SubWindow()) {
        sub->setWindowTitle(caption);
        // The Window menu lists the title even while the caption is empty.
        sub->setProperty("BrowserTitle", FTitle);
    }
}

QString TMDIContainerForm::FormatDataAge(double dataAge)
{
    if (dataAge < 0)
        return {};
    // Rounding to whole seconds comes first, so no field can show 60. An age of 1.0625 days is
    // 91800 seconds and gives "1:01:30:00"; the days are not padded. A negative age gives an empty
    // text.
    const auto seconds = static_cast<long long>(std::llround(dataAge * kSecondsPerDay));
    return QString::asprintf("%lld:%.2lld:%.2lld:%.2lld", seconds / kSecondsPerDay, seconds / 3600 % 24,
                             seconds / 60 % 60, seconds % 60);
}

void TMDIContainerForm::ShowStatus(const QString& text, double dataAge)
{
    // The texts are stored as well as shown, so that a later activation or state change can mirror
    // them without asking the browser again.
    FStatusText = text;
    FDataAgeText = FormatDataAge(dataAge);
    StatusPanel->setText(FStatusText);
    DataAgePanel->setText(FDataAgeText);
    DataAgePanel->setToolTip(FDataAgeText.isEmpty() ? QString()
                                                    : TranslateText(QStringLiteral("Age of Data (days:hrs:mins:sec)")));
    MirrorStatus();
}

void TMDIContainerForm::SetStatusBarVisible(bool value)
{
    if (value == FStatusBarVisible)
        return;
    FStatusBarVisible = value;
    BrowserStatusBar->setVisible(value);
    MirrorStatus();
}

bool TMDIContainerForm::IsActiveWindow() const
{
    QMdiSubWindow* sub = SubWindow();
    return sub && FOwner.MdiArea()->activeSubWindow() == sub;
}

void TMDIContainerForm::MirrorStatus()
{
    // Windows in the background must not overwrite the status of the active one.
    if (!IsActiveWindow())
        return;
    // Asks whether the bar is hidden in its own right. Plain visibility would also be false while
    // the surrounding subwindow is not shown. If the bar shows the status itself, the main
    // window's copy is cleared.
    if (BrowserStatusBar->isVisibleTo(this)) {
        FOwner.SetStatusText({});
        FOwner.SetDataAgeText({});
    } else {
        FOwner.SetStatusText(FStatusText);
        FOwner.SetDataAgeText(FDataAgeText);
    }
}

void TMDIContainerForm::BeforeMaximise()
{
    if (FBrowserForm->BannerVisible())
        setWindowTitle(QString());
    // The geometry may already be the maximised one here, so the last bounds seen by the event
    // filter are used. Coming from the minimised state, the earlier restore bounds stay.
    if (FTrackedWindowState == wsNormal)
        FRestoreBounds = FLastNormalBounds;
    BrowserStatusBar->hide();
    FTrackedWindowState = wsMaximised;
    ApplyCaption();
}

// Pass true to make the window normal from code, as NewBrowserWindow does; pass false when Qt has
// already restored it and only the bookkeeping has to follow.
void TMDIContainerForm::Restored(bool restoreBoundsToo)
{
    if (restoreBoundsToo && SubWindow()) {
        SubWindow()->showNormal();
        SubWindow()->setGeometry(FRestoreBounds);
    }
    FTrackedWindowState = wsNormal;
    ApplyCaption();
    BrowserStatusBar->setVisible(FStatusBarVisible);
    MirrorStatus();
}

void TMDIContainerForm::Minimised()
{
    FTrackedWindowState = wsMinimised;
    ApplyCaption();
}

void TMDIContainerForm::CheckMaximised()
{
    // Activating a window can leave it maximised without its transition having run, so the real
    // state is compared with the tracked one on activation.
    if (SubWindow() && SubWindow()->isMaximized() && FTrackedWindowState != wsMaximised) {
        BeforeMaximise();
        MirrorStatus();
    }
}

void TMDIContainerForm::WindowStateChanged(Qt::WindowStates oldState, Qt::WindowStates newState)
{
    (void)oldState;
    // Maximised is tested before minimised, so a window with both flags counts as maximised. The
    // comparisons with the tracked state keep a transition from running twice when code has set it
    // beforehand.
    if (newState & Qt::WindowMaximized) {
        if (FTrackedWindowState != wsMaximised) {
            BeforeMaximise();
            MirrorStatus();
        }
    } else if (newState & Qt::WindowMinimized) {
        if (FTrackedWindowState != wsMinimised)
            Minimised();
    } else if (FTrackedWindowState != wsNormal) {
        Restored(false);
    }
    if (newState & Qt::WindowActive)
        MirrorStatus();
}

bool TMDIContainerForm::eventFilter(QObject* watched, QEvent* e)
{
    QMdiSubWindow* sub = SubWindow();
    // Moves and resizes count only in the normal state, or maximising would overwrite the bounds
    // needed for restoring. The event is not consumed.
    if (watched == sub && (e->type() == QEvent::Move || e->type() == QEvent::Resize) &&
        !(sub->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized)))
        FLastNormalBounds = sub->geometry();
    return TMultilingualForm::eventFilter(watched, e);
}

void TMDIContainerForm::LayoutStatusPanels()
{
    if (ApplicationShuttingDown())
        return;
    // The age panel is sized for a two-digit day count in the current font, and the status text
    // takes the rest. With an age width of 70, a form 800 wide leaves 800 - 70 - 20 = 710; a very
    // narrow one gives 0, not a negative width.
    const int ageWidth = DataAgePanel->fontMetrics().horizontalAdvance(QStringLiteral("00:00:00:00")) + 2 +
                         2 * DataAgePanel->frameWidth();
    DataAgePanel->setFixedWidth(ageWidth);
    StatusPanel->setFixedWidth(std::max(0, width() - ageWidth - kStatusBarSlack));
}

void TMDIContainerForm::resizeEvent(QResizeEvent* e)
{
    TMultilingualForm::resizeEvent(e);
    LayoutStatusPanels();
}

void TMDIContainerForm::SetHelpContexts()
{
    SetHelpContext(BrowserStatusBar, 1061);
}

bool TMDIContainerForm::SetEditMode(bool editing)
{
    return FBrowserForm->SetEditMode(editing);
}

void TMDIContainerForm::EndEditMode()
{
    FBrowserForm->EndEditMode();
}

bool TMDIContainerForm::CanGo(TDirection direction) const
{
    switch (direction) {
    case goNext:
        return FBrowserForm->CanGoToNext();
    case goPrevious:
        return FBrowserForm->CanGoToPrevious();
    case goParent:
        return FBrowserForm->CanGoToParent();
    // A direction other than next, previous or parent means home, here as in Go.
    default:
        return FBrowserForm->CanGoHome();
    }
}

void TMDIContainerForm::Go(TDirection direction)
{
    TBrowser& browser = FBrowserForm->Browser();
    switch (direction) {
    case goNext:
        browser.GoToNext();
        break;
    case goPrevious:
        browser.GoToPrevious();
        break;
    case goParent:
        browser.GoToParent();
        break;
    default:
        browser.GoToHome();
        break;
    }
}

bool TMDIContainerForm::TreeShown() const
{
    // The layout has one value for each view shown alone, so in the remaining case both this and
    // PageShown are true.
    return FBrowserForm->ViewLayout() != TBrowserForm::vlPageOnly;
}

bool TMDIContainerForm::PageShown() const
{
    return FBrowserForm->ViewLayout() != TBrowserForm::vlTreeOnly;
}

void TMDIContainerForm::ToggleTreeView()
{
    FBrowserForm->ToggleTreeView();
}

void TMDIContainerForm::TogglePageView()
{
    FBrowserForm->TogglePageView();
}

bool TMDIContainerForm::BannerShown() const
{
    return FBrowserForm->BannerVisible();
}

void TMDIContainerForm::SetBannerShown(bool shown)
{
    FBrowserForm->SetBannerVisible(shown);
}

void TMDIContainerForm::LanguageChanged()
{
    FBrowserForm->LanguageChanged();
    // The age panel's width is measured from its font, so it is worked out again after the change.
    LayoutStatusPanels();
}

void TMDIContainerForm::RefreshAlarmMarks()
{
    FBrowserForm->RefreshAlarmMarks();
}

void TMDIContainerForm::closeEvent(QCloseEvent* e)
{
    // Layout editing is ended first, and only then is the browser asked whether it is still in
    // edit mode.
    if (FOwner.EditingLayout)
        FOwner.SetEditLayoutMode(false);
    if (FBrowserForm->Browser().EditMode()) {
        // A refused close also keeps the subwindow open, since QMdiSubWindow closes only if its
        // content widget agrees.
        e->ignore();
        return;
    }
    // The window is freed later: the node tree's notices go to the remaining browsers from now on.
    if (TNodeList* list = FindNodeList())
        list->UnregisterBrowser(&FBrowserForm->Browser());
    e->accept();
}

}  // namespace ovd
