#pragma once
// Answers the next modal box by clicking the button of that caption (ampersands ignored); the
// texts of its labels go to texts when given.

#include "i18n/forms/ModalSafety.h"

#include <QAbstractButton>
#include <QLabel>

namespace ovd::test {

inline void AnswerNextModal(const QString& button, QStringList* texts = nullptr)
{
    AnswerModal([button, texts](QWidget* w) {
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
    });
}

}  // namespace ovd::test
