/*
 * Turns a TMLDContent into the bytes of a dictionary file in memory. Write reserves the header,
 * appends languages, locales and rows in that order, and fills in their counts and offsets at the
 * end. The private helpers append to one shared buffer and apply the byte order and the text
 * encoding, so the record methods only decide which fields follow each other. The version decides
 * which fields a record has, so an entry may hold values that a given file leaves out.
 */
#pragma once
// Writes dictionary files for the tests, in any version, byte order and text encoding, so that
// one description of the content serves every variant of the format.

#include "i18n/CodePageConverter.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtEndian>
#include <cstdint>

namespace ovd::test {

// Version 1 stores neither the ISO codes nor Names, and only version 3 stores Charset. Values set
// for a version without the field are dropped silently.
struct TLanguageEntry {
    int PrimaryId = 9;
    QString Iso639{};
    int DefaultSubId = 1;
    QString Iso3166{};
    QString SubLanguages{};
    QString Names{};
    int Charset = 0;
    int CodePage = 1252;
    std::uint8_t Flags = 0;
    QString EnglishName{};
    QString NativeName{};
    QString FontName{};
    int FontSize = 0;
    int ExtraBytes = 0;  // version 3: unknown trailing bytes of the record
};

// Holds only part of a locale record. Locale fills the remaining fields with fixed values.
struct TLocaleEntry {
    int PrimaryId = 9;
    QString Iso639{};
    int SubId = 1;
    QString Iso3166{};
    int CodePage = 1252;
    QString EnglishLanguageName{};
    QString NativeLanguageName{};
    std::uint8_t MeasurementSystem = 0;
    QString CurrencySymbol{};
    QChar DecimalSeparator = QLatin1Char('.');
    QString ShortDateFormat{};
    QString FirstMonthName{};
    QString LastDayName{};
    int ExtraBytes = 0;
};

struct TRowEntry {
    QString Native{};
    QString Context{};
    QString Identifier{};
    QStringList Columns{};  // languages 1 .. n-1
};

struct TMLDContent {
    int Version = 3;
    bool LittleEndian = true;
    bool EightBit = true;
    int ContextKind = 0;
    QList<TLanguageEntry> Languages;
    QList<TLocaleEntry> Locales;
    QList<TRowEntry> Rows;
};

class TMLDWriter {
public:
    // Code page 0 of the tests' platform.
    static constexpr int kSystemCodePage = 1252;

    explicit TMLDWriter(const TMLDContent& content) : S(content) {}

    QByteArray Write()
    {
        // Bytes that are not set later stay zero. The first language record starts right behind
        // the header, at offset 42.
        FOut = QByteArray(42, '\0');
        FOut.replace(0, 3, "MLD");
        FOut[3] = static_cast<char>(S.Version);
        FOut[4] = S.LittleEndian ? 1 : 0;
        // Version 1 keeps the encoding flag in byte 7, the later versions in byte 5.
        FOut[S.Version == 1 ? 7 : 5] = S.EightBit ? 1 : 0;
        FOut[6] = static_cast<char>(S.ContextKind);
        const int languages = static_cast<int>(FOut.size());
        for (const auto& l : S.Languages)
            Language(l);
        const int locales = static_cast<int>(FOut.size());
        for (const auto& l : S.Locales)
            Locale(l);
        const int rows = static_cast<int>(FOut.size());
        for (const auto& r : S.Rows)
            Row(r);
        // These calls overwrite reserved header bytes and do not change the length, so the offsets
        // taken above stay right.
        PutWord(12, S.Languages.size());
        PutDWord(14, languages);
        PutWord(18, S.Rows.size());
        PutDWord(20, rows);
        PutWord(24, S.Locales.size());
        PutDWord(26, locales);
        return FOut;
    }

private:
    void Language(const TLanguageEntry& l)
    {
        const int start = BeginRecord();
        Word(l.PrimaryId);
        if (S.Version >= 2)
            Fixed(l.Iso639, 2, 0);
        Word(l.DefaultSubId);
        if (S.Version >= 2)
            Fixed(l.Iso3166, 2, 0);
        Text(l.SubLanguages, 0);
        if (S.Version >= 2)
            Text(l.Names, 0);
        if (S.Version >= 3)
            Word(l.Charset);
        Word(l.CodePage);
        Byte(l.Flags);
        Text(l.EnglishName, 0);
        // Only the native name uses the code page of the language. The other texts pass 0, which
        // Units turns into kSystemCodePage in 8-bit files.
        Text(l.NativeName, l.CodePage);
        Text(l.FontName, 0);
        Byte(l.FontSize);
        EndRecord(start, l.ExtraBytes);
    }

