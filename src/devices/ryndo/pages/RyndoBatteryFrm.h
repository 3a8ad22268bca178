#pragma once
// The "Batteries" pages of the Gelvo, Hesta, Kemba and Jarol: the battery's current, temperature,
// size and discharge. The Hesta and Kemba also estimate how long the battery still carries the
// load (shown when the configuration asks for it), and the Kemba resets its battery state.

#include "app/pages/CommandCheck.h"
#include "devices/ryndo/pages/RyndoValuePage.h"

#include <functional>

namespace ovd {

class TRyndoBatteries;

// The estimate's text: "N/A" unless the model's condition holds and the figures give one.
QString RyndoTimeRemainingText(const TRyndoBatteries* batteries, const std::function<bool()>& condition);

// The battery rows of every model, and the time remaining where the model estimates it.
template <class TBase>
class TRyndoBatteryPageOf : public TRyndoValuePageOf<TBase> {
public:
    using TRyndoValuePageOf<TBase>::TRyndoValuePageOf;

    QLabel* TimeRemaining = nullptr;

protected:
    void UpdateDisplay() override;
};

extern template class TRyndoBatteryPageOf<TGelvoForm>;
extern template class TRyndoBatteryPageOf<THestaForm>;
extern template class TRyndoBatteryPageOf<TKembaForm>;
extern template class TRyndoBatteryPageOf<TJarolForm>;

class TGelvoBatteryForm : public TRyndoBatteryPageOf<TGelvoForm> {
    Q_OBJECT
public:
    TGelvoBatteryForm(QWidget* owner, TNode& node, QWidget* parentControl);
};

class THestaBatteryForm : public TRyndoBatteryPageOf<THestaForm> {
    Q_OBJECT
public:
    THestaBatteryForm(QWidget* owner, TNode& node, QWidget* parentControl);
};

class TKembaBatteryForm : public TRyndoBatteryPageOf<TKembaForm> {
    Q_OBJECT
public:
    TKembaBatteryForm(QWidget* owner, TNode& node, QWidget* parentControl);

    // Whether the battery state may be reset now, and the button's hint.
    TCommandCheck ResetBatteryStateCheck() const;
    void ResetBatteryStateButtonClick();

    QPushButton* ResetBatteryStateButton;

protected:
    void UpdateDisplay() override;
};

class TJarolBatteryForm : public TRyndoBatteryPageOf<TJarolForm> {
    Q_OBJECT
public:
    TJarolBatteryForm(QWidget* owner, TNode& node, QWidget* parentControl);
};

}  // namespace ovd
