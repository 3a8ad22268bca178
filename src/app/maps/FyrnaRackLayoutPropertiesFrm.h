#pragma once
// The Rack Layout page of a Fyrna device: rectifier size, magazine width, number of racks, the
// racks' order and the number of magazines in each rack. Which sizes the device allows and whether
// a layout is valid are the layout's own; the page reaches it only through three accessors.

#include "app/properties/PropertiesPageFrm.h"
#include "devices/framework/RackLayoutDefs.h"

#include <array>
#include <functional>

class QCheckBox;
class QComboBox;

namespace ovd {

class TPropertiesForm;

struct TRackLayoutAccessors {
    // Called once, for the copy the page edits.
    std::function<TRackLayoutProperties()> Get;
    // Shows its own message when it refuses.
    std::function<bool(const TRackLayoutProperties&)> Validate;
    std::function<void(const TRackLayoutProperties&)> Set;
};

class TFyrnaRackLayoutPropertiesForm : public TPropertiesPageForm {
    Q_OBJECT
public:
    static constexpr int kHelpContext = 9930;

    TFyrnaRackLayoutPropertiesForm(TPropertiesForm& owner, TRackLayoutAccessors accessors);

    QString GetPageCaption() const override;
    void LoadPage() override;
    bool ValidatePage() override;
    void StorePage() override;

    void RectifierSizeComboBoxChange();
    // The number of racks: 1..18, else a warning and the last valid number back in the edit.
    bool CheckRackCount();
    const TRackLayoutProperties& Properties() const { return FProperties; }
    int NumberOfRacksTag() const { return FNumberOfRacksTag; }

    QLabel* Label4 = nullptr;
    QComboBox* RectifierSizeComboBox = nullptr;
    QLabel* Label5 = nullptr;
    QLineEdit* MagazineWidthEdit = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* NumberOfRacksEdit = nullptr;
    QCheckBox* RightToLeftCheckBox = nullptr;
    QLabel* Label6 = nullptr;
    std::array<QLineEdit*, kMaxRackCount> RackMagazineCount{};

protected:
    void SetHelpContexts() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void UpdateMagazineWidth();
    TRectifierSize SelectedSize() const;

    TPropertiesForm& FOwner;
    TRackLayoutAccessors FAccessors;
    TRackLayoutProperties FProperties;
    int FNumberOfRacksTag = 1;
    bool FChecking = false;
};

}  // namespace ovd
