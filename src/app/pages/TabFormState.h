#pragma once
// The saved view of a page whose one setting is the tab or sheet it shows: written as the state's
// class name, then the index as one integer. A page's state class derives it, names itself
// (kClassName), keeps the index under its own name (Index()) and takes it in its constructor.

#include "app/pages/RpsFormState.h"
#include "core/Reader.h"
#include "core/Writer.h"

#include <memory>

namespace ovd {

template <class TDerived>
class TTabFormStateOf : public TRpsFormStateOf<TDerived> {
public:
    static std::unique_ptr<TRpsFormState> CreateFromStream(TReader& reader)
    {
        return std::make_unique<TDerived>(reader.ReadInteger());
    }
    // Its reader for the window-layout file.
    static void Register() { RegisterRpsFormState(TDerived::kClassName, &CreateFromStream); }
    QString ClassName() const override { return TDerived::kClassName; }

protected:
    void WriteFields(TWriter& writer) const override { writer.WriteInteger(static_cast<const TDerived&>(*this).Index()); }
};

}  // namespace ovd
