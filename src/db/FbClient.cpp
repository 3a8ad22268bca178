/*
 * One master interface serves the whole process; the per-thread status objects that carry errors
 * and the utility interface that words them both come from it.
 */
#include "db/FbClient.h"

namespace ovd::fb {

Firebird::IMaster* Master()
{
    static Firebird::IMaster* const master = Firebird::fb_get_master_interface();
    return master;
}

Firebird::IStatus* ThreadStatus()
{
    struct TOwned {
        Firebird::IStatus* Status = Master()->getStatus();
        ~TOwned() { Status->dispose(); }
    };
    // Made at the thread's first call and disposed of when the thread ends, so no two threads
    // share a status.
    thread_local TOwned owned;
    return owned.Status;
}

Firebird::IUtil* Util()
{
    return Master()->getUtilInterface();
}

QString StatusText(const Firebird::IStatus* status)
{
    char buffer[2048];
    Util()->formatStatus(buffer, sizeof(buffer), const_cast<Firebird::IStatus*>(status));
    return QString::fromLocal8Bit(buffer).trimmed();
}

QString ParameterWord(const QString& word, QLatin1String prefix)
{
    QString name = word.trimmed().toLower();
    if (name.startsWith(prefix))
        name = name.mid(prefix.size());
    return name;
}

}  // namespace ovd::fb
