#pragma once
// Reads an interface file in the scrambled object-stream form (".bin"): the finished
// specification, written class by class; the reader links names to objects and lays out the items.

#include "mib/MibSpec.h"

class QIODevice;

namespace ovd {

class TEncryptedReader;

inline constexpr int BinMibSpecFormatVersion = 17;

class TBinMibSpecReader {
public:
    // Any fault raises; the specification is then partly built and must be dropped.
    static void Read(TIMibSpec& spec, const QString& path);

private:
    TBinMibSpecReader(TIMibSpec& spec, TEncryptedReader& reader) : FSpec(spec), FReader(reader) {}

    void ReadFile(const QString& path);
    void ReadCollection(const QString& name);
    void ReadType();
    void ReadComponent();
    void ReadConfigurationComponent();
    void ReadColumn();
    void ReadRuleSpec();
    void ReadItemFields(TMibObjectSpec& item);
    void ReadTaggedEntry(TMibObjectSpec& item);
    void Link();

    TIMibSpec& FSpec;
    TEncryptedReader& FReader;
};

}  // namespace ovd
