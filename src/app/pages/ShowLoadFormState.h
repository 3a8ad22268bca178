#pragma once
// The view state of a Mini system page: its one saved choice is its rack panel's show-load.

#include "app/pages/SchematicForm.h"

namespace ovd {

struct TShowLoadChoice {
    bool ShowLoad = false;
};

template <class TDerived>
class TShowLoadFormState : public TSchematicFormStateOf<TDerived, TShowLoadChoice, &TShowLoadChoice::ShowLoad> {
public:
    using TSchematicFormStateOf<TDerived, TShowLoadChoice, &TShowLoadChoice::ShowLoad>::TSchematicFormStateOf;
};

}  // namespace ovd
