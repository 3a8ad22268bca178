/*
 * Draws four thin child frames over a date editor and forwards its calendar popup's show and hide
 * events to two callbacks. The bars are plain children outside any layout, so each resize, bevel
 * width or bevel position change runs the same placement again. Setting the colour only repaints
 * and shows or hides them.
 */
#include "app/controls/OurDateTimePicker.h"

#include <QCalendarWidget>
#include <QEvent>
#include <QFrame>
#include <QStyle>

namespace ovd {

TOurDateTimePicker::TOurDateTimePicker(QWidget* parent) : QDateTimeEdit(parent)
{
    for (QFrame*& bar : FBars) {
        bar = new QFrame(this);
        bar->setFrameShape(QFrame::NoFrame);
        bar->setAutoFillBackground(true);
        bar->setAttribute(Qt::WA_TransparentForMouseEvents);
        bar->hide();
    }
    SetOurColor(palette().color(QPalette::Text));
    PlaceBars();
    // Date sections drop down a calendar; its popup window tells when it opens and closes.
    setCalendarPopup(true);
    // The calendar must be switched on first: until then calendarWidget returns null and there is
    // no window to watch.
    FWatchedCalendar = calendarWidget()->window();
    FWatchedCalendar->installEventFilter(this);
}

void TOurDateTimePicker::SetOurColor(const QColor& value)
{
    FOurColor = value;
    // Alpha plays no part here, since rgb drops it.
    const bool visible = value.rgb() != palette().color(QPalette::Text).rgb();
    for (QFrame* bar : FBars) {
        QPalette p = bar->palette();
        p.setColor(QPalette::Window, value);
        bar->setPalette(p);
        bar->setVisible(visible);
    }
}

void TOurDateTimePicker::SetOurBevelWidth(int value)
{
    FOurBevelWidth = value;
    PlaceBars();
}

void TOurDateTimePicker::SetOurBevelPos(int value)
{
    FOurBevelPos = value;
    PlaceBars();
}

int TOurDateTimePicker::ButtonWidth() const
{
    return style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
}

void TOurDateTimePicker::resizeEvent(QResizeEvent* e)
{
    QDateTimeEdit::resizeEvent(e);
    PlaceBars();
}

void TOurDateTimePicker::PlaceBars()
{
    const int bw = FOurBevelWidth;
    const int bp = FOurBevelPos;
    const QRect client = contentsRect();
    // In a client area 100 wide and 22 high at the origin, with a 17-pixel button and both bevel
    // values 1, the bars are 100 - 17 - 2 = 81 wide, the bottom one lies at y 20 and the sides are
    // 19 high, ending just above it.
    const int barWidth = client.width() - ButtonWidth() - 2 * bp;
    FBars[bTop]->setGeometry(client.x() + bp, client.y() + bp, barWidth, bw);
    FBars[bBottom]->setGeometry(client.x() + bp, client.y() + client.height() - bw - bp, barWidth, bw);
    const int sideHeight = FBars[bBottom]->y() - FBars[bTop]->y();
    FBars[bLeft]->setGeometry(client.x() + bp, client.y() + bp, bw, sideHeight);
    FBars[bRight]->setGeometry(client.x() + barWidth + bp - bw, client.y() + bp, bw, sideHeight);
    for (QFrame* bar : FBars)
        bar->raise();
}

bool TOurDateTimePicker::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == FWatchedCalendar) {
        if (event->type() == QEvent::Show && OnDropDown)
            OnDropDown();
        else if (event->type() == QEvent::Hide && OnCloseUp)
            OnCloseUp();
    }
    // The popup still gets its event, as the callbacks consume nothing.
    return QDateTimeEdit::eventFilter(watched, event);
}

}  // namespace ovd
