#pragma once
// The up-down control beside an integer edit.

#include <QWidget>

class QLineEdit;
class QToolButton;

namespace ovd {

// An up-down pair of arrows that steps the integer of an edit between two bounds.
class TUpDown : public QWidget {
    Q_OBJECT
public:
    TUpDown(QLineEdit* buddy, int min, int max, QWidget* parent = nullptr);
    void SetPosition(int value);
    void Step(int delta);

    QToolButton* UpBtn = nullptr;
    QToolButton* DownBtn = nullptr;

private:
    QLineEdit* FBuddy;
    int FMin;
    int FMax;
};

}  // namespace ovd
