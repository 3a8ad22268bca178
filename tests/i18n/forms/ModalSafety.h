#pragma once
// A test that waits for a modal window must fail, not hang, when the window never shows or is
// never closed: while this guard lives, a timer closes every modal window still open when it runs
// out and fails the test. With none open it only starts again, so a slow set-up (a database built
// on first use) is not taken for a hang. AnswerModal answers the next modal window.

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace ovd::test {

class TModalSafety {
public:
    explicit TModalSafety(std::chrono::milliseconds limit = std::chrono::seconds(20))
    {
        FTimer.setSingleShot(true);
        QObject::connect(&FTimer, &QTimer::timeout, [this, limit] {
            if (!QApplication::activeModalWidget()) {
                FTimer.start(limit);
                return;
            }
            QWidget* open = QApplication::activeModalWidget();
            // One failure naming the window and its texts, so that the case left open can be found.
            std::string texts;
            for (const QLabel* label : open->findChildren<QLabel*>())
                texts += "\n  " + label->text().toStdString();
            ADD_FAILURE() << "A modal window was still open when the safety timer ran out: "
                          << open->metaObject()->className() << " \"" << open->windowTitle().toStdString() << "\""
                          << texts;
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

// Runs the answer on the next modal window as soon as it is open.
// Each try queues the next one itself: a poll that held itself would never be freed.
inline void AnswerModal(std::function<void(QWidget*)> answer)
{
    QTimer::singleShot(0, [answer = std::move(answer)]() mutable {
        if (QWidget* w = QApplication::activeModalWidget())
            answer(w);
        else
            AnswerModal(std::move(answer));
    });
}

}  // namespace ovd::test
