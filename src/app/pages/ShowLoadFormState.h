#pragma once
// The view state of a system page whose one saved setting is its rack panel's show-load choice:
// the class name, then the Boolean. A page's state class derives it and names itself (kClassName).

#include "app/pages/RpsFormState.h"
#include "core/Reader.h"
#include "core/Writer.h"

namespace ovd {

template <class TDerived>
class TShowLoadFormState : public TRpsFormStateOf<TDerived> {
public:
    explicit TShowLoadFormState(bool showLoad = false) : ShowLoad(showLoad) {}
    static std::unique_ptr<TRpsFormState> CreateFromStream(TReader& reader)
    {
        return std::make_unique<TDerived>(reader.ReadBoolean());
    }
    QString ClassName() const override { return TDerived::kClassName; }
    bool ShowLoad;

protected:
    void WriteFields(TWriter& writer) const override { writer.WriteBoolean(ShowLoad); }
};

}  // namespace ovd
