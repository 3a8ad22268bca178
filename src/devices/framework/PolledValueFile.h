#pragma once
// The polled-value cache: the values of configuration group 1 and of group 2 of each device, kept
// in one file per device and group in the RPS data directory, so that a new session need not read
// a configuration that has not changed. A file serves only while the device reports the model,
// serial number, interface version and configuration CRC that its header holds. One object serves
// one call of its polling manager.

#include <QString>

namespace ovd {

class TMibObjectList;
class TPollingManager;
class TReader;
class TWriter;

class TPolledValueFile {
public:
    static constexpr int kCacheVersion = 2;

    explicit TPolledValueFile(TPollingManager& pollingManager);

    // A new file: the current header, then the objects, written by the cache writer thread (a
    // write error costs only the cache).
    void SaveValuesToFile(const TMibObjectList& objects, int cacheIndex);
    // Adds the objects to a file whose header is current; any other file is replaced by one that
    // holds these objects alone.
    void AppendValuesToFile(const TMibObjectList& objects, int cacheIndex);
    // Gives the stored values to the objects; every object the file cannot supply goes to toFetch.
    // A damaged file, or one of another version, model or serial number, is deleted.
    void LoadValuesFromFile(TMibObjectList& objects, int cacheIndex, TMibObjectList& toFetch);

    // False for a stale file (other interface version or configuration CRC); EReadError for a
    // file that is not this device's cache.
    bool checkHeader(TReader& reader, const QString& fileName) const;
    void WriteHeader(TWriter& writer) const;
    // "c1" for cache index 1, "c2" for any other.
    QString GetFileName(int cacheIndex) const;

private:
    TPollingManager& PollingManager;
};

}  // namespace ovd
