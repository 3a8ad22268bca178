/*
 * Holds the section names as shared inline constants, so that readers and writers of a section can
 * use one spelling and all source files including them share one object per name.
 */
#pragma once
// Section names of the working configuration file.

#include <QString>

namespace ovd {

inline const QString kCommonSection = QStringLiteral("Common");
inline const QString kCommsSection = QStringLiteral("Comms");
inline const QString kPollingSection = QStringLiteral("Polling");
inline const QString kNotificationsSection = QStringLiteral("Notifications");
inline const QString kDataLogSection = QStringLiteral("DataLog");
inline const QString kPurgingSection = QStringLiteral("Purging");
inline const QString kBaudRatesSection = QStringLiteral("BaudRates");
inline const QString kFileLocationsSection = QStringLiteral("FileLocations");
inline const QString kPrecisionModifiersSection = QStringLiteral("PrecisionModifiers");

}  // namespace ovd
