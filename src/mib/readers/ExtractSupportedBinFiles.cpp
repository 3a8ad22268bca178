/*
 * Takes a fixed table of supported models and versions and produces one target file for each
 * entry. The run goes through the version numbers in rising order, builds each file's name through
 * the catalogue, and then copies the binary file or converts the XML one. Source and target
 * directories are brought to one form first, so that file names can be appended directly. Failures
 * are raised as exceptions and end the run.
 */
#include "mib/readers/ExtractSupportedBinFiles.h"

#include "core/FileNameCase.h"
#include "core/FileSave.h"
#include "core/Format.h"
#include "core/VexUtils.h"
#include "mib/MibSpecCatalogue.h"
#include "xml/XMLParser.h"
#include "mib/readers/XmlMibSpecReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <array>
#include <initializer_list>

namespace ovd {

namespace {

// The highest version tried, itself included. A table row with a larger version would be passed
// over without an error.
constexpr int kMaxInterfaceVersion = 255;

enum class TSupportedForm { Bin, Xml };

struct TSupportedFileRow {
    TMonitorType model;
    bool rtdb;
    TSupportedForm form;
    std::initializer_list<int> versions;
};

// Within one version, files are handled in this order.
const std::array<TSupportedFileRow, 13> kSupportedFiles = {{
    {.model = TMonitorType::Fyrna, .rtdb = false, .form = TSupportedForm::Bin, .versions = {60, 93, 110, 111, 191, 195}},
    {.model = TMonitorType::Fyrna, .rtdb = true, .form = TSupportedForm::Bin, .versions = {14, 33, 39, 40, 41, 104, 107}},
    {.model = TMonitorType::Morra, .rtdb = false, .form = TSupportedForm::Bin, .versions = {4, 5}},
    {.model = TMonitorType::Abrin, .rtdb = false, .form = TSupportedForm::Bin, .versions = {6, 7}},
    {.model = TMonitorType::Belko, .rtdb = false, .form = TSupportedForm::Bin, .versions = {3, 4, 6}},
    {.model = TMonitorType::Lisko, .rtdb = false, .form = TSupportedForm::Bin, .versions = {2}},
    {.model = TMonitorType::Caspe, .rtdb = false, .form = TSupportedForm::Bin, .versions = {6}},
    {.model = TMonitorType::Gelvo, .rtdb = false, .form = TSupportedForm::Bin, .versions = {20, 21, 31, 32, 39}},
    {.model = TMonitorType::Dumar, .rtdb = false, .form = TSupportedForm::Bin, .versions = {20, 21, 31, 32, 39}},
    {.model = TMonitorType::Eskel_00c, .rtdb = false, .form = TSupportedForm::Bin, .versions = {44}},
    {.model = TMonitorType::Hesta, .rtdb = false, .form = TSupportedForm::Xml,
     .versions = {21, 68, 105, 111, 115, 135, 137, 138, 139}},
    {.model = TMonitorType::Kemba, .rtdb = false, .form = TSupportedForm::Xml,
     .versions = {18, 21, 36, 45, 47, 56, 57, 59, 65, 66}},
    {.model = TMonitorType::Jarol, .rtdb = false, .form = TSupportedForm::Xml, .versions = {7, 14}},
}};

bool Supports(const TSupportedFileRow& row, int version)
{
    return std::find(row.versions.begin(), row.versions.end(), version) != row.versions.end();
}

QString WithTrailingDelimiter(QString path)
{
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    IncludeTrailingBackslash(path);
    return path;
}

// The same directory however it is spelt.
QString DirectoryKey(const QString& path)
{
    // The canonical path is empty for a directory that does not exist, so the cleaned absolute
    // path stands in. Either way "out" and "out/../out" give the same key.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return WithTrailingDelimiter(canonical.isEmpty() ? QDir::cleanPath(QDir(path).absolutePath()) : canonical);
}

}  // namespace

void WriteInterfaceBix(const QStringList& lines, QIODevice& target)
{
    TXMLParser parser;
    // For the lines A and B the parsed text is the opening root with the version text, A, B and
    // the closing root, joined by line breaks. The added root makes the source document a child.
    parser.LoadFromText((QStringList{QStringLiteral("<XML>") + QLatin1String(kXMLVersion)} + lines
                         + QStringList{QStringLiteral("</XML>")})
                            .join(QStringLiteral("\r\n")));
    parser.SaveToBinStream(target);
}

TExtractSupportedBinFiles::TExtractSupportedBinFiles(QString targetDirectory)
    : FTarget(WithTrailingDelimiter(std::move(targetDirectory)))
{
}

void TExtractSupportedBinFiles::ExtractSupportedInterfaceFiles(const QString& directory) const
{
    const QString source = WithTrailingDelimiter(directory);
    // Checked before the first file is touched. The keys are compared rather than the paths, so a
    // relative and an absolute spelling of one directory are still recognised as the same.
    if (DirectoryKey(source) == DirectoryKey(FTarget))
        throw ESupportedFileWrongDir("Cannot run exe in same dir as .bin's");
    // Versions form the outer loop, so the output order is by version and not by model. Version 2
    // yields one file; version 4 yields two, from the third and then the fifth row.
    for (int version = 0; version <= kMaxInterfaceVersion; ++version) {
        for (const TSupportedFileRow& row : kSupportedFiles) {
            if (!Supports(row, version))
                continue;
            const QString name = TMibSpecCatalogue::GetInterfaceFileName(row.model, version, row.rtdb);
            if (row.form == TSupportedForm::Bin)
                CopyBinFile(source, name);
            else
                ConvertXmlFile(source, name);
        }
    }
}

void TExtractSupportedBinFiles::CopyBinFile(const QString& source, const QString& name) const
{
    const QString fileName = name + QStringLiteral(".bin");
    // The source may be spelt in any letter case, but the target always gets the catalogue's
    // spelling.
    const QString found = FindFileIgnoringCase(source + fileName);
    // QFile::copy never replaces an existing target.
    if (found.isEmpty() || !QFile::copy(found, FTarget + fileName))
        throw ESupportedFileNotFound(Format("Copy Bin file failed : %s%s", {source, fileName}));
}

void TExtractSupportedBinFiles::ConvertXmlFile(const QString& source, const QString& name) const
{
    const QString found = FindFileIgnoringCase(source + name + QStringLiteral(".xml"));
    if (found.isEmpty())
        throw ESupportedFileNotFound(Format("Copy Xml-Mib file failed : %s%s", {source, name + QStringLiteral(".xml")}));
    // The source is read completely before the target is opened, so an unreadable source does not
    // leave a target behind.
    const QStringList lines = ReadInterfaceTextLines(found);
    const QString target = FTarget + name + QStringLiteral(".bix");
    try {
        SaveFile(target, [&lines](QIODevice& device) { WriteInterfaceBix(lines, device); });
    } catch (const EFileSaveError& e) {
        // A failed write is raised as the same exception type as a missing source, so callers
        // handle one type for both, with the reason kept in the text.
        throw ESupportedFileNotFound(Format("Cannot write file \"%s\". %s", {target, e.Reason()}));
    }
}

}  // namespace ovd
