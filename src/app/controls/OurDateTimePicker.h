#pragma once
// A date/time picker that shows an edit-state colour as a frame of four bars inside its border.
// The frame shows only while the colour differs from the font colour, so a value in the normal
// state (black) has none and a pending one a green frame. It also reports when its calendar opens
// and closes.

#include <QDateTimeEdit>
#include <array>
#include <functional>

class QFrame;

namespace ovd {

class TOurDateTimePicker : public QDateTimeEdit {
    Q_OBJECT
public:
    explicit TOurDateTimePicker(QWidget* parent = nullptr);

    QColor OurColor() const { return FOurColor; }
    void SetOurColor(const QColor& value);
    int OurBevelWidth() const { return FOurBevelWidth; }
    void SetOurBevelWidth(int value);
    int OurBevelPos() const { return FOurBevelPos; }
    void SetOurBevelPos(int value);

    enum TBar { bTop, bBottom, bLeft, bRight };
    QFrame* Bar(TBar bar) const { return FBars[bar]; }

    std::function<void()> OnDropDown;
    std::function<void()> OnCloseUp;

protected:
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void PlaceBars();
    // The width of the drop-down button: the system's vertical scroll bar width.
    int ButtonWidth() const;

    std::array<QFrame*, 4> FBars{};
    QColor FOurColor;
    int FOurBevelWidth = 1;
    int FOurBevelPos = 1;
    QObject* FWatchedCalendar = nullptr;
};

}  // namespace ovd
