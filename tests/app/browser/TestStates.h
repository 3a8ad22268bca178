#pragma once
// Small saved states that stream: a device page's (one Integer, under a registered page-state
// class name) and a list view's (one Integer after its kind's class name); shared by the browser
// tests and the window-layout file's fuzz target.

#include "app/browser/ViewServices.h"
#include "app/pages/RpsFormState.h"
#include "core/Reader.h"
#include "core/Writer.h"

namespace ovd::test {

class TTestPageState : public TRpsFormStateOf<TTestPageState> {
public:
    static inline const QString kName = QStringLiteral("TKembaLvdFormState");
    explicit TTestPageState(int value = 0) : Value(value) {}
    QString ClassName() const override { return kName; }
    int Value;

protected:
    void WriteFields(TWriter& writer) const override { writer.WriteInteger(Value); }
};

class TTestViewState : public TViewFormState {
public:
    TTestViewState(TViewPageKind kind, int value) : Kind(kind), Value(value) {}
    std::unique_ptr<TViewFormState> Clone() const override { return std::make_unique<TTestViewState>(Kind, Value); }
    void SaveToWriter(TWriter& writer) const override
    {
        writer.WriteIdent(ViewStateClassName(Kind));
        writer.WriteInteger(Value);
    }
    TViewPageKind Kind;
    int Value;
};

// Registers the readers of both (an empty page-state reader unregisters it again).
inline void RegisterTestStates()
{
    RegisterRpsFormState(TTestPageState::kName,
                         [](TReader& reader) { return std::make_unique<TTestPageState>(reader.ReadInteger()); });
    for (int kind = 0; kind < kViewPageKindCount; ++kind) {
        const auto k = static_cast<TViewPageKind>(kind);
        RegisterViewStateReader(k, [k](TReader& reader) { return std::make_unique<TTestViewState>(k, reader.ReadInteger()); });
    }
}

}  // namespace ovd::test
