#pragma once
// A test that waits for a modal window must fail, not hang, when the window never shows or is
// never closed: while this guard lives, a timer that only a hung test reaches closes every modal
// window and fails the test.

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <gtest/gtest.h>

namespace ovd::test {

class TModalSafety {
public:
    explicit TModalSafety(std::chrono::milliseconds limit = std::chrono::seconds(20))
    {
        FTimer.setSingleShot(true);
        QObject::connect(&FTimer, &QTimer::timeout, [] {
            ADD_FAILURE() << "A modal window was still open when the safety timer ran out";
            // Each window closed ends its modal loop; a bound in case one refuses.
            for (int i = 0; i < 16 && QApplication::activeModalWidget(); ++i) {
                QWidget* window = QApplication::activeModalWidget();
                if (auto* dialog = qobject_cast<QDialog*>(window))
                    dialog->done(QDialog::Rejected);
                else
                    window->close();
            }
        });
        FTimer.start(limit);
    }
    TModalSafety(const TModalSafety&) = delete;
    TModalSafety& operator=(const TModalSafety&) = delete;

private:
    QTimer FTimer;
};

}  // namespace ovd::test
