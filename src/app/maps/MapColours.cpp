/*
 * Converts stored colours and font records to Qt's and back, and ties the named colours to the
 * text of a combo box. The font dialog goes through both font conversions, with the stored record
 * supplying whatever the chosen font leaves untouched. The combo box functions share no index:
 * filling, showing and storing all work on translated text, so the language must not change
 * between filling the list and reading it back.
 */
#include "app/maps/MapColours.h"

#include "app/controls/Meter.h"
#include "core/Translations.h"

#include <QApplication>
#include <QComboBox>
#include <QFontDialog>
#include <QPalette>
#include <QStringList>
#include <cmath>

namespace ovd {
namespace {

constexpr int kSystemColourFlag = static_cast<int>(0x80000000u);
constexpr int kButtonFaceColour = static_cast<int>(0x8000000Fu);
constexpr int kWhite = 0xFFFFFF;
// Points to the font record's height in pixels, at the 96 dots per inch the stored fonts assume.
constexpr double kPixelsPerPoint = 96.0 / 72.0;

}  // namespace

// Red is the low byte, so Maroon is 0x000080 and Navy 0x800000.
const std::array<TNamedColour, 16> kNamedColours{{
    {"Black", 0x000000},
    {"Maroon", 0x000080},
    {"Green", 0x008000},
    {"Olive", 0x008080},
    {"Navy", 0x800000},
    {"Purple", 0x800080},
    {"Teal", 0x808000},
    {"Dark Gray", 0x808080},
    {"Light Gray", 0xC0C0C0},
    {"Red", 0x0000FF},
    {"Lime", 0x00FF00},
    {"Blue", 0xFF0000},
    {"Yellow", 0x00FFFF},
    {"Fuchsia", 0xFF00FF},
    {"White", 0xFFFFFF},
    {"Aqua", 0xFFFF00},
}};

QColor ColourToQColor(int colour)
{
    // Without the high bit the value is a plain colour. With it, 0x8000000F takes the palette's
    // button colour and every other value the window text colour.
    if ((colour & kSystemColourFlag) == 0)
        return ColorFromBgr(static_cast<unsigned>(colour));
    const QPalette palette = QApplication::palette();
    return colour == kButtonFaceColour ? palette.color(QPalette::Button) : palette.color(QPalette::WindowText);
}

QFont StreamingFontToQFont(const TStreamingFont& font)
{
    QFont result(font.Name);
    // A positive point size wins over the height, whose sign is dropped; with neither set the font
    // keeps Qt's default size.
    if (font.Size > 0)
        result.setPointSize(font.Size);
    else if (font.Height != 0)
        result.setPixelSize(std::abs(font.Height));
    result.setBold(font.HasStyle(fsBold));
    result.setItalic(font.HasStyle(fsItalic));
    result.setUnderline(font.HasStyle(fsUnderline));
    result.setStrikeOut(font.HasStyle(fsStrikeOut));
    if (font.Pitch == 1)
        result.setFixedPitch(true);
    return result;
}

TStreamingFont QFontToStreamingFont(const QFont& font, const TStreamingFont& previous)
{
    TStreamingFont result = previous;
    result.Name = font.family();
    // Qt reports -1 for the unit a font was not set in, so one branch applies and fills both
    // fields: 10 points also store height -13, and 13 pixels also store size 10.
    if (font.pointSize() > 0) {
        result.Size = font.pointSize();
        result.Height = -static_cast<int>(std::lround(font.pointSize() * kPixelsPerPoint));
    } else if (font.pixelSize() > 0) {
        result.Height = -font.pixelSize();
        result.Size = static_cast<int>(std::lround(font.pixelSize() / kPixelsPerPoint));
    }
    result.SetStyle(fsBold, font.bold());
    result.SetStyle(fsItalic, font.italic());
    result.SetStyle(fsUnderline, font.underline());
    result.SetStyle(fsStrikeOut, font.strikeOut());
    if (font.fixedPitch())
        result.Pitch = 1;
    return result;
}

bool ChooseStreamingFont(QWidget* parent, TStreamingFont& font)
{
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, StreamingFontToQFont(font), parent, {}, QFontDialog::DontUseNativeDialog);
    if (ok)
        font = QFontToStreamingFont(chosen, font);
    return ok;
}

void FillColourComboBox(QComboBox& box)
{
    QStringList names{TranslateText(kNoColourName)};
    for (const TNamedColour& named : kNamedColours)
        names << TranslateText(QString::fromLatin1(named.Name));
    // Sorting comes after translation, so a row's place says nothing about its index in
    // kNamedColours.
    names.sort(Qt::CaseInsensitive);
    box.clear();
    box.addItems(names);
}

QString ColourComboText(int colour, bool transparent)
{
    if (!transparent) {
        for (const TNamedColour& named : kNamedColours) {
            if (named.Value == colour)
                return TranslateText(QString::fromLatin1(named.Name));
        }
    }
    return TranslateText(kNoColourName);
}

void StoreColour(const QString& text, int& colour, bool& transparent)
{
    // Transparent white is the fallback; only a match with a named colour clears the flag and
    // returns before the last line.
    transparent = true;
    if (text != TranslateText(kNoColourName)) {
        for (const TNamedColour& named : kNamedColours) {
            if (text == TranslateText(QString::fromLatin1(named.Name))) {
                colour = named.Value;
                transparent = false;
                return;
            }
        }
    }
    colour = kWhite;
}

}  // namespace ovd
