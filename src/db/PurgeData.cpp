/*
 * Cuts id lists into pieces small enough for one SQL statement and writes them as text for its IN
 * list.
 */
#include "db/PurgeData.h"

#include <algorithm>

namespace ovd {

void ForEachIdBatch(const std::vector<int>& ids, const std::function<void(const std::vector<int>& batch)>& batch)
{
    // 1200 ids go out as 500, 500 and 200, each list a fresh copy.
    for (std::size_t first = 0; first < ids.size(); first += kMaxIdsPerStatement) {
        const std::size_t last = std::min(ids.size(), first + kMaxIdsPerStatement);
        batch(std::vector<int>(ids.begin() + static_cast<std::ptrdiff_t>(first),
                               ids.begin() + static_cast<std::ptrdiff_t>(last)));
    }
}

QString JoinIds(const std::vector<int>& ids, const QString& separator)
{
    QStringList texts;
    texts.reserve(static_cast<qsizetype>(ids.size()));
    for (int id : ids)
        texts << QString::number(id);
    return texts.join(separator);
}

}  // namespace ovd
