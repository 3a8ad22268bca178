#pragma once
// The page of a Kemba root node: the schematic with the critical, major and minor lamps and the
// link to the device's web page; the Kemba reports no auxiliary temperature here.

#include "devices/ryndo/pages/RyndoSchematic.h"

namespace ovd {

class TKembaSchematicForm : public TRyndoSchematicFormOf<TKembaForm> {
    Q_OBJECT
public:
    TKembaSchematicForm(QWidget* owner, TNode& node, QWidget* parentControl);

protected:
    TRyndoSchematicObjects Objects() const override;
};

}  // namespace ovd
