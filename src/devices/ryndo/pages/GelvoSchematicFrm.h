#pragma once
// The page of a Gelvo, Dumar or Eskel_00c root node: the schematic with the urgent and non-urgent
// lamps, and the auxiliary temperature on the interfaces that report it.

#include "devices/ryndo/pages/RyndoSchematic.h"

namespace ovd {

class TGelvoSchematicFormState : public TRyndoSchematicFormState<TGelvoSchematicFormState> {
public:
    static inline const QString kClassName = QStringLiteral("TGelvoSchematicFormState");
    using TSchematicFormStateOf::TSchematicFormStateOf;
};

class TGelvoSchematicForm : public TRyndoSchematicFormOf<TGelvoForm, TGelvoSchematicFormState> {
    Q_OBJECT
public:
    TGelvoSchematicForm(QWidget* owner, TNode& node, QWidget* parentControl);

protected:
    TRyndoSchematicObjects Objects() const override;
};

}  // namespace ovd
