#pragma once
// The about box: the program's name and version, its further version texts, and on a double click
// of the version line the versions of what the build is made with, dropped down under that line.
// Ctrl with the left button on the product name opens the working configuration file in the
// desktop's text editor.

#include "forms/MultilingualFrm.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace ovd {

class TAboutBoxForm : public TMultilingualForm {
    Q_OBJECT
public:
    explicit TAboutBoxForm(QWidget* parent = nullptr);

    // The working configuration file: the data directory and the executable's name with ".cfg".
    static QString WorkingConfigFileName();

    QLabel* ProductName;
    QLabel* VersionNumberLabel;
    QLabel* CommentsLabel;
    QLabel* LegalNoticeLabel;
    QLabel* CompanyNameLabel;
    QLabel* CompanyAddressLabel;
    QLabel* ProgramIcon;
    QLabel* AssertionBuildLabel;
    QLabel* DebugLogEnabledLabel;
    QComboBox* VersionComboBox;
    QPushButton* CloseButton;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void VersionNumberLabelDblClick();
    void VersionComboBoxSelect();
    void ProductNameMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
};

// The about box the Help menu opens.
class TAboutOvdBoxForm : public TAboutBoxForm {
    Q_OBJECT
public:
    using TAboutBoxForm::TAboutBoxForm;
};

// Help > About: shows the box modally over the parent and frees it.
void ShowAboutBox(QWidget* parent);

}  // namespace ovd
