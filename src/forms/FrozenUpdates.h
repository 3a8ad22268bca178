#pragma once
// A widget that stops drawing for a while (a page swapped, a list rebuilt) and draws again after,
// unless it had been frozen by its own setting before. Only its own setting counts: one inherited
// from a frozen window around it would stay behind on it, and it would never paint again.

#include <QPointer>
#include <QWidget>

namespace ovd {

class TFrozenUpdates {
public:
    explicit TFrozenUpdates(QWidget* widget)
        : FWidget(widget), FWasEnabled(widget && !widget->testAttribute(Qt::WA_ForceUpdatesDisabled))
    {
        if (FWidget)
            FWidget->setUpdatesEnabled(false);
    }
    ~TFrozenUpdates()
    {
        if (FWidget && FWasEnabled)
            FWidget->setUpdatesEnabled(true);
    }
    TFrozenUpdates(const TFrozenUpdates&) = delete;
    TFrozenUpdates& operator=(const TFrozenUpdates&) = delete;

private:
    QPointer<QWidget> FWidget;
    bool FWasEnabled;
};

}  // namespace ovd
