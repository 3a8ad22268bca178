#pragma once
// The Map page: a map's name, its background picture from the map directory and whether the
// picture keeps its aspect ratio. It edits a copy of the map's properties, taken when it is made.

#include "app/properties/PropertiesPageFrm.h"

#include <QPixmap>
#include <memory>

class QCheckBox;
class QPushButton;

namespace ovd {

class THotSpotNode;
struct THotSpotNodeProperties;

class TMapPropertiesForm : public TPropertiesPageForm {
    Q_OBJECT
public:
    explicit TMapPropertiesForm(THotSpotNode& node, QWidget* parent = nullptr);
    ~TMapPropertiesForm() override;

    static const QString kPictureFilter;

    QString GetPageCaption() const override;
    void LoadPage() override;
    bool ValidatePage() override;
    void StorePage() override;

    // What "&Load..." does with the file chosen; false (the old picture kept, after an error box)
    // when it is not a picture.
    bool LoadPicture(const QString& fileName);
    void ClearPicture();
    void ShowPicture();
    const THotSpotNodeProperties& Properties() const { return *FProperties; }

    QFrame* Panel1 = nullptr;
    QLabel* PanelCaption = nullptr;
    QLabel* Image1 = nullptr;
    QPushButton* LoadButton = nullptr;
    QPushButton* ClearButton = nullptr;
    QCheckBox* AspectRatioCheckBox = nullptr;

protected:
    void SetHelpContexts() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void LoadButtonClick();
    // Places the image in the panel for the picture held.
    void PlaceImage();
    void ReadFields();

    THotSpotNode& FNode;
    std::unique_ptr<THotSpotNodeProperties> FProperties;
    QPixmap FPicture;
};

}  // namespace ovd
