/*
 * Reads objects of a device and turns them into display texts, an arrow direction and small
 * widgets for a schematic page. HeldObject gives null for a name it can't find, and most functions
 * here take that null: IsFiniteValue screens objects before the total, the temperatures and the
 * current direction read a number from them. CelsiusValueText takes a reference and relies on
 * ShowFiniteOrOutOfRange to have made that check. No state is kept between calls, so a page calls
 * these again whenever its values change.
 */
#include "app/pages/SchematicValues.h"

#include "core/Format.h"
#include "core/TemperatureScale.h"
#include "core/Translations.h"
#include "devices/framework/Rps.h"
#include "mib/MibObject.h"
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
    // The component's modifier shifts the decimals of the spec: 2 decimals with a modifier of -1
    // leave 1. A sum below zero counts as having no fixed decimals.
    const int decimals = spec.Precision->Decimals + FindPrecisionModifier(spec.ComponentName).value_or(0);
    return decimals < 0 ? std::nullopt : std::optional<int>(decimals);
}

}  // namespace

const TMibObject* HeldObject(const TRps& rps, const char* name)
{
    int index = -1;
    // FindComponent fills index, which is used only when the search succeeds.
    return rps.MibObjects.FindComponent(QString::fromLatin1(name), index) ? rps.MibObjects.GetMibObject(index) : nullptr;
}

bool IsFiniteValue(const TMibObject* obj)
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
    if (IsFiniteValue(load) && IsFiniteValue(battery)) {
        // Adding the texts instead of the raw values keeps the sum consistent: with one decimal,
        // 10.04 and 5.04 read 10.0 and 5.0 and total 15.0, where the raw sum 15.08 would read
        // 15.1. A load of 10.0 with a battery current of -12.0 gives 0, not -2.0.
        const std::optional<double> loadShown = ParseShown(load->GetValueAsString());
        const std::optional<double> batteryShown = ParseShown(battery->GetValueAsString());
        if (loadShown && batteryShown)
            return load->GetSpec()->FormatReal(static_cast<float>(std::max(0.0, *loadShown + *batteryShown)));
    }
    return TranslateText(QStringLiteral("N/A"));
}

namespace {

template <class TText>
void ShowFiniteOrOutOfRange(QLabel* text, const TMibObject* obj, TText finiteText)
{
    if (IsFiniteValue(obj)) {
        text->setText(finiteText(*obj));
        // The label is reused from one update to the next, so a hint left by an earlier
        // out-of-range value has to be cleared.
        text->setToolTip(QString());
    } else {
        text->setText(TranslateText(QStringLiteral("O/R")));
        text->setToolTip(TranslateText(QStringLiteral("Out of range.")));
    }
}

}  // namespace

void ShowTemperature(QLabel* text, const TMibObject* obj)
{
    ShowFiniteOrOutOfRange(text, obj, [](const TMibObject& finite) { return finite.GetValueAsString(); });
}

QString CelsiusValueText(const TMibObject& obj)
{
    // Converts to the user's scale before formatting, so rounding applies to the number that is
    // displayed.
    return obj.GetSpec()->FormatReal(static_cast<float>(TemperatureToDisplay(obj.GetRealValue())));
}

void ShowCelsiusTemperature(QLabel* text, const TMibObject* obj)
{
    ShowFiniteOrOutOfRange(text, obj, CelsiusValueText);
}

std::optional<bool> BatteryCurrentDirection(const TMibObject* load, const TMibObject* battery)
{
    // The load current only has to be finite; its size plays no part in the direction.
    if (!IsFiniteValue(battery) || !IsFiniteValue(load))
        return std::nullopt;
    const double current = battery->GetRealValue();
    // Half a unit of the last decimal shown: a current that reads 0 shows no direction.
    const std::optional<int> decimals = ShownDecimals(*battery->GetSpec());
    // With one decimal the limit is 0.05: a current of 0.04 gives no direction, -0.06 gives true,
    // which BatteryArrowPicture takes as up.
    const bool shown = decimals ? std::fabs(current) >= 0.5 * std::pow(10.0, -*decimals) : current != 0.0;
    return shown ? std::optional<bool>(current < 0) : std::nullopt;
}

const QColor kACWireColour(0x80, 0x00, 0x00);
const QColor kDCWireColour(0x00, 0x00, 0x80);

QFrame* NewWire(QWidget* parent, const char* name, const QColor& colour)
{
    auto* wire = new QFrame(parent);
    wire->setObjectName(QString::fromLatin1(name));
    // A plain widget paints its palette's Window colour only with this switched on; without it the
    // wire would not show.
    wire->setAutoFillBackground(true);
    QPalette palette = wire->palette();
    palette.setColor(QPalette::Window, colour);
    wire->setPalette(palette);
    return wire;
}

QLabel* NewUnitLabel(const char* name, const QString& text)
{
    // The label starts without a parent, so the caller has to place it in a layout or give it one.
    auto* label = new QLabel(text);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

QPixmap BatteryArrowPicture(bool up, int size)
{
    QPixmap picture(size, size);
    // A new pixmap has undefined contents, so it is cleared before anything is drawn.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colour = up ? QColor(0xC0, 0x00, 0x00) : QColor(0x00, 0x80, 0x00);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    const int mid = size / 2;
    if (up) {
        // For size 24 the tip is at (12, 1), the head's base runs from x 2 to 21 at y 10, and the
        // shaft is 6 wide from y 10 to 23. The down arrow mirrors this. The head's height is
        // fixed, so size must be above 11 to leave a shaft.
        painter.drawPolygon(QPolygon({QPoint(mid, 1), QPoint(size - 3, 10), QPoint(2, 10)}));
        painter.drawRect(mid - 3, 10, 6, size - 11);
    } else {
        painter.drawPolygon(QPolygon({QPoint(mid, size - 1), QPoint(size - 3, size - 10), QPoint(2, size - 10)}));
        painter.drawRect(mid - 3, 1, 6, size - 11);
    }
    return picture;
}

}  // namespace ovd
