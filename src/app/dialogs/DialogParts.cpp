/*
 * Builds the shared button row and recognises the message that closes modal dialogs. The buttons
 * are returned unconnected, so each dialog attaches its own handlers.
 */
#include "app/dialogs/DialogParts.h"

#include "platform/Messages.h"

#include <QBoxLayout>
#include <QPushButton>

namespace ovd {

TDialogButtons AddDialogButtons(QWidget* dialog, QBoxLayout* layout, bool withApply)
{
    auto button = [dialog](const char* name, const char* caption) {
        auto* b = new QPushButton(QString::fromLatin1(caption), dialog);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    TDialogButtons buttons{.OK = button("OKBtn", "OK"), .Cancel = button("CancelBtn", "Cancel")};
    buttons.OK->setDefault(true);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(buttons.OK);
    row->addWidget(buttons.Cancel);
    // Without withApply the Apply pointer stays null, so only dialogs that asked for the button
    // may use it.
    if (withApply) {
        buttons.Apply = button("ApplyBtn", "&Apply");
        buttons.Apply->setEnabled(false);
        row->addWidget(buttons.Apply);
    }
    layout->addLayout(row);
    return buttons;
}

bool IsCloseModalDialogs(const QEvent* e)
{
    // The type is compared first because the cast is valid only for a TMessageEvent.
    return e->type() == TMessageEvent::EventType()
           && static_cast<const TMessageEvent*>(e)->Message.Msg == WM_CLOSE_MODAL_DIALOGS;
}

}  // namespace ovd
