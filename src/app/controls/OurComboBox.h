#pragma once
// A combo box that reports when its list opens and when it closes. The close is reported before
// the choice made in the list is processed further, whether the list closes by mouse or keyboard.

#include <QComboBox>
#include <functional>

namespace ovd {

class TOurComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TOurComboBox(QWidget* parent = nullptr) : QComboBox(parent) {}

    void showPopup() override;
    void hidePopup() override;
    bool IsDroppedDown() const { return FDroppedDown; }

    std::function<void()> OnDropDown;
    std::function<void()> OnCloseUp;

private:
    bool FDroppedDown = false;
};

}  // namespace ovd
