#pragma once
// A font as the node-tree file keeps it: a plain record that the map pages turn into a QFont.

#include <QString>
#include <cstdint>

namespace ovd {

class TReader;
class TWriter;

enum TFontStyle : std::uint8_t { fsBold = 0, fsItalic = 1, fsUnderline = 2, fsStrikeOut = 3 };

struct TStreamingFont {
    static constexpr int kDefaultCharset = 1;
    // The windowing library's "window text" system colour.
    static constexpr int kWindowTextColour = static_cast<int>(0x80000008u);

    int Charset = kDefaultCharset;
    int Colour = kWindowTextColour;
    int Height = -11;
    int Size = 8;
    QString Name = QStringLiteral("MS Sans Serif");
    // 0 default, 1 fixed, 2 variable.
    int Pitch = 0;
    // Bit n set: style n (TFontStyle) present.
    std::uint8_t Styles = 0;

    bool HasStyle(TFontStyle style) const { return (Styles >> style) & 1u; }
    void SetStyle(TFontStyle style, bool on);

    // The record after its ident, which the caller has read. Raises EReadError for a value out of
    // range.
    void ReadFromStream(TReader& reader);
    // The ident "TStreamingFont", then the record.
    void WriteToStream(TWriter& writer) const;
    // The ident, then the record.
    static TStreamingFont CreateFromStream(TReader& reader);

    friend bool operator==(const TStreamingFont&, const TStreamingFont&) = default;
};

}  // namespace ovd
