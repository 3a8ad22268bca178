#pragma once
// Labels and buttons made with their object names, by which the translator and the tests find them.

#include <QLabel>
#include <QPushButton>

namespace ovd {

inline QLabel* NewLabel(QWidget* parent, const QString& name, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

inline QPushButton* NewButton(QWidget* parent, const QString& name, const QString& text)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    return button;
}

}  // namespace ovd
