/*
 * Builds the frame that pages of the properties dialog share: a name row, a line below it and an
 * empty layout that derived pages fill through Body(). It also reports to its owner: edits go out
 * through ChangeMade, and focus moves of watched line edits pass through eventFilter to the two
 * integer-edit callbacks. A callback that is not set is skipped.
 */
#include "app/properties/PropertiesPageFrm.h"

#include "app/users/CurrentUser.h"
#include "db/forms/NamedControls.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace ovd {

bool CurrentUserHasRight(TUserAccessRights right)
{
    // The cast gives null for a null pointer as well as for a main form that holds no current
    // user, so both cases end in false.
    const auto* holder = dynamic_cast<const ICurrentUserHolder*>(ApplicationMainForm());
    return holder && holder->CurrentUser().HasRight(right);
}

TPropertiesPageForm::TPropertiesPageForm(QWidget* parent) : TMultilingualForm(parent)
{
    // A page is a part of the dialog, not a window of its own.
    setWindowFlags(Qt::Widget);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 8, 8, 8);
    auto* nameRow = new QGridLayout;
    NameLabel = NewLabel(this, QStringLiteral("NameLabel"), QStringLiteral("&Name:"));
    NameEdit = new QLineEdit(this);
    NameEdit->setObjectName(QStringLiteral("NameEdit"));
    NameEdit->setEnabled(false);
    NameEdit->setReadOnly(true);
    NameLabel->setBuddy(NameEdit);
    nameRow->addWidget(NameLabel, 0, 0);
    nameRow->addWidget(NameEdit, 0, 1);
    nameRow->setColumnStretch(1, 1);
    outer->addLayout(nameRow);
    NameBevel = new QFrame(this);
    NameBevel->setObjectName(QStringLiteral("NameBevel"));
    NameBevel->setFrameShape(QFrame::HLine);
    NameBevel->setFrameShadow(QFrame::Sunken);
    outer->addWidget(NameBevel);
    FBody = new QVBoxLayout;
    outer->addLayout(FBody, 1);
}

void TPropertiesPageForm::ChangeMade()
{
    if (OnChangeMade)
        OnChangeMade();
}

void TPropertiesPageForm::WatchIntegerEdit(QLineEdit* edit)
{
    edit->installEventFilter(this);
}

void TPropertiesPageForm::IntegerEditEnter(QLineEdit* edit)
{
    if (OnIntegerEditEnter)
        OnIntegerEditEnter(edit);
}

void TPropertiesPageForm::IntegerEditExit(QLineEdit* edit)
{
    if (OnIntegerEditExit)
        OnIntegerEditExit(edit);
}

void TPropertiesPageForm::keyPressEvent(QKeyEvent* e)
{
    // QWidget's handler leaves the key unaccepted, so Qt offers it to the parent widget next; the
    // handler of TMultilingualForm is bypassed.
    QWidget::keyPressEvent(e);
}

bool TPropertiesPageForm::eventFilter(QObject* watched, QEvent* event)
{
    if (auto* edit = qobject_cast<QLineEdit*>(watched)) {
        if (event->type() == QEvent::FocusIn)
            IntegerEditEnter(edit);
        else if (event->type() == QEvent::FocusOut)
            IntegerEditExit(edit);
    }
    // The base filter still gets the event, so reporting the focus move does not swallow it.
    return TMultilingualForm::eventFilter(watched, event);
}

}  // namespace ovd
