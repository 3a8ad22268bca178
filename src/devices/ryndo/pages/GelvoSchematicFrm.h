#pragma once
// The page of a Gelvo, Dumar or Eskel_00c root node: the schematic with the urgent and non-urgent
// lamps, and the auxiliary temperature on the interfaces that report it.

#include "devices/ryndo/pages/RyndoSchematic.h"

namespace ovd {

class TGelvoSchematicFormState : public TRyndoSchematicFormStateOf<TGelvoSchematicFormState> {
public:
    static inline const QString kClassName = QStringLiteral("TGelvoSchematicFormState");
    using TRyndoSchematicFormStateOf::TRyndoSchematicFormStateOf;
    QString ClassName() const override { return kClassName; }
};

class TGelvoSchematicForm : public TRyndoSchematicFormOf<TGelvoForm> {
    Q_OBJECT
public:
    TGelvoSchematicForm(QWidget* owner, TNode& node, QWidget* parentControl);

    std::unique_ptr<TRpsFormState> CreateFormState() const override;
    // The state holds nothing the page uses.
    void ApplyFormState(const TRpsFormState& /*state*/) override {}

protected:
    TRyndoSchematicObjects Objects() const override;
};

}  // namespace ovd
