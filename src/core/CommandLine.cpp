/*
 * Answers switch queries by scanning the parameter list from the front, so the first match wins. A
 * list set with SetCommandLineParameters replaces the application's arguments, even when it is
 * empty.
 */
#include "core/CommandLine.h"

#include <QCoreApplication>
#include <optional>

namespace ovd {

namespace {
std::optional<QStringList>& Override()
{
    static std::optional<QStringList> parameters;
    return parameters;
}
}  // namespace

void SetCommandLineParameters(const QStringList& parameters)
{
    Override() = parameters;
}

QStringList GetCommandLineParameters()
{
    if (Override())
        return *Override();
    return QCoreApplication::arguments().mid(1);
}

QString GetCommandLineValue(const QString& name)
{
    // Only the comparison is done in upper case; the value is cut from the original parameter.
    const QString prefix = QLatin1Char('/') + name.toUpper() + QLatin1Char('=');
    for (const QString& parameter : GetCommandLineParameters())
        if (parameter.toUpper().startsWith(prefix))
            return parameter.mid(prefix.size());
    return {};
}

bool HasCommandLineSwitch(const QString& name)
{
    // Without a closing "=", "LOG" is found in "/log=2" and in "/LogFile" too.
    const QString prefix = QLatin1Char('/') + name.toUpper();
    for (const QString& parameter : GetCommandLineParameters())
        if (parameter.toUpper().startsWith(prefix))
            return true;
    return false;
}

}  // namespace ovd
