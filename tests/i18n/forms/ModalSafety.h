#pragma once
// A test that waits for a modal window must fail, not hang, when the window never shows or is
// never closed: while this guard lives, a timer closes every modal window still open when it runs
// out and fails the test. With none open it only starts again, so a slow set-up (a database built
// on first use) is not taken for a hang. AnswerModal answers the next modal window.
// Every GUI suite's main installs InstallUnexpectedBoxCheck: a message box shown modally that no
// answer was waiting for fails the case at once with its texts and is cancelled, where it would
// otherwise hold the case until its time limit.

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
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

namespace detail {

inline std::string BoxTexts(const QWidget& box)
{
    std::string texts;
    for (const QLabel* label : box.findChildren<QLabel*>())
        if (!label->text().isEmpty())
            texts += "\n  " + label->text().toStdString();
    return texts;
}

// Looks at a box that was just shown once what was queued before it has run: an answer queued
// ahead of the box (AnswerModal, a test's own zero-time shot) has then closed it. passes more
// turns of the queue are given first, for an answer that queues itself again once.
inline void CheckBoxAnswered(QPointer<QDialog> box, int passes)
{
    QTimer::singleShot(0, [box, passes] {
        if (!box || !box->isVisible())
            return;
        if (passes > 0) {
            CheckBoxAnswered(box, passes - 1);
            return;
        }
        ADD_FAILURE() << "A message box the case did not expect:" << BoxTexts(*box) << "\n  ("
                      << box->metaObject()->className() << " \"" << box->windowTitle().toStdString() << "\")";
        box->reject();
    });
}

class TUnexpectedBoxCheck : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only a box run by exec() blocks the case; one shown without it (a progress note) does not.
        if (event->type() == QEvent::Show && watched->isWidgetType()
            && (qobject_cast<QMessageBox*>(watched) || watched->inherits("ovd::TIvMessageForm"))) {
            auto* box = static_cast<QDialog*>(watched);
            if (box->testAttribute(Qt::WA_ShowModal))
                CheckBoxAnswered(box, 2);
        }
        return false;
    }
};

}  // namespace detail

// Watches every message box the application shows (see the top of the file).
inline void InstallUnexpectedBoxCheck(QApplication& app)
{
    app.installEventFilter(new detail::TUnexpectedBoxCheck(&app));
}

}  // namespace ovd::test
