/*
 * Builds two stacked arrow buttons that change the number in a line edit they do not own. The
 * edit's text is the sole record of the value: each click reads it back, adds 1 or -1 and writes
 * the clamped result.
 */
#include "app/dialogs/UpDown.h"

#include "db/forms/IntegerEdits.h"

#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace ovd {

namespace {

constexpr int kArrowWidth = 16;

}  // namespace

TUpDown::TUpDown(QLineEdit* buddy, int min, int max, QWidget* parent)
    : QWidget(parent), FBuddy(buddy), FMin(min), FMax(max)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    UpBtn = new QToolButton(this);
    UpBtn->setObjectName(QStringLiteral("UpBtn"));
    UpBtn->setArrowType(Qt::UpArrow);
    DownBtn = new QToolButton(this);
    DownBtn->setObjectName(QStringLiteral("DownBtn"));
    DownBtn->setArrowType(Qt::DownArrow);
    const int height = buddy->sizeHint().height() / 2;
    for (QToolButton* b : {UpBtn, DownBtn}) {
        b->setFixedSize(kArrowWidth, height);
        b->setAutoRepeat(true);
        // Without a focus policy, a click on an arrow leaves the keyboard focus where it was.
        b->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(b);
    }
    connect(UpBtn, &QToolButton::clicked, this, [this] { Step(1); });
    connect(DownBtn, &QToolButton::clicked, this, [this] { Step(-1); });
}

void TUpDown::SetPosition(int value)
{
    FBuddy->setText(QString::number(std::clamp(value, FMin, FMax)));
}

void TUpDown::Step(int delta)
{
    // With bounds 1 and 120, stepping up from 120 asks for 121 and SetPosition writes 120 again.
    int value = FMin;
    IsIntegerText(FBuddy->text(), &value);
    SetPosition(value + delta);
}

}  // namespace ovd
