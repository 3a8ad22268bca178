#pragma once
// The saved view of a Morra page whose one setting is the tab shown (the kit's tab state); a page's
// state class derives it and names itself (kClassName).

#include "app/pages/TabFormState.h"

namespace ovd {

template <class TDerived>
class TMorraTabFormState : public TTabFormStateOf<TDerived> {
public:
    explicit TMorraTabFormState(int activePage = 0) : ActivePage(activePage) {}
    std::int32_t Index() const { return ActivePage; }
    int ActivePage;
};

}  // namespace ovd
