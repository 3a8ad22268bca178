/*
 * Builds the tabbed dialog and runs the cycle of loading, editing, checking and committing that
 * its descendants fill in. The constructor makes the controls and a private copy of the caller's
 * behaviour; each show places the controls, has the descendant load them and then clears the
 * change mark. Edits reach ChangeMade, and OK and Apply both go through ApplyChanges, where the
 * descendant writes the working copy and StoreSeverityParts or StoreSinglePart hands it to the
 * caller once its checks have passed. FApplied remembers that success and alone decides the
 * dialog's result.
 */
#include "alarms/forms/ABDialogFrm.h"

#include "alarms/AlarmBehaviour.h"
#include "app/dialogs/DialogMessages.h"
#include "app/dialogs/DialogParts.h"
#include "core/Translations.h"
#include "platform/Guarded.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace ovd {
namespace {

constexpr int kPageLeft = 5;
constexpr int kPageTop = 8;
constexpr int kMargin = 6;
constexpr int kButtonGap = 7;
// Taken off at both ends, so the line is 2 * 16 = 32 pixels narrower than its sheet.
constexpr int kBevelInset = 16;

struct TSeveritySheet {
    const char* Name;
    const char* Caption;
    const char* Bevel;
    const char* ImmediateBox;
    const char* DelayedBox;
    const char* Word;  // in the enable boxes' captions and the store's messages
};

// Indexed by TSeverityPage, as PartOf is, so the rows must keep the order of the enum; a swapped
// row would put one severity's caption over another's settings.
const TSeveritySheet kSheets[TABDialogForm::kSeverityPages] = {
    {.Name = "CriticalSheet", .Caption = "Critical", .Bevel = "Bevel3", .ImmediateBox = "CIEnableCKB",
     .DelayedBox = "CDEnableCKB", .Word = "critical"},
    {.Name = "UrgentSheet", .Caption = "Major/Urgent", .Bevel = "Bevel1", .ImmediateBox = "UIEnableCKB",
     .DelayedBox = "UDEnableCKB", .Word = "major/urgent"},
    {.Name = "NonUrgentSheet", .Caption = "Minor/Non-Urgent", .Bevel = "Bevel2", .ImmediateBox = "NIEnableCKB",
     .DelayedBox = "NDEnableCKB", .Word = "minor/non-urgent"},
};

}  // namespace

// The reference points into the behaviour passed in: writing through it changes that object, and
// it lives no longer than the object does.
TImmediateBehaviour& TABDialogForm::PartOf(TNodeAlarmBehaviour& behaviour, int page, bool delayed)
{
    TAlarmBehaviour& group = page == spCritical ? behaviour.Critical
                             : page == spUrgent ? behaviour.MajorUrgent
                                                : behaviour.MinorNonUrgent;
    // The delayed part goes out as its immediate base. A caller that asked with delayed set may
    // cast it back to reach the delay.
    if (delayed)
        return group.Delayed;
    return group.Immediate;
}

// The page is not checked against the table, so it must be 0 to 2.
QString TABDialogForm::SeverityWord(int page)
{
    return QString::fromLatin1(kSheets[page].Word);
}

