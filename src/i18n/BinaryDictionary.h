#pragma once
// The dictionary that reads the dictionary file. It keeps no file open and caches nothing of the
// file but the rows of the current language: every count and language is read again.

#include "i18n/Dictionary.h"

namespace ovd {

class TIvBinaryDictionary : public TIvDictionary {
public:
    explicit TIvBinaryDictionary(ILocaleProvider& provider);

    const QString& FileName() const { return FFileName; }
    void SetFileName(const QString& fileName) { FFileName = fileName; }

    int GetLanguageCount() const override;
    TIvLanguage ReadLanguage(int index) const override;
    QList<TIvLanguage> GetLanguages() const override;
    int GetLocaleCount() const override;
    QList<TIvLocale> GetLocales() const override;
    // True when the file exists; resolves the file name against the executable's directory.
    bool CanOpen() override;

protected:
    void LoadTranslations() override;

private:
    std::unique_ptr<TIvMLDFile> OpenFile() const;

    QString FFileName;
};

}  // namespace ovd
