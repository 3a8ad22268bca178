#include "app/pages/SchematicValues.h"

#include "core/Format.h"
#include "core/Translations.h"
#include "devices/framework/Rps.h"
#include "mib/EditableMibObject.h"
#include "mib/MibObjectSpec.h"
#include "mib/PrecisionModifiers.h"

#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPolygon>

#include <cmath>

namespace ovd {
namespace {

// A value text as the page shows it, read back as a number.
std::optional<double> ParseShown(const QString& text)
{
    QString plain = text.trimmed();
    plain.replace(GetFormatSettings().DecimalSeparator, QLatin1Char('.'));
    bool ok = false;
    const double value = plain.toDouble(&ok);
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

// The decimals an item is shown with; none for the general format.
std::optional<int> ShownDecimals(const TMibObjectSpec& spec)
{
    if (!spec.Precision)
        return std::nullopt;
    const int decimals = spec.Precision->Decimals + FindPrecisionModifier(spec.ComponentName).value_or(0);
    return decimals < 0 ? std::nullopt : std::optional<int>(decimals);
}

}  // namespace

bool IsPolled(const TMibObject* obj)
{
    return obj && obj->GetValueIsSet();
}

std::optional<bool> PolledFlag(const TMibObject* obj)
{
    return IsPolled(obj) ? std::optional<bool>(obj->GetBooleanValue()) : std::nullopt;
}

std::optional<int> PolledInteger(const TMibObject* obj)
{
    return IsPolled(obj) ? std::optional<int>(obj->GetIntegerValue()) : std::nullopt;
}

std::optional<double> PolledNumber(const TMibObject* obj)
{
    if (!IsPolled(obj))
        return std::nullopt;
    const TMibObjectSpec& spec = *obj->GetSpec();
    if (spec.GetSysType() == TSysType::stReal || spec.IsScaledInteger())
        return obj->GetRealValue();
    return obj->GetIntegerValue();
}

const TMibObject* HeldMibObject(const TRps& rps, const char* name)
{
    int index = -1;
    return rps.MibObjects.FindComponent(QString::fromLatin1(name), index) ? rps.MibObjects.GetMibObject(index) : nullptr;
}

std::optional<int> CurrentIntegerOf(const TMibObject* obj)
{
    if (!obj)
        return std::nullopt;
    const auto* editable = dynamic_cast<const TEditableMibObject*>(obj);
    if (editable && editable->GetState() != TEditableItemState::pcsNormal)
        return editable->GetIntegerValue();
    return obj->GetValueIsSet() ? std::optional<int>(obj->GetIntegerValue()) : std::nullopt;
}

std::optional<double> CurrentNumberOf(const TMibObject* obj)
{
    const auto* editable = dynamic_cast<const TEditableMibObject*>(obj);
    if (editable && editable->GetState() != TEditableItemState::pcsNormal)
        return editable->GetRealValue();
    return PolledNumber(obj);
}

bool IsFiniteObject(const TMibObject* obj)
{
    return obj && obj->GetValueIsSet() && std::isfinite(obj->GetRealValue());
}

QString ValueTextOf(const TMibObject* obj)
{
    return obj ? obj->GetValueAsString() : QStringLiteral("?");
}

QString TotalRectifierCurrentText(const TMibObject* load, const TMibObject* battery)
{
    // The total of the currents as they read, so that it adds up on the page.
    if (IsFiniteObject(load) && IsFiniteObject(battery)) {
        const std::optional<double> loadShown = ParseShown(load->GetValueAsString());
        const std::optional<double> batteryShown = ParseShown(battery->GetValueAsString());
        if (loadShown && batteryShown)
            return load->GetSpec()->FormatReal(static_cast<float>(std::max(0.0, *loadShown + *batteryShown)));
    }
    return TranslateText(QStringLiteral("N/A"));
}

bool BatteryCurrentHasDirection(const TMibObject* battery, const TMibObject* load)
{
    if (!IsFiniteObject(battery) || !IsFiniteObject(load))
        return false;
    const double current = battery->GetRealValue();
    // Half a unit of the last decimal shown: a current that reads 0 shows no direction. Without
    // decimals (the general format) any current but 0 has one.
    const std::optional<int> decimals = ShownDecimals(*battery->GetSpec());
    return decimals ? std::fabs(current) >= 0.5 * std::pow(10.0, -*decimals) : current != 0.0;
}

void ShowTemperatureText(QLabel* text, const TMibObject* obj)
{
    if (IsFiniteObject(obj)) {
        text->setText(obj->GetValueAsString());
        text->setToolTip(QString());
    } else {
        text->setText(TranslateText(QStringLiteral("O/R")));
        text->setToolTip(TranslateText(QStringLiteral("Out of range.")));
    }
}

QFrame* NewWire(QWidget* parent, const char* name, const QColor& colour)
{
    auto* wire = new QFrame(parent);
    wire->setObjectName(QString::fromLatin1(name));
    wire->setAutoFillBackground(true);
    QPalette palette = wire->palette();
    palette.setColor(QPalette::Window, colour);
    wire->setPalette(palette);
    return wire;
}

QPixmap BatteryArrowPicture(bool up, int size)
{
    QPixmap picture(size, size);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colour = up ? QColor(0xC0, 0x00, 0x00) : QColor(0x00, 0x80, 0x00);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    const int mid = size / 2;
    if (up) {
        painter.drawPolygon(QPolygon({QPoint(mid, 1), QPoint(size - 3, 10), QPoint(2, 10)}));
        painter.drawRect(mid - 3, 10, 6, size - 11);
    } else {
        painter.drawPolygon(QPolygon({QPoint(mid, size - 1), QPoint(size - 3, size - 10), QPoint(2, size - 10)}));
        painter.drawRect(mid - 3, 1, 6, size - 11);
    }
    return picture;
}

}  // namespace ovd
