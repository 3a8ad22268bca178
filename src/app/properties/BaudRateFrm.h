#pragma once
// The baud-rate dialog of a COM port: one choice per rate the protocol allows.

#include "core/CommTypes.h"
#include "forms/MultilingualFrm.h"

#include <QList>

class QGroupBox;
class QPushButton;
class QRadioButton;

namespace ovd {

struct TCommsSettingsProperties;

// The rates the dialog knows, fastest first; 600 is known but no protocol offers it.
const QList<quint32>& BaudRateTable();
// The rates offered for the protocol, in the table's order.
QList<quint32> OfferedBaudRates(TCommProtocol protocol);

class TBaudRateForm : public TMultilingualForm {
    Q_OBJECT
public:
    // OK writes the chosen rate into props (not owned).
    explicit TBaudRateForm(TCommsSettingsProperties& props, QWidget* parent = nullptr);

    QGroupBox* BaudRateRadioGroup = nullptr;
    QList<QRadioButton*> RateButtons;
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;

protected:
    bool event(QEvent* e) override;

private:
    void OKButtonClick();
    TCommsSettingsProperties& FProps;
    QList<quint32> FRates;
};

}  // namespace ovd
