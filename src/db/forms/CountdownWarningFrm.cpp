/*
 * Runs a small fixed-size dialog that closes itself when its one-second timer has counted down.
 * The constructor makes the controls and starts the timer; the derived form then sets its texts
 * and has Arrange measure and place everything. The buttons, the end of the countdown and reject
 * all finish through done, each with its code from the results given at construction.
 */
#include "db/forms/CountdownWarningFrm.h"

#include "core/Translations.h"
#include "i18n/forms/Translator.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <algorithm>

namespace ovd {

int WarningButtonWidth(const QPushButton* button)
{
    return button->fontMetrics().horizontalAdvance(StripFirstAmpersand(button->text())) + 24;
}

TCountdownWarningForm::TCountdownWarningForm(const TResults& results, QWidget* parent)
    : TMultilingualForm(parent), FResults(results)
{
    // CustomizeWindowHint drops the default title bar buttons, so just the ones listed here
    // appear.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    setFont(QApplication::font("QMessageBox"));
    const auto label = [this](const char* name, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    Image = label("Image", QString());
    Image->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    Label1 = label("Label1", QString());
    SecondsLabel = label("SecondsLabel", QString::number(SecondsLeft));
    UnitsLabel = label("UnitsLabel", QStringLiteral("seconds."));
    const auto button = [this](int result) {
        auto* b = new QPushButton(this);
        // The result is captured by value, as the connection outlives this constructor's
        // arguments.
        connect(b, &QPushButton::clicked, this, [this, result] { done(result); });
        return b;
    };
    NowBtn = button(results.Now);
    DelayBtn = button(results.Delay);
    CancelBtn = button(results.Cancel);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setText(QStringLiteral("&Cancel"));
    CountdownTimer = new QTimer(this);
    CountdownTimer->setInterval(1000);
    connect(CountdownTimer, &QTimer::timeout, this, [this] { Tick(); });
    // The count starts at construction, not when the window is shown, though ticks arrive only
    // while an event loop runs.
    CountdownTimer->start();
}

void TCountdownWarningForm::Arrange()
{
    // The label row after the icon, each label 2 pixels after the previous one.
    constexpr int kTop = 12;
    Image->setGeometry(12, kTop, 32, 32);
    int x = 56;
    for (QLabel* label : {Label1, SecondsLabel, UnitsLabel}) {
        label->adjustSize();
        // Centres the label on the 32 pixel icon: one 16 pixels high goes to 12 + 8 = 20.
        label->move(x, kTop + (32 - label->height()) / 2);
        x += label->width() + 2;
    }
    // Takes back the gap that the loop added after the last label.
    const int rowRight = x - 2;
    int buttonsWidth = 0;
    const QList<QPushButton*> buttons{NowBtn, DelayBtn, CancelBtn};
    for (QPushButton* button : buttons) {
        const int width = WarningButtonWidth(button);
        button->resize(width, button->sizeHint().height());
        buttonsWidth += width;
    }
    // The wider of the two rows decides. A label row ending at 300 and buttons of 240 in all give
    // max(350, 332) = 350; the buttons then start at (350 - 240 - 12) / 2 = 49, the 12 being the
    // two gaps of 6 between them.
    const int width = std::max(rowRight + 50, buttonsWidth + 92);
    int left = (width - buttonsWidth - 12) / 2;
    const int buttonTop = kTop + 32 + 16;
    for (QPushButton* button : buttons) {
        button->move(left, buttonTop);
        left += button->width() + 6;
    }
    setFixedSize(width, buttonTop + NowBtn->height() + 12);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

void TCountdownWarningForm::Tick()
{
    --SecondsLeft;
    if (SecondsLeft == 1) {
        UnitsLabel->setText(TranslateText(QStringLiteral("second.")));
        UnitsLabel->adjustSize();
    }
    if (SecondsLeft > 0) {
        SecondsLabel->setText(QString::number(SecondsLeft));
        // Only the label's size changes; its neighbours stay where Arrange put them, so the row
        // doesn't jump when 10 becomes 9.
        SecondsLabel->adjustSize();
    } else {
        // Stopped before closing, or a form that still exists would go on ticking below 0 and call
        // done again.
        CountdownTimer->stop();
        done(FResults.Now);
    }
}

void TCountdownWarningForm::reject()
{
    // Escape and the window's close button arrive here; QDialog's own version would return its
    // standard rejected code instead of the configured one.
    done(FResults.Close);
}

}  // namespace ovd
