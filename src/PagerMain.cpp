// The pager messenger: started by the program with "/Port=<n>", the port of its local link. Its
// settings are "Pager.ini" beside the executable, or the file that OVD_PAGER_INI names.

#include "pager/PagerMessenger.h"
#include "platform/EventDispatcher.h"

#include <QCoreApplication>
#include <QDir>

int main(int argc, char* argv[])
{
    ovd::UseUnixEventDispatcher();
    QCoreApplication app(argc, argv);
    quint16 port = 0;
    for (const QString& argument : app.arguments().mid(1))
        if (argument.startsWith(QLatin1String("/Port="), Qt::CaseInsensitive))
            port = static_cast<quint16>(argument.mid(6).toUInt());
    if (port == 0)
        return 2;
    QString ini = qEnvironmentVariable("OVD_PAGER_INI");
    if (ini.isEmpty())
        ini = QDir(app.applicationDirPath()).filePath(QStringLiteral("Pager.ini"));
    ovd::TPagerMessenger messenger(ovd::ReadPagerSettings(ini), port);
    messenger.Start();
    return app.exec();
}
