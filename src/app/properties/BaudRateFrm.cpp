/*
 * Shows one radio button for each rate that the port's protocol allows and writes the checked one
 * into the caller's settings on OK. FRates and RateButtons are filled in the same order, so an
 * index into one serves for the other. Cancel and the message that closes modal dialogs both
 * reject, which leaves the settings as they were.
 */
#include "app/properties/BaudRateFrm.h"

#include "core/DisplayTexts.h"
#include "core/Translations.h"
#include "db/forms/NamedControls.h"
#include "devices/framework/CommsSettings.h"
#include "platform/Messages.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace ovd {

namespace {

constexpr int kRadioItemHeight = 20;

}  // namespace

const QList<quint32>& BaudRateTable()
{
    static const QList<quint32> table{19200, 9600, 4800, 2400, 1200, 600};
    return table;
}

// A protocol without a case gets an empty list; the dialog then has no buttons and OK changes no
// rate.
QList<quint32> OfferedBaudRates(TCommProtocol protocol)
{
    switch (protocol) {
    case cpTarselP:
    case cpTarselPPassthrough:
        return {19200, 9600, 4800, 2400, 1200};
    case cpLisko:
        return {9600, 2400};
    case cpRCP:
        return {19200};
    default:
        return {};
    }
}

TBaudRateForm::TBaudRateForm(TCommsSettingsProperties& props, QWidget* parent)
    : TMultilingualForm(parent), FProps(props), FRates(OfferedBaudRates(props.Protocol))
{
    setObjectName(QStringLiteral("BaudRateForm"));
    // The designed caption "COM Properties" gives way to the port's name.
    setWindowTitle(TranslateFormat(QStringLiteral("%s Properties"), {props.Port}));
    auto* outer = new QVBoxLayout(this);
    BaudRateRadioGroup = new QGroupBox(
        TranslateFormat(QStringLiteral("Baud Rate for the %s protocol"),
                        {CommProtocolText(props.Protocol)}),
        this);
    BaudRateRadioGroup->setObjectName(QStringLiteral("BaudRateRadioGroup"));
    auto* radios = new QVBoxLayout(BaudRateRadioGroup);
    for (quint32 rate : FRates) {
        auto* button = new QRadioButton(QString::number(rate), BaudRateRadioGroup);
        button->setObjectName(QStringLiteral("Rate%1").arg(rate));
        // A current rate that is not offered leaves every button unchecked, as 4800 does for
        // cpLisko, which offers 9600 and 2400.
        button->setChecked(rate == props.BaudRate);
        radios->addWidget(button);
        RateButtons << button;
    }
    // One row more than there are rates leaves room for the group's title: five rates give (5 + 1)
    // * 20 = 120 pixels.
    BaudRateRadioGroup->setFixedHeight((static_cast<int>(FRates.size()) + 1) * kRadioItemHeight);
    BaudRateRadioGroup->setMinimumWidth(220);
    outer->addWidget(BaudRateRadioGroup);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    OKButton = NewButton(this, QStringLiteral("OKButton"), QStringLiteral("OK"));
    OKButton->setDefault(true);
    CancelButton = NewButton(this, QStringLiteral("CancelButton"), QStringLiteral("Cancel"));
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    outer->addLayout(buttons);
    connect(OKButton, &QPushButton::clicked, this, &TBaudRateForm::OKButtonClick);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

bool TBaudRateForm::event(QEvent* e)
{
    if (e->type() == TMessageEvent::EventType()
        && static_cast<TMessageEvent*>(e)->Message.Msg == WM_CLOSE_MODAL_DIALOGS) {
        // Rejecting ends a running exec() just as Cancel does, so the caller needs no separate
        // case for it.
        reject();
        return true;
    }
    return TMultilingualForm::event(e);
}

void TBaudRateForm::OKButtonClick()
{
    // With no button checked nothing is assigned and BaudRate keeps its value.
    for (int i = 0; i < RateButtons.size(); ++i)
        if (RateButtons[i]->isChecked())
            FProps.BaudRate = FRates[i];
    accept();
}

}  // namespace ovd
