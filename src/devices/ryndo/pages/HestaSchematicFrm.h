#pragma once
// The page of a Hesta or Eskel root node: the schematic with the critical lamp and the "Major"
// and "Minor" captions on the interfaces that report them, the Eskel's auxiliary temperature, and
// the link to the device's web page.

#include "devices/ryndo/pages/RyndoSchematic.h"

namespace ovd {

class THestaSchematicFormState : public TRyndoSchematicFormState<THestaSchematicFormState> {
public:
    static inline const QString kClassName = QStringLiteral("THestaSchematicFormState");
    using TSchematicFormStateOf::TSchematicFormStateOf;
};

class THestaSchematicForm : public TRyndoSchematicFormOf<THestaForm, THestaSchematicFormState> {
    Q_OBJECT
public:
    THestaSchematicForm(QWidget* owner, TNode& node, QWidget* parentControl);

protected:
    void UpdateDisplay() override;
    TRyndoSchematicObjects Objects() const override;
};

}  // namespace ovd