// Loading waits for the show: LoadBehaviour is virtual, and a call from this constructor would not
// reach the descendant, whose detail controls do not exist yet either.
TABDialogForm::TABDialogForm(QWidget* owner, bool readOnly, TNodeAlarmBehaviour& behaviour)
    : TMultilingualForm(owner),
      FBehaviour(behaviour),
      FWorkingCopy(std::make_unique<TNodeAlarmBehaviour>(behaviour)),
      FReadOnly(readOnly)
{
    setObjectName(QStringLiteral("ABDialogForm"));
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    for (int page = 0; page < kSeverityPages; ++page) {
        const TSeveritySheet& s = kSheets[page];
        auto* sheet = new QWidget;
        sheet->setObjectName(QString::fromLatin1(s.Name));
        auto* layout = new QVBoxLayout(sheet);
        // The index doubles as the array position: 0 is the immediate half, made first so that it
        // lies above the line, and 1 the delayed half.
        for (int delayed = 0; delayed < 2; ++delayed) {
            auto* part = new QVBoxLayout;
            auto* box = new QCheckBox(
                QStringLiteral("Enable '%1 %2' behaviour")
                    .arg(QString::fromLatin1(s.Word), delayed ? QStringLiteral("delayed") : QStringLiteral("immediate")),
                sheet);
            box->setObjectName(QString::fromLatin1(delayed ? s.DelayedBox : s.ImmediateBox));
            part->addWidget(box);
            FEnableBoxes[page][delayed] = box;
            FPartLayouts[page][delayed] = part;
            layout->addLayout(part);
            if (!delayed) {
                auto* bevel = new QFrame(sheet);
                bevel->setObjectName(QString::fromLatin1(s.Bevel));
                bevel->setFrameShape(QFrame::HLine);
                bevel->setFrameShadow(QFrame::Sunken);
                // The line is placed by hand at every show, across the sheet.
                layout->addSpacing(12);
                FBevels[page] = bevel;
            }
            // The connection is kept so that MakeReadOnly can cut exactly this handler. Qt emits
            // toggled only when the state really changes, so loading an unticked part into an
            // unticked box does not call EnableBoxChanged.
            FEnableHandlers[page][delayed] = connect(box, &QCheckBox::toggled, this, [this, page, delayed] {
                EnableBoxChanged(page, delayed);
                ChangeMade();
            });
        }
        layout->addStretch(1);
        PageControl->addTab(sheet, QString::fromLatin1(s.Caption));
        FSheets[page] = sheet;
    }
    // The named members are aliases of the array entries, not further controls. The bevel numbers
    // do not follow the page order: Bevel3 belongs to the critical sheet, Bevel1 to the urgent
    // one.
    CriticalSheet = FSheets[spCritical];
    UrgentSheet = FSheets[spUrgent];
    NonUrgentSheet = FSheets[spNonUrgent];
    Bevel3 = FBevels[spCritical];
    Bevel1 = FBevels[spUrgent];
    Bevel2 = FBevels[spNonUrgent];
    CIEnableCKB = FEnableBoxes[spCritical][0];
    CDEnableCKB = FEnableBoxes[spCritical][1];
    UIEnableCKB = FEnableBoxes[spUrgent][0];
    UDEnableCKB = FEnableBoxes[spUrgent][1];
    NIEnableCKB = FEnableBoxes[spNonUrgent][0];
    NDEnableCKB = FEnableBoxes[spNonUrgent][1];

    auto button = [this](const char* name, const char* caption) {
        auto* b = new QPushButton(QString::fromLatin1(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    OkButton = button("OkButton", "OK");
    OkButton->setDefault(true);
    CancelButton = button("CancelButton", "Cancel");
    ApplyButton = button("ApplyButton", "&Apply");
    ApplyButton->setEnabled(false);
    MoreButton = button("MoreButton", "&More...");
    // Hidden unless a descendant has options to open and shows it, as the e-mail dialog does.
    MoreButton->hide();

    connect(OkButton, &QPushButton::clicked, this,
            [this] { RunGuarded("alarm behaviour dialog", [this] { OkButtonClick(); }); });
    connect(ApplyButton, &QPushButton::clicked, this,
            [this] { RunGuarded("alarm behaviour dialog", [this] { ApplyChanges(); }); });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

// Defined here because the header only declares TNodeAlarmBehaviour, and unique_ptr needs the
// complete type to delete it.
TABDialogForm::~TABDialogForm() = default;

qint64 TABDialogForm::GetFileSize(const QString& path)
{
    const QFileInfo info(path);
    const QFileInfoList found = QDir(info.path()).entryInfoList(
        {info.fileName()}, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    if (found.isEmpty())
        return 0;
    return found.front().isFile() ? found.front().size() : 0;
}

void TABDialogForm::EnableBoxChanged(int, bool) {}

// It also runs while the controls are being loaded; FormShow takes the mark back afterwards.
void TABDialogForm::ChangeMade()
{
    FModified = true;
    ApplyButton->setEnabled(true);
}

// StoreBehaviour is not reached when ValidateInput refuses. A failure leaves the flags and the
// Apply button as they were, so the user can correct the value and try again.
bool TABDialogForm::ApplyChanges()
{
    if (!ValidateInput() || !StoreBehaviour())
        return false;
    FApplied = true;
    FModified = false;
    ApplyButton->setEnabled(false);
    return true;
}

// An untouched dialog closes without storing: FModified is false, accept() runs, and done() still
// reports Rejected because nothing was applied. When the store fails the dialog stays open.
void TABDialogForm::OkButtonClick()
{
    if (!FModified || ApplyChanges())
        accept();
}

// QDialog's accept and reject both end here, so this one override settles the result for OK,
// Cancel and the close request.
void TABDialogForm::done(int)
{
    // Cancel after a successful Apply still reports OK: the caller's behaviour holds what was applied.
    TMultilingualForm::done(FApplied ? QDialog::Accepted : QDialog::Rejected);
}

bool TABDialogForm::event(QEvent* e)
{
    if (IsCloseModalDialogs(e)) {
        // The request closes the dialog the way Cancel does: edits not yet applied are dropped,
        // and an earlier Apply still counts.
        hide();
        reject();
        return true;
    }
    return TMultilingualForm::event(e);
}

void TABDialogForm::showEvent(QShowEvent* e)
{
    TMultilingualForm::showEvent(e);
    RunGuarded("alarm behaviour dialog", [this] { FormShow(); });
}

void TABDialogForm::FormShow()
{
    ArrangeControls();
    PageControl->setCurrentWidget(CriticalSheet);
    // Has to precede LoadBehaviour, because the handlers must be gone before the ticks are loaded.
    if (FReadOnly)
        MakeReadOnly();
    LoadBehaviour();
    // Loading ticks the enable boxes, whose handlers mark a change.
    FModified = false;
    ApplyButton->setEnabled(false);
}

void TABDialogForm::ArrangeControls()
{
    // The sheets size themselves from their layouts; the rest is placed around the page control.
    PageControl->adjustSize();
    // The minimum width that UseSingleSheet sets limits the actual size but need not show in the
    // hint, so the larger of the two is taken.
    const QSize pages = PageControl->sizeHint().expandedTo(PageControl->size());
    PageControl->setGeometry(kPageLeft, kPageTop, pages.width(), pages.height());
    const QRect pc = PageControl->geometry();
    // QRect::bottom() is the last row inside the rectangle, hence the + 1. With a top of 8 and a
    // height of 300 it is 307, and the buttons start at 307 + 1 + 7 = 315.
    const int top = pc.bottom() + 1 + kButtonGap;
    auto place = [top](QPushButton* b, int right) {
        const QSize size = b->sizeHint();
        b->setGeometry(right - size.width(), top, size.width(), size.height());
    };
    // Placed from right to left, since each button's right edge is derived from the x of the one
    // placed before it.
    place(ApplyButton, pc.right() + 1);
    place(CancelButton, ApplyButton->x() - kMargin);
    place(OkButton, CancelButton->x() - kMargin);
    MoreButton->setGeometry(pc.left(), top, MoreButton->sizeHint().width(), MoreButton->sizeHint().height());
    setFixedSize(pc.right() + 1 + kMargin, ApplyButton->geometry().bottom() + 1 + kMargin);
    for (int page = 0; page < kSeverityPages; ++page) {
        QWidget* sheet = FSheets[page];
        // The sheets behind the current one may not have been laid out yet. They get its size and
        // an activated layout so that the position of their delayed box, read below, is real.
        sheet->resize(PageControl->currentWidget()->size());
        if (QLayout* layout = sheet->layout())
            layout->activate();
        // Between the two halves.
        const QWidget* firstOfDelayed = FEnableBoxes[page][1];
        // The line sits 8 pixels above the delayed box, inside the 12 pixels of spacing left for
        // it: a box at y = 100 puts it at 92.
        FBevels[page]->setGeometry(kBevelInset, firstOfDelayed->y() - 8, sheet->width() - 2 * kBevelInset, 2);
    }
}

void TABDialogForm::MakeReadOnly()
{
    // The dialog can be shown more than once, and the suffix must be added only the first time.
    if (!FCaptionMarked) {
        FCaptionMarked = true;
        setWindowTitle(windowTitle() + QStringLiteral("  ") + TranslateText(QStringLiteral("(Read only)")));
    }
    // Without their handlers the loaded ticks leave the detail controls in their disabled state.
    for (int page = 0; page < kSeverityPages; ++page)
        for (int delayed = 0; delayed < 2; ++delayed) {
            disconnect(FEnableHandlers[page][delayed]);
            FEnableBoxes[page][delayed]->setEnabled(false);
        }
}

// Each part is written into the working copy before it is checked, so after a refusal the working
// copy may hold the bad value while the caller's behaviour is untouched. The first invalid part
// ends the loop, and later parts are not copied.
bool TABDialogForm::StoreSeverityParts(
    const std::function<void(int page, bool delayed, TImmediateBehaviour& part)>& storePart,
    const std::function<void()>& beforeAssign)
{
    for (int page = 0; page < kSeverityPages; ++page)
        for (const bool delayed : {false, true}) {
            TImmediateBehaviour& part = PartOf(*FWorkingCopy, page, delayed);
            // What the reports name.
            const QString kind = TranslateText(delayed ? QStringLiteral("delayed") : QStringLiteral("immediate"));
            const QString severity = TranslateText(QString::fromLatin1(kSheets[page].Word));
            // A warning leaves storePart at its throw just as an error does, so checks after it in
            // the same part are skipped. A check that only warns therefore belongs last.
            try {
                storePart(page, delayed, part);
            } catch (const EAlarmBehaviourPropertiesWarning& e) {
                DialogWarning(TranslateFormat(QStringLiteral("The %s behaviour for %s alarms may be incorrect:"),
                                              {kind, severity}) +
                              QStringLiteral("\r") + e.Text());
            } catch (const EAlarmBehaviourProperties& e) {
                DialogWarning(TranslateFormat(QStringLiteral("The %s behaviour for %s alarms is invalid:"),
                                              {kind, severity}) +
                              QStringLiteral("\r") + e.Text());
                PageControl->setCurrentWidget(FSheets[page]);
                return false;
            }
        }
    if (beforeAssign)
        beforeAssign();
    AssignWorkingCopy();
    return true;
}

// The two other tabs are hidden, not removed, so the loops over all the pages still find their
// sheets, boxes and lines.
QWidget* TABDialogForm::UseSingleSheet(const QString& caption)
{
    PageControl->setMinimumWidth(kSheetWidth);
    PageControl->setTabText(spCritical, caption);
    PageControl->setTabVisible(spUrgent, false);
    PageControl->setTabVisible(spNonUrgent, false);
    for (int page = 0; page < kSeverityPages; ++page)
        for (const bool delayed : {false, true}) {
            FEnableBoxes[page][delayed]->setText({});
            FEnableBoxes[page][delayed]->hide();
        }
    Bevel3->hide();
    return CriticalSheet;
}

// Only the invalid kind is caught. The warning class is not derived from it, so a warning thrown
// by storePart would leave this method before the assignment.
bool TABDialogForm::StoreSinglePart(const QString& head, const std::function<void()>& storePart)
{
    try {
        storePart();
    } catch (const EAlarmBehaviourProperties& e) {
        DialogWarning(head + QStringLiteral("\r") + e.Text());
        return false;
    }
    AssignWorkingCopy();
    return true;
}

// FBehaviour is a reference to the caller's object, which must therefore outlive the dialog.
void TABDialogForm::AssignWorkingCopy()
{
    FBehaviour.Assign(*FWorkingCopy);
}

}  // namespace ovd
