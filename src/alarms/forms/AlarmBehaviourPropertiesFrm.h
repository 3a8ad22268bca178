#pragma once
// A node's "Alarm Behaviour" page: one row per kind of action with its on/off mark, the node where
// the behaviour is defined, and the detail dialogs that edit a copy of it. Only a node that defines
// its own behaviour, and only for a user who may edit notifications, is the page editable; the
// node takes the copy when the properties dialog stores the page.

#include "app/properties/PropertiesPageFrm.h"

#include <QList>
#include <QPixmap>

#include <memory>

class QLabel;
class QPushButton;

namespace ovd {

class TABDialogForm;
class TNode;
class TNodeAlarmBehaviour;
class TPropertiesForm;
struct TRpsAlarmBehaviourProperties;

class TAlarmBehaviourPropertiesForm : public TPropertiesPageForm {
    Q_OBJECT
public:
    // The rows in their order.
    enum TAction { acSound, acPrinter, acEmail, acPager, acSnmpTrap, acCmdLine };
    static constexpr int kActions = 6;
    // The marks in TickImages.
    static constexpr int kEnabledTick = 3;
    static constexpr int kDisabledTick = 2;

    TAlarmBehaviourPropertiesForm(TPropertiesForm& owner, TNode& node);
    ~TAlarmBehaviourPropertiesForm() override;

    QString GetPageCaption() const override;
    void LoadPage() override;
    bool ValidatePage() override;
    void StorePage() override;

    // Each row's mark from the behaviour copy.
    void UpdateActionTicks();
    // Whether any part of the copy does the action.
    bool ActionEnabled(int action) const;
    // The row's detail dialog, modal, over the copy; its OK marks the page changed.
    template <class TDialog>
    void ShowDetailsDialog();

    TNode& Node() const { return FNode; }
    TNodeAlarmBehaviour& Behaviour() const { return *FBehaviour; }

    QLabel* HeadingLabel = nullptr;
    QLabel* RowIcons[kActions] = {};
    QLabel* RowLabels[kActions] = {};
    QLabel* StatusImages[kActions] = {};
    // SoundBTN, PrinterBTN, EmailBTN, PagerBTN, SnmpTrapBTN, CmdLineBTN.
    QPushButton* DetailButtons[kActions] = {};
    // Image 3 marks an enabled action, image 2 a disabled one.
    QList<QPixmap> TickImages;

protected:
    void SetHelpContexts() override;
    void resizeEvent(QResizeEvent* e) override;

private:
    TNode& FNode;
    std::unique_ptr<TRpsAlarmBehaviourProperties> FProperties;
    TNodeAlarmBehaviour* FBehaviour = nullptr;
};

// Makes the page the properties dialog's alarm behaviour page (the program, once at start-up).
void UseAlarmBehaviourPage();

}  // namespace ovd
