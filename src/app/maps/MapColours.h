#pragma once
// The colours and fonts of hot-spot captions and map labels as the node-tree file keeps them
// ($BBGGRR values, system colours with the high bit set, the streamed font record), the sixteen
// named colours the properties pages offer, and their turning into Qt's colours and fonts.

#include "app/model/StreamingFont.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <array>

class QComboBox;
class QWidget;

namespace ovd {

struct TNamedColour {
    const char* Name;
    int Value;
};

// Untranslated, in the order of their values' table.
extern const std::array<TNamedColour, 16> kNamedColours;
// The list item of no background colour, untranslated.
inline const QString kNoColourName = QStringLiteral("(none)");

// A stored colour on screen; the system colours of the button face and window text come from the
// palette.
QColor ColourToQColor(int colour);
QFont StreamingFontToQFont(const TStreamingFont& font);
// The chosen font over the stored one: what Qt's font does not carry (charset, colour) stays.
TStreamingFont QFontToStreamingFont(const QFont& font, const TStreamingFont& previous);

// The font dialog started with font; on OK font takes the choice and the answer is true.
bool ChooseStreamingFont(QWidget* parent, TStreamingFont& font);

// Fills the list with the translated names, sorted as they show.
void FillColourComboBox(QComboBox& box);
// The translated list text of a colour: "(none)" when transparent or not a named colour.
QString ColourComboText(int colour, bool transparent);
// The list text back into the copy; "(none)" and any unknown text store transparent white.
void StoreColour(const QString& text, int& colour, bool& transparent);

}  // namespace ovd
