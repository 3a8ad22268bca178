#include "devices/pontal/PontalDataLog.h"

namespace ovd {
namespace {

std::function<void()>& Refresher()
{
    static std::function<void()> refresher;
    return refresher;
}

}  // namespace

void SetPontalDataLogViewsRefresher(std::function<void()> refresher)
{
    Refresher() = std::move(refresher);
}

void RefreshPontalDataLogViews()
{
    if (Refresher())
        Refresher()();
}

}  // namespace ovd
