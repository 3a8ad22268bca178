#pragma once
// The Fyrna data-log and event-log elements as far as the device's stored form needs them: each
// keeps its switch (local logging of real-time values, automatic upload of the event log) in the
// RPS list file. Their uploaders come with the log records.

#include "devices/fyrna/FyrnaElement.h"

#include <QString>

namespace ovd {

class TReader;
class TWriter;

class TFyrnaLogElement : public TFyrnaElement {
public:
    TFyrnaLogElement(IFyrnaDevice& device, QString className);

    // Its class name as identifier, then the automatic-upload and the local-logging switch.
    void WriteToStream(TWriter& writer) const;
    // After the identifier, which the caller has read; list versions up to 20 stored no switches.
    void ReadFromStream(TReader& reader, int listVersion);

    bool Automatic = false;
    bool LocalLogging = false;

private:
    const QString FClassName;
};

class TFyrnaDataLogElement : public TFyrnaLogElement {
public:
    explicit TFyrnaDataLogElement(IFyrnaDevice& device);
};

class TFyrnaEventLogElement : public TFyrnaLogElement {
public:
    explicit TFyrnaEventLogElement(IFyrnaDevice& device);
};

}  // namespace ovd
