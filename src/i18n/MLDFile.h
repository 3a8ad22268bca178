#pragma once
// Reader of the dictionary file: a 42-byte header, then the language table, the custom locale
// table and the translation table at the offsets the header gives. Every count and offset of the
// file is checked against its size, so a damaged file raises an error instead of reading past
// its end.

#include "i18n/Language.h"

#include <QIODevice>
#include <QString>
#include <cstdint>
#include <memory>

namespace ovd {

class ILocaleProvider;

enum class TIvTranslationSource { ivtsCurrent = 0, ivtsFallback = 1, ivtsNone = 2 };

struct TIvTranslation {
    QString Native;
    QString Context;
    QString Identifier;
    QString Text;
    TIvTranslationSource Source = TIvTranslationSource::ivtsNone;
};

class TIvMLDFile {
public:
    static constexpr int kHeaderSize = 42;

    // Takes an open, readable stream and reads the header.
    TIvMLDFile(std::unique_ptr<QIODevice> stream, const ILocaleProvider& provider);
    // Opens the file for reading; EIvReadError when it cannot be opened.
    static std::unique_ptr<TIvMLDFile> Open(const QString& fileName, const ILocaleProvider& provider);

    int Version() const { return FVersion; }
    bool IsLittleEndian() const { return FLittleEndian; }
    bool IsEightBit() const { return FEightBit; }
    int ContextKind() const { return FContextKind; }
    bool HasContext() const { return FContextKind == 1 || FContextKind == 3; }
    bool HasIdentifier() const { return FContextKind == 1 || FContextKind == 2; }
    int LanguageCount() const { return FLanguageCount; }
    int TranslationCount() const { return FTranslationCount; }
    int LocaleCount() const { return FLocaleCount; }

    // The completed language at Index; the reader's own object, overwritten by the next read.
    const TIvLanguage& GetLanguage(int index);
    const TIvLocale& GetLocale(int index);
    QList<TIvLanguage> ReadLanguages();
    QList<TIvLocale> ReadLocales();

    void SeekTranslations();
    // Reads the next row for the current language, the code page its texts convert to and the
    // fallback language (0: none); false when the row has no text for either language.
    bool ReadTranslation(TIvTranslation& row, int currentLanguage, int currentCodePage,
                         int fallbackLanguage);

private:
    void ReadHeader();
    void SeekTable(std::uint32_t offset, const char* invalidMessage);
    void ReadLanguageRecord(TIvLanguage& language);
    void ReadLocaleRecord(TIvLocale& locale);
    void BeginRecord();
    void EndRecord();

    QByteArray ReadBytes(qint64 count);
    void Skip(qint64 count);
    std::uint8_t ReadByte();
    std::uint16_t ReadWord();
    QString ReadFixedText(int length, int codePage);
    QString ReadText(int codePage);
    void SkipText();
    QChar ReadChar(int codePage);
    QList<int> ParseSubLanguages(const QString& list) const;

    std::unique_ptr<QIODevice> FStream;
    const ILocaleProvider& FProvider;
    qint64 FSize = 0;
    int FVersion = 0;
    bool FLittleEndian = true;
    bool FEightBit = true;
    int FContextKind = 0;
    int FLanguageCount = 0;
    std::uint32_t FLanguageOffset = 0;
    int FTranslationCount = 0;
    std::uint32_t FTranslationOffset = 0;
    int FLocaleCount = 0;
    std::uint32_t FLocaleOffset = 0;
    qint64 FRecordStart = 0;
    qint64 FRecordLength = 0;
    TIvLanguage FLanguage;
    TIvLocale FLocale;
};

}  // namespace ovd
