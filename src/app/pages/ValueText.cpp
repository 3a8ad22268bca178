#include "app/pages/ValueText.h"

namespace ovd {

QLabel* NewValueText(QWidget* parent, const char* name, const QString& text, int minimumWidth, Qt::Alignment alignment)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    label->setAlignment(alignment);
    label->setMinimumWidth(minimumWidth);
    return label;
}

}  // namespace ovd
