#pragma once
// The Hot Spot page of the properties dialog: a child node's name, position, caption colour and
// font on its parent's map, and its picture (a default bitmap, shown at its own size, or a picture
// file, stretched) with its scaling factor.

#include "app/model/MapModel.h"
#include "app/properties/PropertiesPageFrm.h"

#include <QPixmap>

class QComboBox;
class QPushButton;

namespace ovd {

class TPropertiesForm;

// An integer edit of up to four digits, as the position fields are.
QLineEdit* NewPositionEdit(QWidget* parent, const QString& name);
// The text of a number field, or a conversion message shown as an error; false then.
bool ReadIntegerField(const QLineEdit& edit, int& value);
bool ReadFloatField(const QLineEdit& edit, double& value);

class THotSpotPropertiesForm : public TPropertiesPageForm {
    Q_OBJECT
public:
    static constexpr int kHelpContext = 9940;

    THotSpotPropertiesForm(TPropertiesForm& owner, TMapHotSpotDef& hotSpot);

    QString GetPageCaption() const override;
    void LoadPage() override;
    bool ValidatePage() override;
    void StorePage() override;

    // The file chosen with "&Load...".
    void LoadPicture(const QString& fileName);
    void ClearButtonClick();
    void DefaultButtonClick();
    const THotSpotDefProperties& Properties() const { return FProperties; }

    QLabel* label2 = nullptr;
    QLineEdit* xPositionEdit = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* yPositionEdit = nullptr;
    QLabel* Label4 = nullptr;
    QComboBox* ColorComboBox = nullptr;
    QLabel* Label5 = nullptr;
    QLineEdit* scalingFactorEdit = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* hotSpotImage = nullptr;
    QPushButton* LoadButton = nullptr;
    QPushButton* DefaultButton = nullptr;
    QPushButton* ClearButton = nullptr;
    QPushButton* FontButton = nullptr;

protected:
    void SetHelpContexts() override;

private:
    void ShowPicture();
    void LoadButtonClick();
    void FontButtonClick();

    TMapHotSpotDef& FHotSpot;
    THotSpotDefProperties FProperties;
    QPixmap FPicture;
};

}  // namespace ovd
