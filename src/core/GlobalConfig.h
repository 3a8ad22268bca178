#pragma once
// The configuration file named after the executable: the copy in the installed directory says where
// the data directory is; the copy there is the working file that every setting is read from and
// written to. This base holds the communication settings, the language and the precision modifiers.

#include "core/AppIniFile.h"
#include "core/CommTypes.h"
#include "core/IntList.h"

#include <QString>
#include <functional>
#include <memory>

namespace ovd {

// The executable's file name with the extension ".cfg".
QString GetConfigFileName();

class TGlobalConfig {
public:
    // Raises Exception with the message to show when the files cannot be found or set up.
    TGlobalConfig();
    virtual ~TGlobalConfig();
    TGlobalConfig(const TGlobalConfig&) = delete;
    TGlobalConfig& operator=(const TGlobalConfig&) = delete;

    // Both directories end with "/".
    const QString& GetDataPath() const { return FDataPath; }
    const QString& GetInstalledDirectory() const { return FInstalledDirectory; }
    TAppIniFile& GetIniFile() { return FIniFile; }
    const TAppIniFile& GetIniFile() const { return FIniFile; }

    // Makes the writes of one change of settings (a dialog's) as one save. A failed save keeps
    // the old file, is reported with the file's name and the system's reason, and gives false.
    // Any other failed save of the file is reported too, once until a save succeeds again.
    bool SaveSettings(const std::function<void()>& writes) { return FIniFile.Save(writes); }

    const QString& GetCommonSection() const;
    const QString& GetCommsSection() const;

    virtual int GetBaudRate(const QString& name, TCommProtocol protocol) const;

    bool GetTarselPEscapeControlChars() const;
    int GetTarselPTimeout() const;
    void SetTarselPTimeout(int value);
    int GetTarselPRetries() const;
    void SetTarselPRetries(int value);
    int GetTarselPConnectRetries() const;
    // No key: a 1-byte address field is never used.
    bool GetTarselPSingleByteAddress() const { return false; }
    int GetCommsOverridingTimeout() const;
    int GetCustomerCode() const;
    bool GetTcpSocketsUseTelnetProcessing() const;
    // The value read when the configuration was created.
    int GetTcpSimultaneousConnectionLimit() const { return FTcpSimultaneousConnectionLimit; }
    bool GetIpProxyDefault() const;
    QString GetIpProxyHost() const;
    QString GetIpProxyPort() const;
    bool GetIpProxyMultiplex() const;
    int GetModemMaxDialAttempts() const;
    void SetModemMaxDialAttempts(int value);
    bool GetModemListFiltered() const;
    int GetModemRetryWait() const;
    void SetModemRetryWait(int value);
    int GetModemCarrierPause() const;
    void SetModemCarrierPause(int value);
    int GetModemPause() const;
    int GetModemAutoAnswerRings() const;
    int GetModemConnectRetries() const;
    void SetModemConnectRetries(int value);
    int GetCommsAutoDisconnectTimeout() const;
    void SetCommsAutoDisconnectTimeout(int value);
    int GetWinsockHardCloseOnTarselPTimeout() const;
    int GetModemScriptTimeout() const;
    void SetModemScriptTimeout(int value);
    int GetModemHangUpTimeout() const;
    void SetModemHangUpTimeout(int value);
    int GetModemCallbackTimeout() const;
    void SetModemCallbackTimeout(int value);
    int GetFyrnaDatabaseStatePollDelay() const;

    // Index of the dictionary language, -1 when none was chosen.
    int GetLanguage() const;
    void SetLanguage(int value);

    // Object name -> decimals to add to its precision; loaded on the first call only. Names are
    // looked up without regard to case.
    const TIntStringList& GetPrecisionModifiers() const;

protected:
    // The values the construction writes are kept in memory until the descendant has added its
    // own, so that a start rewrites the file once; this saves them.
    void SaveStartValues() { FStartValues.reset(); }

    QString FInstalledDirectory;
    QString FDataPath;

private:
    TAppIniFile FIniFile;
    std::unique_ptr<TIniUpdate> FStartValues;
    int FTcpSimultaneousConnectionLimit = 0;
    mutable std::unique_ptr<TIntStringList> FPrecisionModifiers;

    static QString FindInstalledDirectory();
    static QString FindDataPath(const QString& installedDirectory);
    void WriteCommsDefaults();
};

}  // namespace ovd
