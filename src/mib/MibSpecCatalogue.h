#pragma once
// The one place where interface files are found by device model and version, loaded once and
// kept, and where the items that every model shares are made without any interface file.

#include "core/MonitorType.h"
#include "mib/MibSpec.h"

#include <QString>
#include <array>
#include <map>
#include <memory>

namespace ovd {

// Reads the two forms of interface file into a specification that the catalogue made.
class IMibSpecFileReader {
public:
    virtual ~IMibSpecFileReader() = default;
    // Any fault raises; the catalogue then drops the specification.
    virtual void ReadBinFile(TIMibSpec& spec, const QString& path) = 0;
    // Every extension other than ".bin".
    virtual void ReadXmlFile(TIMibSpec& spec, const QString& path) = 0;
};

class TMibSpecCatalogue {
public:
    // directory ends with "/".
    explicit TMibSpecCatalogue(QString directory);
    ~TMibSpecCatalogue();
    TMibSpecCatalogue(const TMibSpecCatalogue&) = delete;
    TMibSpecCatalogue& operator=(const TMibSpecCatalogue&) = delete;

    void SetFileReader(std::unique_ptr<IMibSpecFileReader> reader) { FReader = std::move(reader); }

    // "Kemba-MIB-21"; Fyrna has a configuration and a real-time file, Eskel uses Hesta's.
    static QString GetInterfaceFileName(TMonitorType monitorType, int version, bool rtdb);
    bool InterfaceFileExists(TMonitorType monitorType, int version, bool rtdb) const;
    // The specification of the file, loaded on first request and kept while the file is unchanged
    // (it lives as long as the catalogue). A name without directory is taken from Directory; one
    // without extension gets the first of ".xml", ".bix", ".bin" that exists. Names ignore case.
    TMibSpec& LoadFile(const QString& fileName);
    // The model's interface file of that version; a file that holds another major version is
    // refused (EFilerError), and its specification is dropped unless an earlier LoadFile handed
    // it out.
    TMibSpec& LoadInterface(TMonitorType monitorType, int version, bool rtdb);

    // Items that every model shares, over the catalogue's own item specifications; the caller owns
    // the object, which must not outlive the catalogue.
    std::unique_ptr<TMibObject> CreateRtdbCurrentVersionObject();
    std::unique_ptr<TMibObject> CreateConfigCurrentVersionObject();
    std::unique_ptr<TMibObject> CreateStatusObject();
    std::unique_ptr<TMibObject> CreateCommandObject();
    std::unique_ptr<TMibObject> CreateResetPendingObject();
    std::unique_ptr<TMibObject> CreateSlaveTypeObject();
    std::unique_ptr<TMibObject> CreateSerialNumberObject();
    std::unique_ptr<TMibObject> CreateProductSerialNumberObject();
    std::unique_ptr<TMibObject> CreateResetConfigObject();
    std::unique_ptr<TMibObject> CreateProtocolVersionObject();
    std::unique_ptr<TMibObject> CreateDatabaseStateObject();
    std::unique_ptr<TMibObject> CreateLiskoCurrentVersionObject();

    int GetSpecCount() const { return static_cast<int>(FSpecs.size()); }
    // The name of the loaded interface file that holds this item or table column; empty when none does.
    QString FileNameOf(const TMibObjectSpec& item) const;

    // Why an interface file may not hold this item: it answers to the data id and object id of a
    // built-in item of another name, so two objects would take one reply. Empty when it may.
    static QString BuiltInCollision(const TMibObjectSpec& item);

    const QString Directory;

private:
    static constexpr int kBuiltInTypeCount = 5;
    static constexpr int kBuiltInItemCount = 12;

    // The specification and whether this call read it.
    std::pair<TMibSpec*, bool> Load(const QString& fileName);
    QString FullFileName(const QString& fileName) const;
    TMibType& BuiltInType(int type);
    std::unique_ptr<TMibObject> CreateBuiltIn(int item);

    std::unique_ptr<IMibSpecFileReader> FReader;
    // Keyed by the full path, ":" and the file's age.
    std::map<QString, std::unique_ptr<TMibSpec>> FSpecs;
    // Each made on first use.
    std::array<std::unique_ptr<TMibType>, kBuiltInTypeCount> FBuiltInTypes;
    std::array<TMibSpecRef<TMibObjectSpec>, kBuiltInItemCount> FBuiltInItems;
};

// The shared catalogue over the configuration's data directory, made on first call. It reads real
// interface files, so it is defined beside the file readers in mib/readers.
TMibSpecCatalogue& GetMibSpecCatalogue();
void FreeMibSpecCatalogue();

}  // namespace ovd
