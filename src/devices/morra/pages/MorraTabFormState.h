#pragma once
// The saved view of a Morra page whose one setting is the tab shown: the class name, then the
// index of the active tab. A page's state class derives it and names itself (kClassName).

#include "app/pages/RpsFormState.h"
#include "core/Reader.h"
#include "core/Writer.h"

namespace ovd {

template <class TDerived>
class TMorraTabFormState : public TRpsFormStateOf<TDerived> {
public:
    explicit TMorraTabFormState(int activePage = 0) : ActivePage(activePage) {}
    static std::unique_ptr<TRpsFormState> CreateFromStream(TReader& reader)
    {
        return std::make_unique<TDerived>(reader.ReadInteger());
    }
    QString ClassName() const override { return TDerived::kClassName; }
    int ActivePage;

protected:
    void WriteFields(TWriter& writer) const override { writer.WriteInteger(ActivePage); }
};

}  // namespace ovd
