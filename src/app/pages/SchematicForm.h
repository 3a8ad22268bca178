#pragma once
// The page of a device's root node that draws its power system: the one schematic kind every model
// stands on. It lays the drawing out once the page is translated and keeps the page's one view
// choice (the Mini rack panel's show-load, the Fyrna's all racks; none on the Ryndo models) in the
// window-layout file. Each model gives the drawing: its panels, values, lamps and racks.

#include "app/pages/RpsFormState.h"
#include "core/Reader.h"
#include "core/Writer.h"

#include <memory>
#include <type_traits>

namespace ovd {

class TNode;

// The saved view state of a schematic page: the class name, then the page's one Boolean choice.
// TFields holds the choice under the name the model's code reads it by (Choice names it); a
// page's state class derives it and names itself (kClassName).
template <class TDerived, class TFields, bool TFields::*Choice>
class TSchematicFormStateOf : public TRpsFormStateOf<TDerived>, public TFields {
public:
    explicit TSchematicFormStateOf(bool choice = false) { this->*Choice = choice; }
    static std::unique_ptr<TRpsFormState> CreateFromStream(TReader& reader)
    {
        return std::make_unique<TDerived>(reader.ReadBoolean());
    }
    // Its reader for the window-layout file.
    static void Register() { RegisterRpsFormState(TDerived::kClassName, &CreateFromStream); }
    QString ClassName() const override { return TDerived::kClassName; }
    bool SavedChoice() const { return this->*Choice; }

protected:
    void WriteFields(TWriter& writer) const override { writer.WriteBoolean(this->*Choice); }
};

// TModelForm is the model's page base; TFormState, when given, a TSchematicFormStateOf the page
// saves its choice in.
template <class TModelForm, class TFormState = void>
class TSchematicFormOf : public TModelForm {
public:
    using TModelForm::TModelForm;

    std::unique_ptr<TRpsFormState> CreateFormState() const override
    {
        if constexpr (std::is_void_v<TFormState>)
            return nullptr;
        else
            return std::make_unique<TFormState>(SavedChoice());
    }

    void ApplyFormState(const TRpsFormState& state) override
    {
        if constexpr (!std::is_void_v<TFormState>) {
            if (const auto* own = dynamic_cast<const TFormState*>(&state))
                ApplyChoice(own->SavedChoice());
        }
    }

protected:
    void Initialise() override
    {
        TModelForm::Initialise();
        FormCreate();
    }

    // Lays the drawing out from its translated texts.
    virtual void FormCreate() = 0;
    // The view choice the page saves; a page without one saves false and applies nothing.
    virtual bool SavedChoice() const { return false; }
    virtual void ApplyChoice(bool /*choice*/) {}
};

}  // namespace ovd
