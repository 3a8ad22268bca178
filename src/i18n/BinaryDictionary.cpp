/*
 * Answers each query about languages and locales from a file opened for that call and released
 * when it returns. CanOpen settles the path the later opens use; LoadTranslations then reads the
 * rows of the language the base class has already selected and passes them to SetTranslations.
 */
#include "i18n/BinaryDictionary.h"

#include "i18n/IvErrors.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace ovd {

TIvBinaryDictionary::TIvBinaryDictionary(ILocaleProvider& provider) : TIvDictionary(provider) {}

std::unique_ptr<TIvMLDFile> TIvBinaryDictionary::OpenFile() const
{
    if (FFileName.isEmpty())
        throw EIvMulti(QStringLiteral("No FileName property set"));
    return TIvMLDFile::Open(FFileName, Provider());
}

int TIvBinaryDictionary::GetLanguageCount() const
{
    return OpenFile()->LanguageCount();
}

TIvLanguage TIvBinaryDictionary::ReadLanguage(int index) const
{
    return OpenFile()->GetLanguage(index);
}

QList<TIvLanguage> TIvBinaryDictionary::GetLanguages() const
{
    return OpenFile()->ReadLanguages();
}

int TIvBinaryDictionary::GetLocaleCount() const
{
    return OpenFile()->LocaleCount();
}

QList<TIvLocale> TIvBinaryDictionary::GetLocales() const
{
    return OpenFile()->ReadLocales();
}

bool TIvBinaryDictionary::CanOpen()
{
    // An unset name throws, whereas a file that is not found only gives false, which Open takes as
    // a quiet refusal.
    if (FFileName.isEmpty())
        throw EIvMulti(QStringLiteral("No FileName property set"));
    const QFileInfo info(FFileName);
    if (info.exists()) {
        // The absolute path is kept so that later opens do not depend on the working directory.
        FFileName = info.absoluteFilePath();
        return true;
    }
    // Only a bare name is tried beside the executable; one with a directory part, such as
    // "lang/app", is not.
    if (!FFileName.contains(QLatin1Char('/'))) {
        const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(FFileName);
        if (QFileInfo::exists(beside)) {
            FFileName = beside;
            return true;
        }
    }
    return false;
}

void TIvBinaryDictionary::LoadTranslations()
{
    auto file = OpenFile();
    QList<TIvTranslation> rows;
    if (file->TranslationCount() > 0) {
        file->SeekTranslations();
        TIvTranslation row;
        for (int i = 0; i < file->TranslationCount(); ++i)
            if (file->ReadTranslation(row, CurrentLanguageIndex(), CurrentLanguage().CodePage,
                                      FallbackLanguage()))
                rows.append(row);
    }
    // Runs for zero rows too, so the previous language's rows never linger.
    SetTranslations(std::move(rows), file->ContextKind() != 0);
}

}  // namespace ovd
