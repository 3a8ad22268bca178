/*
 * Reads and writes a font as a fixed run of fields followed by a list of style numbers. The two
 * directions must keep the same order: charset, colour, height, size, name, pitch, styles.
 * WriteToStream puts the ident in front itself, while ReadFromStream starts after it, so
 * CreateFromStream takes the ident off first.
 */
#include "app/model/StreamingFont.h"

#include "core/Reader.h"
#include "core/Translations.h"
#include "core/Writer.h"

namespace ovd {
namespace {

const QString kIdent = QStringLiteral("TStreamingFont");
constexpr int kStyleCount = 4;

[[noreturn]] void OutOfRange(const char* text)
{
    throw EReadError(TranslateText(QString::fromLatin1(text)));
}

}  // namespace

void TStreamingFont::SetStyle(TFontStyle style, bool on)
{
    // Underline is style 2, so its bit is 4: switching it off in Styles 5 (bold and underline)
    // leaves 1, bold alone.
    const auto bit = static_cast<std::uint8_t>(1u << style);
    Styles = on ? static_cast<std::uint8_t>(Styles | bit) : static_cast<std::uint8_t>(Styles & ~bit);
}

void TStreamingFont::ReadFromStream(TReader& reader)
{
    const int charset = reader.ReadInteger();
    if (charset < 0 || charset > 255)
        OutOfRange("StreamingFont.charset, stored value is out of range");
    Charset = charset;
    Colour = reader.ReadInteger();
    Height = reader.ReadInteger();
    Size = reader.ReadInteger();
    Name = reader.ReadString();
    const int pitch = reader.ReadInteger();
    if (pitch < 0 || pitch > 2)
        OutOfRange("StreamingFont.pitch, stored value is out of range");
    Pitch = pitch;
    // SetStyle is called below just to add bits, so styles the record held before must be cleared
    // first. A style listed twice sets the same bit again.
    Styles = 0;
    reader.ReadListBegin();
    while (!reader.EndOfList()) {
        const int style = reader.ReadInteger();
        if (style < 0 || style >= kStyleCount)
            OutOfRange("StreamingFont.style, stored value is out of range");
        SetStyle(static_cast<TFontStyle>(style), true);
    }
    reader.ReadListEnd();
}

void TStreamingFont::WriteToStream(TWriter& writer) const
{
    writer.WriteIdent(kIdent);
    writer.WriteInteger(Charset);
    writer.WriteInteger(Colour);
    writer.WriteInteger(Height);
    writer.WriteInteger(Size);
    writer.WriteString(Name);
    writer.WriteInteger(Pitch);
    writer.WriteListBegin();
    // Styles go out in ascending order, whatever order they were set in: Styles 5 gives the list
    // 0, 2.
    for (int style = 0; style < kStyleCount; ++style) {
        if (HasStyle(static_cast<TFontStyle>(style)))
            writer.WriteInteger(style);
    }
    writer.WriteListEnd();
}

TStreamingFont TStreamingFont::CreateFromStream(TReader& reader)
{
    reader.ReadIdent();
    TStreamingFont font;
    font.ReadFromStream(reader);
    return font;
}

}  // namespace ovd
