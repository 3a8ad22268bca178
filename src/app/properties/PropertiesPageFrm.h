#pragma once
// One page of the properties dialog: a borderless window with the name row on top, placed inside
// the dialog's tab control. The dialog loads every page once when it adds it, asks every page to
// validate before any page stores, then stores and runs AfterStore, each from the last page to the
// first.

#include "app/users/User.h"
#include "forms/MultilingualFrm.h"

#include <functional>

class QFrame;
class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace ovd {

// Whether the user logged on at the main window has the right; nobody has any without one.
bool CurrentUserHasRight(TUserAccessRights right);

class TPropertiesPageForm : public TMultilingualForm {
    Q_OBJECT
public:
    explicit TPropertiesPageForm(QWidget* parent = nullptr);

    // The tab caption, translated.
    virtual QString GetPageCaption() const = 0;
    // Fills the controls from the edited object; change events during the load are not changes.
    virtual void LoadPage() {}
    // A page that fails shows its own message and returns false.
    virtual bool ValidatePage() = 0;
    virtual void StorePage() = 0;
    // Work that must follow the storing of every page.
    virtual void AfterStore() {}

    bool ReadOnly() const { return FReadOnly; }

    // Wired to every editing control of a page.
    void ChangeMade();
    // Integer edits remember their value on entering and are checked on leaving (by the dialog).
    void WatchIntegerEdit(QLineEdit* edit);
    void IntegerEditEnter(QLineEdit* edit);
    void IntegerEditExit(QLineEdit* edit);

    std::function<void()> OnChangeMade;
    std::function<void(QLineEdit*)> OnIntegerEditEnter;
    std::function<void(QLineEdit*)> OnIntegerEditExit;

    QLabel* NameLabel = nullptr;
    QFrame* NameBevel = nullptr;
    // Disabled and read-only here; pages that edit a name enable it.
    QLineEdit* NameEdit = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // A page is no dialog of its own: Enter and Esc go on to the properties dialog.
    void keyPressEvent(QKeyEvent* e) override;
    // Where a page puts its controls, below the name row.
    QVBoxLayout* Body() const { return FBody; }

    bool FReadOnly = false;

private:
    QVBoxLayout* FBody = nullptr;
};

}  // namespace ovd
