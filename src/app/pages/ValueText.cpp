/*
 * Builds the sunken labels that show values and puts the degree unit into captions, taken from the
 * object's spec when there is one.
 */
#include "app/pages/ValueText.h"

#include "core/TemperatureScale.h"
#include "mib/MibObject.h"
#include "mib/MibObjectSpec.h"
#include "mib/UsersScale.h"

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

QString DegreeCaption(const QString& caption, const TMibObject* obj)
{
    const TMibObjectSpec* spec = obj ? obj->GetSpec() : nullptr;
    // replace() changes its string in place, hence the copy; with a unit of "°F" the caption
    // "Limit dC" becomes "Limit °F".
    return spec ? QString(caption).replace(QLatin1String("dC"), DegreeUnitText(*spec)) : WithTemperatureUnit(caption);
}

}  // namespace ovd
