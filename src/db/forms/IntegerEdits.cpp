#include "db/forms/IntegerEdits.h"

#include "core/Translations.h"
#include "core/UserMessages.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>

namespace ovd {

namespace {

const char* const kTagProperty = "ovdIntegerTag";

}  // namespace

bool IsIntegerText(const QString& text, int* value)
{
    bool ok = false;
    const int parsed = text.trimmed().toInt(&ok);
    if (ok && value)
        *value = parsed;
    return ok;
}

void SaveEditValueToTag(QLineEdit* edit)
{
    int value = 0;
    IsIntegerText(edit->text(), &value);
    edit->setProperty(kTagProperty, value);
}

int EditTag(const QLineEdit* edit)
{
    return edit->property(kTagProperty).toInt();
}

bool ValidateIntegerEdit(QLineEdit* edit, const QWidget* cancelButton)
{
    if (cancelButton && QApplication::focusWidget() == cancelButton)
        return true;
    if (IsIntegerText(edit->text()))
        return true;
    ShowWarningBox(TranslateFormat(QStringLiteral("'%s' is not a valid integer value."), {edit->text()}));
    edit->setText(QString::number(EditTag(edit)));
    edit->setFocus();
    return false;
}

bool ValidateIntegerEdits(const QList<QLineEdit*>& edits, const QWidget* cancelButton)
{
    for (QLineEdit* edit : edits)
        if (!ValidateIntegerEdit(edit, cancelButton))
            return false;
    return true;
}

void TIntegerEditWatcher::Watch(QLineEdit* edit)
{
    SaveEditValueToTag(edit);
    edit->installEventFilter(this);
}

bool TIntegerEditWatcher::eventFilter(QObject* watched, QEvent* event)
{
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (edit && event->type() == QEvent::FocusIn)
        SaveEditValueToTag(edit);
    // A window that loses the focus as a whole keeps its edit as it is.
    else if (edit && event->type() == QEvent::FocusOut && QApplication::focusWidget()
             && QApplication::focusWidget()->window() == edit->window()) {
        if (OnExit)
            OnExit(edit);
        else
            ValidateIntegerEdit(edit, CancelButton);
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace ovd
