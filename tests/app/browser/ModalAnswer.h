#pragma once
// Answers the next modal box by clicking the button of that caption (ampersands ignored) as soon as
// it is open; the texts of its labels go to texts when given.

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace ovd::test {

inline void AnswerNextModal(const QString& button, QStringList* texts = nullptr)
{
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [poll, button, texts] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w) {
            QTimer::singleShot(0, *poll);
            return;
        }
        if (texts) {
            QStringList labels;
            for (QLabel* label : w->findChildren<QLabel*>())
                if (!label->text().isEmpty())
                    labels << label->text();
            *texts << labels.join(QLatin1Char('|'));
        }
        for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
            if (QString(b->text()).remove(QLatin1Char('&')) == button) {
                b->click();
                return;
            }
        ADD_FAILURE() << "no button " << button.toStdString();
    };
    QTimer::singleShot(0, *poll);
}

}  // namespace ovd::test