    void Locale(const TLocaleEntry& l)
    {
        const int start = BeginRecord();
        const int cp = l.CodePage;
        Word(l.PrimaryId);
        if (S.Version >= 2)
            Fixed(l.Iso639, 2, 0);
        Word(l.SubId);
        if (S.Version >= 2)
            Fixed(l.Iso3166, 2, 0);
        if (S.Version >= 3)
            Word(0);
        Word(cp);
        Byte(1);
        Text(l.EnglishLanguageName, 0);
        Text(QStringLiteral("Country"), 0);
        Text(l.NativeLanguageName, cp);
        Text(QString(), cp);
        Text(QStringLiteral("LNG"), 0);
        Text(QStringLiteral("CTY"), 0);
        Byte(l.MeasurementSystem);
        Text(l.CurrencySymbol, cp);
        Byte(0), Byte(1), Byte(2);
        Fixed(QStringLiteral(","), 1, cp);
        Fixed(QString(l.DecimalSeparator), 1, cp);
        Fixed(QStringLiteral("/"), 1, cp);
        Text(l.ShortDateFormat, cp);
        Text(QStringLiteral("d MMMM yyyy"), cp);
        Fixed(QStringLiteral(":"), 1, cp);
        Text(QStringLiteral("AM"), cp);
        Text(QStringLiteral("PM"), cp);
        for (int i = 0; i < 7; ++i)
            Byte(i);
        // Twelve short month names come first, then twelve long ones, so index 0 is the first
        // short name.
        for (int i = 0; i < 24; ++i)
            Text(i == 0 ? l.FirstMonthName : QStringLiteral("M%1").arg(i), cp);
        // Seven short day names come first, then seven long ones, so index 13 is the last long
        // name.
        for (int i = 0; i < 14; ++i)
            Text(i == 13 ? l.LastDayName : QStringLiteral("D%1").arg(i), cp);
        EndRecord(start, l.ExtraBytes);
    }

    // Rows have no length word in any version. A reader needs the context kind and the number of
    // languages to find where the next row starts.
    void Row(const TRowEntry& r)
    {
        Text(r.Native, 0);
        if (S.ContextKind == 1 || S.ContextKind == 3)
            Text(r.Context, 0);
        if (S.ContextKind == 1 || S.ContextKind == 2)
            Text(r.Identifier, 0);
        // Column i - 1 belongs to language i and uses its code page. A column the entry lacks is
        // written as an empty text, since a skipped one would shift all that follows.
        for (int i = 1; i < S.Languages.size(); ++i)
            Text(i - 1 < r.Columns.size() ? r.Columns[i - 1] : QString(), S.Languages[i].CodePage);
    }

    // Returns where the record starts. Version 3 reserves a word there for the length, which
    // EndRecord must fill in once the fields are written.
    int BeginRecord()
    {
        const int start = static_cast<int>(FOut.size());
        if (S.Version >= 3)
            Word(0);
        return start;
    }

    // The length counts its own two bytes and the extra ones. The "Base" language of the reader
    // tests takes 34 bytes in an 8-bit version 3 file, so the next record starts at 42 + 34 = 76.
    // Before version 3 there is no length to skip by, so extra bytes are not written.
    void EndRecord(int start, int extra)
    {
        if (S.Version < 3)
            return;
        FOut.append(QByteArray(extra, '\x5A'));
        PutWord(start, static_cast<int>(FOut.size()) - start);
    }

    QByteArray Units(const QString& text, int codePage)
    {
        if (S.EightBit)
            return StringToCodePage(text, codePage == 0 ? kSystemCodePage : codePage);
        QByteArray out;
        for (QChar c : text)
            AppendWord(out, c.unicode());
        return out;
    }

    // The length counts bytes in 8-bit files and 16-bit units otherwise. "Открыть" has length 7
    // either way, followed by 7 bytes in code page 1251 or 14 in UTF-16.
    void Text(const QString& text, int codePage)
    {
        const QByteArray units = Units(text, codePage);
        Word(S.EightBit ? units.size() : units.size() / 2);
        FOut.append(units);
    }

    // There is no length word here, so the text is cut or padded with null characters to the exact
    // length. An empty ISO code becomes two nulls.
    void Fixed(const QString& text, int length, int codePage)
    {
        QString padded = text.left(length);
        padded.append(QString(length - padded.size(), QChar(0)));
        FOut.append(Units(padded, codePage));
    }

    // Only the low 16 bits are kept. 1252 is 0x04E4 and is stored as E4 04 in little-endian files
    // and as 04 E4 in the others.
    void AppendWord(QByteArray& out, int v)
    {
        const auto w = static_cast<quint16>(v);
        char b[2];
        S.LittleEndian ? qToLittleEndian(w, b) : qToBigEndian(w, b);
        // The size is given explicitly because either byte may be zero, which would end a plain C
        // string.
        out.append(b, 2);
    }

    void Byte(int v) { FOut.append(static_cast<char>(v)); }
    void Word(int v) { AppendWord(FOut, v); }

    // Overwrites bytes in place, so the position has to lie within what is already written.
    void PutWord(int at, qsizetype v)
    {
        const auto w = static_cast<quint16>(v);
        S.LittleEndian ? qToLittleEndian(w, FOut.data() + at) : qToBigEndian(w, FOut.data() + at);
    }

    void PutDWord(int at, qsizetype v)
    {
        const auto d = static_cast<quint32>(v);
        S.LittleEndian ? qToLittleEndian(d, FOut.data() + at) : qToBigEndian(d, FOut.data() + at);
    }

    TMLDContent S;
    QByteArray FOut;
};

inline QByteArray WriteMLD(const TMLDContent& content)
{
    return TMLDWriter(content).Write();
}

}  // namespace ovd::test
