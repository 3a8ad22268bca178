#pragma once
// What the six alarm behaviour dialogs share: the three severity sheets, each with an immediate half
// above a line and a delayed half below it, the working copy that the controls are loaded from and
// stored into, the Apply protocol (the caller's behaviour changes only when every part has passed
// its check), the read-only mode and the reports of invalid and doubtful settings.

#include "core/Exception.h"
#include "forms/MultilingualFrm.h"

#include <functional>
#include <memory>

class QCheckBox;
class QFrame;
class QPushButton;
class QTabWidget;
class QVBoxLayout;

namespace ovd {

class TImmediateBehaviour;
class TNodeAlarmBehaviour;

// An invalid setting: the store stops.
class EAlarmBehaviourProperties : public Exception {
public:
    using Exception::Exception;
};

// A doubtful setting: reported, and the store goes on.
class EAlarmBehaviourPropertiesWarning : public Exception {
public:
    using Exception::Exception;
};

class TABDialogForm : public TMultilingualForm {
    Q_OBJECT
public:
    // The severity sheets in their order.
    enum TSeverityPage { spCritical, spUrgent, spNonUrgent };
    static constexpr int kSeverityPages = 3;
    // The descendants' sheets are at least this wide: room for the buttons below and the fields.
    static constexpr int kSheetWidth = 460;

    // The caller's behaviour changes only at a successful Apply; readOnly is fixed for the dialog's life.
    TABDialogForm(QWidget* owner, bool readOnly, TNodeAlarmBehaviour& behaviour);
    ~TABDialogForm() override;

    // The size of the first entry a search for path (wildcards allowed) finds; 0 when none.
    static qint64 GetFileSize(const QString& path);
    // The immediate or delayed part of a severity sheet's group.
    static TImmediateBehaviour& PartOf(TNodeAlarmBehaviour& behaviour, int page, bool delayed);
    // The word that names a sheet's severity in captions and messages ("critical", ...).
    static QString SeverityWord(int page);

    // ValidateInput, then StoreBehaviour; True when both pass.
    bool ApplyChanges();
    // Every control's change handler.
    void ChangeMade();

    bool Applied() const { return FApplied; }
    bool Modified() const { return FModified; }
    bool ReadOnly() const { return FReadOnly; }
    TNodeAlarmBehaviour& WorkingCopy() const { return *FWorkingCopy; }
    const TNodeAlarmBehaviour& Behaviour() const { return FBehaviour; }

    QWidget* Sheet(int page) const { return FSheets[page]; }
    // The enable box of a part.
    QCheckBox* EnableBox(int page, bool delayed) const { return FEnableBoxes[page][delayed ? 1 : 0]; }
    // Where a descendant puts a part's detail controls, under its enable box.
    QVBoxLayout* PartLayout(int page, bool delayed) const { return FPartLayouts[page][delayed ? 1 : 0]; }

    QTabWidget* PageControl = nullptr;
    QWidget* CriticalSheet = nullptr;
    QWidget* UrgentSheet = nullptr;
    QWidget* NonUrgentSheet = nullptr;
    QFrame* Bevel3 = nullptr;
    QFrame* Bevel1 = nullptr;
    QFrame* Bevel2 = nullptr;
    QCheckBox* CIEnableCKB = nullptr;
    QCheckBox* CDEnableCKB = nullptr;
    QCheckBox* UIEnableCKB = nullptr;
    QCheckBox* UDEnableCKB = nullptr;
    QCheckBox* NIEnableCKB = nullptr;
    QCheckBox* NDEnableCKB = nullptr;
    QPushButton* OkButton = nullptr;
    QPushButton* CancelButton = nullptr;
    QPushButton* ApplyButton = nullptr;
    QPushButton* MoreButton = nullptr;

protected:
    virtual bool ValidateInput() { return true; }
    // Copies the controls into the working copy and checks them; True when the caller's behaviour
    // has been replaced.
    virtual bool StoreBehaviour() = 0;
    virtual void LoadBehaviour() = 0;
    // A part's enable box was ticked or unticked (not called in read-only mode).
    virtual void EnableBoxChanged(int page, bool delayed);

    // The store protocol of the severity dialogs: storePart copies one part's controls into the
    // working copy's part and runs its check, for the six parts in order; then the working copy
    // replaces the caller's behaviour. An invalid part is reported, its sheet made active, and
    // nothing reaches the caller; a doubtful one is reported and the store goes on.
    // beforeAssign, when given, runs once every part has passed.
    bool StoreSeverityParts(const std::function<void(int page, bool delayed, TImmediateBehaviour& part)>& storePart,
                            const std::function<void()>& beforeAssign = {});
    // Replaces the caller's behaviour by the working copy (for the single-part dialogs).
    void AssignWorkingCopy();
    // A single-part dialog: one sheet of the three, so captioned, without the enable boxes and the
    // line; its part layout takes the dialog's controls. The sheet.
    QWidget* UseSingleSheet(const QString& caption);
    // The store of a single-part dialog: storePart copies the controls into the working copy and
    // checks them; an invalid value is reported under head and nothing reaches the caller.
    bool StoreSinglePart(const QString& head, const std::function<void()>& storePart);

    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;

public:
    void done(int result) override;

private:
    void FormShow();
    void ArrangeControls();
    void MakeReadOnly();
    void OkButtonClick();

    TNodeAlarmBehaviour& FBehaviour;
    std::unique_ptr<TNodeAlarmBehaviour> FWorkingCopy;
    bool FReadOnly;
    bool FApplied = false;
    bool FModified = false;
    bool FCaptionMarked = false;
    QWidget* FSheets[kSeverityPages] = {};
    QCheckBox* FEnableBoxes[kSeverityPages][2] = {};
    QVBoxLayout* FPartLayouts[kSeverityPages][2] = {};
    QFrame* FBevels[kSeverityPages] = {};
    QMetaObject::Connection FEnableHandlers[kSeverityPages][2];
};

}  // namespace ovd
