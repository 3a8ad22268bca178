#pragma once
// The release-4 Fyrna's channels: twelve collections, one per channel kind, each as many channels
// as the interface gives the controller, numbered in one sequence for a Pontal. And the status of
// the external I/O (Varel) modules that the external channels consult.

#include "devices/fyrna/FyrnaChannel.h"

#include <memory>
#include <vector>

namespace ovd {

class TFyrnaChannelCollectionElement : public TFyrnaPontalElement {
public:
    TFyrnaChannelCollectionElement(TFyrnar4& device, const char* countName, int channelType);
    ~TFyrnaChannelCollectionElement() override;

    int GetCount() const { return static_cast<int>(Channels.size()); }
    // Null outside 0 .. count - 1.
    TFyrnaChannel* GetChannel(int index) const;

    // The channels of the loaded interface.
    void MibSpecAvailable() override;
    // The device's Pontal lets go of the channels first.
    void DestroyMibObjects() override;
    void Config1Available() override;
    void Config2Available() override;
    void RealTime2Available() override;
    void Config1Changed() override;
    void Config2Changed() override;
    void RealTime2Changed() override;
    void BindLabelObjects() override;

    const QString CountName;
    const int ChannelType;
    std::vector<std::unique_ptr<TFyrnaChannel>> Channels;

private:
    void CreateChannels();

    // The collection's count, read with configuration group 2; null before the interface loads.
    TMibObject* CountObject = nullptr;
    void ForEachChannel(void (TFyrnaElement::*hook)());
};

class TFyrnaChannelElement : public TFyrnaElement {
public:
    explicit TFyrnaChannelElement(TFyrnar4& device);
    ~TFyrnaChannelElement() override;

    int GetChannelCount() const;
    // Index 0-based across the collections in their order; null outside.
    IChannel* GetChannel(int index) const;
    void BindLabelObjects();

    void MibSpecAvailable() override;
    void RpsRegistered() override { BindLabelObjects(); }
    void DestroyMibObjects() override;
    void Config1Available() override;
    void Config2Available() override;
    void RealTime2Available() override;
    void Config1Changed() override;
    void Config2Changed() override;
    void RealTime2Changed() override;

    std::vector<std::unique_ptr<TFyrnaChannelCollectionElement>> Collections;

private:
    void ForEachCollection(void (TFyrnaElement::*hook)());
    bool FDestroying = false;
};

// One external I/O module: its status, read in real-time group 2.
struct TFyrnaVarelStatus {
    int ModuleNumber = 0;
    TMibObject* StatusObject = nullptr;
};

class TFyrnaVarelStatusElement : public TFyrnaElement {
public:
    using TFyrnaElement::TFyrnaElement;
    ~TFyrnaVarelStatusElement() override;

    int GetModuleCount() const { return static_cast<int>(Modules.size()); }
    // Index 0-based.
    const TFyrnaVarelStatus& GetModule(int index) const { return Modules.at(static_cast<std::size_t>(index)); }
    // The module (1-based) reads status 1; a number outside the modules is not working.
    bool IsModuleWorking(int moduleNumber) const;

    void MibSpecAvailable() override;
    void DestroyMibObjects() override;
    void Config2Available() override;
    void Config2Changed() override;
    void RealTime2Available() override;
    void RealTime2Changed() override;

    std::vector<TFyrnaVarelStatus> Modules;
    // "cis-Status" cells 20, 21 and 22.
    TMibObject* StatusObjects[3] = {};

private:
    // Appends the modules up to the count read, each with its status bound.
    void BindModules();

    // "rps-Num-Of-IOModules", read with real-time group 2; null without it.
    TMibObject* ModuleCount = nullptr;
    bool FObjectsBound = false;
    bool FDestroying = false;
};

}  // namespace ovd
