#pragma once
// The Map Label page of the properties dialog: a label's text (in its own font and colour), its
// position and its web link.

#include "app/model/MapModel.h"
#include "app/properties/PropertiesPageFrm.h"

class QComboBox;
class QPlainTextEdit;
class QPushButton;

namespace ovd {

class TPropertiesForm;

class TMapLabelPropertiesForm : public TPropertiesPageForm {
    Q_OBJECT
public:
    static constexpr int kHelpContext = 9948;

    TMapLabelPropertiesForm(TPropertiesForm& owner, TMapLabelDef& def);

    QString GetPageCaption() const override;
    void LoadPage() override;
    bool ValidatePage() override;
    void StorePage() override;
    const TMapLabelDefProperties& Properties() const { return FProperties; }

    QPlainTextEdit* Memo1 = nullptr;
    QLabel* Label4 = nullptr;
    QComboBox* ColorComboBox = nullptr;
    QLabel* label2 = nullptr;
    QLineEdit* xPositionEdit = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* yPositionEdit = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* weblinkEdit = nullptr;
    QPushButton* FontButton = nullptr;

protected:
    void SetHelpContexts() override;

private:
    void ShowMemoColours();
    void ColorComboBoxChange();
    void FontButtonClick();

    TMapLabelDef& FLabel;
    TMapLabelDefProperties FProperties;
};

}  // namespace ovd
