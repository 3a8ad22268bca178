#pragma once
// The long-text test dictionary: every text a window shows, lengthened, as a language whose words
// are longer than the program's own; and the check that a window still shows each text whole.

#include "MemoryDictionary.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QRegularExpression>
#include <QWidget>
#include <set>

namespace ovd::test {

inline const QString kLongerText = QStringLiteral(" (texte plus long)");

// The texts a window shows in its labels, buttons, group boxes and lists.
inline QStringList ShownTexts(const QWidget& root)
{
    QStringList texts;
    for (const QLabel* label : root.findChildren<QLabel*>())
        texts << label->text();
    for (const QAbstractButton* button : root.findChildren<QAbstractButton*>())
        texts << button->text();
    for (const QGroupBox* group : root.findChildren<QGroupBox*>())
        texts << group->title();
    for (const QComboBox* list : root.findChildren<QComboBox*>())
        for (int i = 0; i < list->count(); ++i)
            texts << list->itemText(i);
    return texts;
}

// One dictionary row per text with a letter in it: the language `language` reads it lengthened.
inline QList<TMemoryRow> LongerTextRows(const QStringList& natives, int language = kFrench)
{
    QList<TMemoryRow> rows;
    std::set<QString> seen;
    for (const QString& native : natives) {
        if (native.size() < 2 || !native.contains(QRegularExpression(QStringLiteral("[A-Za-z]")))
            || !seen.insert(native).second)
            continue;
        QStringList texts(language + 1, native);
        texts[language] = native + kLongerText;
        rows << TMemoryRow{.Native = native, .Texts = texts};
    }
    return rows;
}

// Lets a window's layouts settle after its texts or fields changed: each passes a new size up one
// level an event.
inline void SettleLayouts()
{
    for (int level = 0; level < 6; ++level)
        QCoreApplication::processEvents();
}

// The visible labels (not word-wrapped), buttons and lists narrower than their texts ask for.
inline QStringList ClippedTexts(const QWidget& root)
{
    QStringList clipped;
    for (const QLabel* label : root.findChildren<QLabel*>())
        if (label->isVisible() && !label->wordWrap() && !label->text().isEmpty()
            && label->width() < label->sizeHint().width())
            clipped << label->text();
    for (const QAbstractButton* button : root.findChildren<QAbstractButton*>())
        if (button->isVisible() && !button->text().isEmpty() && button->width() < button->sizeHint().width())
            clipped << button->text();
    for (const QComboBox* list : root.findChildren<QComboBox*>())
        if (list->isVisible() && list->sizeAdjustPolicy() != QComboBox::AdjustToMinimumContentsLengthWithIcon
            && list->width() < list->sizeHint().width())
            clipped << list->currentText();
    return clipped;
}

}  // namespace ovd::test
