#pragma once
// The page of a Jarol root node: the schematic with the critical, major and minor lamps and the
// auxiliary temperature, which every Jarol reports.

#include "devices/ryndo/pages/RyndoSchematic.h"

namespace ovd {

class TJarolSchematicForm : public TRyndoSchematicFormOf<TJarolForm> {
    Q_OBJECT
public:
    TJarolSchematicForm(QWidget* owner, TNode& node, QWidget* parentControl);

protected:
    TRyndoSchematicObjects Objects() const override;
};

}  // namespace ovd
