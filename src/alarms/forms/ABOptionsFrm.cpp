/*
 * Edits the application-wide settings for sending alarms by e-mail, SMS and SNMP trap. The first
 * show fills the controls from the configuration and from FManagers, a private clone of the shared
 * SNMP manager list. Edits of a manager go straight into that clone, while the other values stay
 * in their controls until OK or Apply. Applying checks everything first, then saves the
 * configuration, and only then copies the clone to the shared list. FLoading is set while code
 * fills controls, so that their change signals are not taken for the user's edits.
 */
#include "alarms/forms/ABOptionsFrm.h"

#include "alarms/AlarmNotifier.h"
#include "alarms/notify/EmailSender.h"
#include "alarms/notify/PagerMessageSender.h"
#include "alarms/notify/SnmpManagers.h"
#include "app/dialogs/DialogMessages.h"
#include "app/dialogs/DialogParts.h"
#include "app/main/MainFrm.h"
#include "app/users/User.h"
#include "core/AppConfig.h"
#include "core/Translations.h"
#include "db/forms/IntegerEdits.h"
#include "i18n/forms/HelpContext.h"
#include "i18n/forms/MessageDlg.h"
#include "platform/Guarded.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace ovd {
namespace {

// The stored value for "off", used for the e-mail type and for the SMS gateway alike.
const char* const kDisabled = "DISABLED";
// In minutes: 24 * 60, one day. It bounds both the trap repeat delay and the heartbeat repeat
// delay.
constexpr int kMaxDelay = 1440;
constexpr int kMaxPort = 65535;

// The three lists' items, translated at each show.
const char* const kSystemAlarms[] = {"All alarms", "Critical and Major/Urgent", "Critical only", "None"};
// The position in a list is the value kept in the manager, so items must not be reordered or
// inserted in the middle. The lists do not share their numbers: "None" is 2 here and 3 among the
// system alarms.
const char* const kRectifierAlarms[] = {"All alarms", "Urgent only", "None"};
const char* const kFrequencies[] = {"Send once (on activate)", "Repeat while active", "Repeat until acknowledged",
                                    "On activate and on deactivate"};

// The first item added to an empty box becomes current and emits a change signal, so this is to be
// called with FLoading set.
template <std::size_t N>
void FillTranslated(QComboBox* box, const char* const (&items)[N])
{
    box->clear();
    for (const char* item : items)
        box->addItem(TranslateText(QString::fromLatin1(item)));
}

// Ticks button, or none of the group's buttons when it is null.
void Tick(QButtonGroup* group, QAbstractButton* button)
{
    // An exclusive group does not let its checked button be unticked, so exclusiveness is lifted
    // while the ticks are set. setChecked does not emit buttonClicked, so the radio click handlers
    // stay out of this.
    group->setExclusive(false);
    for (QAbstractButton* b : group->buttons())
        b->setChecked(b == button);
    group->setExclusive(true);
}

QLabel* Label(QWidget* parent, const char* name, const char* caption)
{
    auto* label = new QLabel(QString::fromLatin1(caption), parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

template <class T>
T* Control(QWidget* parent, const char* name)
{
    auto* control = new T(parent);
    control->setObjectName(QString::fromLatin1(name));
    return control;
}

void SetEnabled(const QList<QWidget*>& controls, bool enabled)
{
    for (QWidget* w : controls)
        w->setEnabled(enabled);
}

// The outcome of IsIntegerText is not tested. The method counts on ApplyChanges having passed the
// same fields through ValidateIntegerEdits.
int IntegerOf(const QLineEdit* edit)
{
    int value = 0;
    IsIntegerText(edit->text(), &value);
    return value;
}

}  // namespace

// The managers are cloned so that Cancel can drop added, changed and deleted ones simply by
// destroying the form. Without an owner the main form becomes the parent.
TABOptionsForm::TABOptionsForm(TMainForm& mainForm, QWidget* owner)
    : TMultilingualForm(owner ? owner : &mainForm), FMainForm(mainForm), FManagers(GetSnmpManagers().Clone())
{
    setObjectName(QStringLiteral("ABOptionsForm"));
    setWindowTitle(QStringLiteral("Alarm Notification Options"));
    auto* outer = new QVBoxLayout(this);
    PageControl = Control<QTabWidget>(this, "PageControl");
    PageControl->setMinimumWidth(460);
    outer->addWidget(PageControl, 1);
    // A sheet with its group box; the grid is the group's.
    auto sheet = [this](const char* name, const char* caption, const char* groupName, const char* groupCaption) {
        auto* page = new QWidget;
        page->setObjectName(QString::fromLatin1(name));
        auto* layout = new QVBoxLayout(page);
        auto* group = new QGroupBox(QString::fromLatin1(groupCaption), page);
        group->setObjectName(QString::fromLatin1(groupName));
        layout->addWidget(group, 1);
        PageControl->addTab(page, QString::fromLatin1(caption));
        auto* grid = new QGridLayout(group);
        // The columns of each sheet are: 0 the indent under a radio button, 1 the label, 2 the
        // control, which takes the spare width, and 3 a unit, note or button.
        grid->setColumnStretch(2, 1);
        return std::pair{page, grid};
    };
    auto radio = [](QGridLayout* grid, QButtonGroup* buttons, const char* name, const char* caption) {
        auto* rb = Control<QRadioButton>(grid->parentWidget(), name);
        rb->setText(QString::fromLatin1(caption));
        buttons->addButton(rb);
        // rowCount() is the first row after those in use, so each call appends a row. The order of
        // the calls below is the order on the sheet.
        grid->addWidget(rb, grid->rowCount(), 0, 1, 4);
        return rb;
    };
    // An indented note under a radio button.
    auto note = [](QGridLayout* grid, const char* name, const char* caption) {
        QLabel* label = Label(grid->parentWidget(), name, caption);
        label->setWordWrap(true);
        grid->addWidget(label, grid->rowCount(), 1, 1, 3);
        return label;
    };
    // An indented field with its label and, when given, a note after it.
    auto field = [](QGridLayout* grid, const char* labelName, const char* caption, QWidget* control,
                    const char* noteName = nullptr, const char* noteCaption = nullptr) {
        // Read once and kept: adding the label makes the grid one row longer, and a second
        // rowCount() would put the control a row below its label.
        const int row = grid->rowCount();
        QLabel* label = Label(grid->parentWidget(), labelName, caption);
        label->setBuddy(control);
        grid->addWidget(label, row, 1);
        grid->addWidget(control, row, 2);
        QList<QWidget*> controls{label, control};
        if (noteName) {
            QLabel* after = Label(grid->parentWidget(), noteName, noteCaption);
            grid->addWidget(after, row, 3);
            controls << after;
        }
        // The caller adds the label, control and note to one list, so that UpdateEnabledState
        // switches them together.
        return controls;
    };

    {
        auto [page, grid] = sheet("EmailSheet", "Email", "EmailGroup", "Email");
        EmailSheet = page;
        QWidget* box = grid->parentWidget();
        FEmailGroup = new QButtonGroup(this);
        DisableEmailRB = radio(grid, FEmailGroup, "DisableEmailRB", "Disable email notifications");
        FDisableEmailControls << note(grid, "DisableEmailLabel", "Email notifications will not be sent.");
        MapiRB = radio(grid, FEmailGroup, "MapiRB", "Use MAPI to send email");
        FMapiControls << note(grid, "MapiLabel",
                              "For this to work an email application that supports MAPI needs to be installed.  "
                              "Netscape and Microsoft provide such products.");
        ProfileNameE = Control<QLineEdit>(box, "ProfileNameE");
        FMapiControls << field(grid, "ProfileNameLabel", "Profile name:", ProfileNameE);
        PasswordE = Control<QLineEdit>(box, "PasswordE");
        PasswordE->setEchoMode(QLineEdit::Password);
        FMapiControls << field(grid, "PasswordLabel", "Password:", PasswordE, "PasswordNote", "(when required)");
        SmtpRB = radio(grid, FEmailGroup, "SmtpRB", "Use SMTP to send email");
        FSmtpControls << note(grid, "SmtpLabel", "For this option to work an SMTP mail server is required.");
        SmtpHostE = Control<QLineEdit>(box, "SmtpHostE");
        SmtpHostE->setText(QStringLiteral("0.0.0.0"));
        FSmtpControls << field(grid, "SmtpHostLabel", "Mail Server:", SmtpHostE);
        UserIdE = Control<QLineEdit>(box, "UserIdE");
        FSmtpControls << field(grid, "UserIdLabel", "User id:", UserIdE, "UserIdNote", "(when required)");
        ReplyToE = Control<QLineEdit>(box, "ReplyToE");
        FSmtpControls << field(grid, "ReplyToLabel", "Reply to:", ReplyToE);
        grid->setRowStretch(grid->rowCount(), 1);
        // Only a starting state; FormShow ticks the button that matches the stored type.
        DisableEmailRB->setChecked(true);
    }
    {
        auto [page, grid] = sheet("SmsSheet", "SMS", "SmsGroup", "SMS Messages");
        SmsSheet = page;
        QWidget* box = grid->parentWidget();
        FSmsGroup = new QButtonGroup(this);
        smsDisableRB = radio(grid, FSmsGroup, "smsDisableRB", "Disable SMS notifications");
        FDisableSmsControls << note(grid, "smsDisableLabel", "SMS messages will not be sent.");
        smsHTTPRB = radio(grid, FSmsGroup, "smsHTTPRB", "Use HTTP gateway");
        FHttpControls << note(grid, "smsHTTPLabel",
                              "Use [msg] and [num] to place the message content and phone number in the URL for your "
                              "SMS gateway");
        smsUrlE = Control<QLineEdit>(box, "smsUrlE");
        FHttpControls << field(grid, "smsUrlLabel", "URL:", smsUrlE);
        smsTAPRB = radio(grid, FSmsGroup, "smsTAPRB", "Use TAP/UCP gateway");
        ServiceNameCB = Control<QComboBox>(box, "ServiceNameCB");
        FTapControls << field(grid, "ServiceNameLabel", "Service:", ServiceNameCB);
        ServiceConfigBtn = Control<QPushButton>(box, "ServiceConfigBtn");
        ServiceConfigBtn->setText(QStringLiteral("Service Configuration"));
        // The last row in use is the one the service field has just taken, so the button lands
        // beside the box.
        grid->addWidget(ServiceConfigBtn, grid->rowCount() - 1, 3);
        FTapControls << ServiceConfigBtn;
        grid->setRowStretch(grid->rowCount(), 1);
        smsDisableRB->setChecked(true);
    }
    {
        auto [page, grid] = sheet("SnmpManagersSheet", "SNMP Managers", "SnmpManagersGroup", "SNMP Managers");
        ManagersSheet = page;
        QWidget* box = grid->parentWidget();
        SnmpManagerLV = Control<QTreeWidget>(box, "SnmpManagerLV");
        SnmpManagerLV->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("IP Address")});
        SnmpManagerLV->setRootIsDecorated(false);
        SnmpManagerLV->setSelectionBehavior(QAbstractItemView::SelectRows);
        SnmpManagerLV->setSelectionMode(QAbstractItemView::SingleSelection);
        SnmpManagerLV->setEditTriggers(QAbstractItemView::NoEditTriggers);
        SnmpManagerLV->setMinimumHeight(110);
        // The two columns share the width.
        SnmpManagerLV->header()->setSectionResizeMode(QHeaderView::Stretch);
        // The list and its buttons take rows 0 and 1 explicitly, and the fields that follow are
        // appended from row 2.
        grid->addWidget(SnmpManagerLV, 0, 0, 1, 4);
        auto* buttons = new QHBoxLayout;
        NewBtn = Control<QPushButton>(box, "NewBtn");
        NewBtn->setText(QStringLiteral("&New"));
        DeleteBtn = Control<QPushButton>(box, "DeleteBtn");
        DeleteBtn->setText(QStringLiteral("&Delete"));
        buttons->addStretch(1);
        buttons->addWidget(NewBtn);
        buttons->addWidget(DeleteBtn);
        grid->addLayout(buttons, 1, 0, 1, 4);
        NameE = Control<QLineEdit>(box, "NameE");
        FManagerDetailControls << field(grid, "NameLabel", "Name:", NameE);
        IPAddressE = Control<QLineEdit>(box, "IPAddressE");
        FManagerDetailControls << field(grid, "IPAddressLabel", "IP address:", IPAddressE);
        SystemAlarmsCB = Control<QComboBox>(box, "SystemAlarmsCB");
        FManagerDetailControls << field(grid, "SystemAlarmsLabel", "System alarms:", SystemAlarmsCB);
        RectifierAlarmsCB = Control<QComboBox>(box, "RectifierAlarmsCB");
        FManagerDetailControls << field(grid, "RectifierAlarmsLabel", "Rectifier alarms:", RectifierAlarmsCB);
        FrequencyCB = Control<QComboBox>(box, "FrequencyCB");
        FManagerDetailControls << field(grid, "FrequencyLabel", "Frequency:", FrequencyCB);
        HeartbeatChkBox = Control<QCheckBox>(box, "HeartbeatChkBox");
        FManagerDetailControls << field(grid, "HeartbeatLabel", "Send heartbeat:", HeartbeatChkBox);
    }
    {
        auto [page, grid] = sheet("SnmpTrapSheet", "SNMP Trap", "SnmpTrapGroup", "SNMP Trap");
        TrapSheet = page;
        QWidget* box = grid->parentWidget();
        DefaultRepeatDelayE = Control<QLineEdit>(box, "DefaultRepeatDelayE");
        FTrapControls << field(grid, "DefaultRepeatDelayLabel", "Default repeat delay:", DefaultRepeatDelayE,
                               "DefaultRepeatDelayUnits", "minutes");
        RemotePortE = Control<QLineEdit>(box, "RemotePortE");
        RemotePortE->setText(QStringLiteral("162"));
        FTrapControls << field(grid, "RemotePortLabel", "Remote port:", RemotePortE);
        QLabel* portNote = Label(box, "RemotePortNote",
                                 "It is recomended that the remote port is not changed from the default (162).");
        portNote->setWordWrap(true);
        grid->addWidget(portNote, grid->rowCount(), 1, 1, 3);
        CommunityE = Control<QLineEdit>(box, "CommunityE");
        FTrapControls << field(grid, "CommunityLabel", "Community string:", CommunityE);
        HeartbeatStringE = Control<QLineEdit>(box, "HeartbeatStringE");
        FTrapControls << field(grid, "HeartbeatStringLabel", "Heartbeat string:", HeartbeatStringE);
        HeartbeatRepeatE = Control<QLineEdit>(box, "HeartbeatRepeatE");
        FTrapControls << field(grid, "HeartbeatRepeatLabel", "Heartbeat repeat delay:", HeartbeatRepeatE,
                               "HeartbeatRepeatUnits", "minutes");
        AgentIPcb = Control<QComboBox>(box, "AgentIPcb");
        // Editable, so an address that is not among the local ones offered can be typed in.
        AgentIPcb->setEditable(true);
        const QList<QWidget*> agent = field(grid, "AgentIPLabel", "Agent IP Address:", AgentIPcb);
        for (QWidget* w : agent)
            w->setToolTip(QStringLiteral("The source address, included in the trap"));
        FTrapControls << agent;
        grid->setRowStretch(grid->rowCount(), 1);
    }

    const TDialogButtons buttons = AddDialogButtons(this, outer, true);
    OKBtn = buttons.OK;
    OKBtn->setText(QStringLiteral("&OK"));
    CancelBtn = buttons.Cancel;
    CancelBtn->setText(QStringLiteral("&Cancel"));
    ApplyBtn = buttons.Apply;
    PageControl->setCurrentWidget(EmailSheet);

    auto* integers = new TIntegerEditWatcher(this);
    integers->CancelButton = CancelBtn;
    for (QLineEdit* edit : {DefaultRepeatDelayE, RemotePortE, HeartbeatRepeatE})
        integers->Watch(edit);

    for (QLineEdit* edit : {ProfileNameE, PasswordE, SmtpHostE, UserIdE, ReplyToE, smsUrlE, DefaultRepeatDelayE,
                            RemotePortE, CommunityE, HeartbeatStringE, HeartbeatRepeatE})
        connect(edit, &QLineEdit::textChanged, this, &TABOptionsForm::Changed);
    connect(AgentIPcb, &QComboBox::editTextChanged, this, &TABOptionsForm::Changed);
    // A change of service counts as an edit only while TAP is chosen. The radio button is tested
    // first, so that the pager is not asked without need.
    connect(ServiceNameCB, &QComboBox::currentIndexChanged, this, [this] {
        if (smsTAPRB->isChecked() && PagerWorks())
            Changed();
    });
    // buttonClicked comes from the user's clicks and not from setChecked, so ticking a button in
    // code, as Tick and CheckPagerLink do, does not re-enter these handlers.
    connect(FEmailGroup, &QButtonGroup::buttonClicked, this, &TABOptionsForm::EmailRadioClick);
    connect(FSmsGroup, &QButtonGroup::buttonClicked, this,
            [this] { RunGuarded("alarm notification options", [this] { SmsRadioClick(); }); });
    connect(ServiceConfigBtn, &QPushButton::clicked, this,
            [this] { RunGuarded("alarm notification options", [this] { ServiceConfigurationClick(); }); });

    // A row selected, or a click that leaves none selected.
    connect(SnmpManagerLV, &QTreeWidget::itemSelectionChanged, this, [this] {
        // Filling the list and deleting a row change the selection several times; both show the
        // final one themselves once they are done.
        if (!FLoading)
            ShowSelectedManager();
    });
    connect(NewBtn, &QPushButton::clicked, this, &TABOptionsForm::NewManagerClick);
    connect(DeleteBtn, &QPushButton::clicked, this, &TABOptionsForm::DeleteManagerClick);
    connect(NameE, &QLineEdit::textChanged, this, &TABOptionsForm::DetailChanged);
    connect(IPAddressE, &QLineEdit::textChanged, this, &TABOptionsForm::DetailChanged);
    for (QComboBox* box : {SystemAlarmsCB, RectifierAlarmsCB, FrequencyCB})
        connect(box, &QComboBox::currentIndexChanged, this, &TABOptionsForm::DetailChanged);
    connect(HeartbeatChkBox, &QCheckBox::toggled, this, &TABOptionsForm::DetailChanged);
    connect(PageControl, &QTabWidget::currentChanged, this, [this] {
        if (PageControl->currentWidget() == ManagersSheet)
            UpdateManagerControls();
    });

    connect(OKBtn, &QPushButton::clicked, this, [this] {
        RunGuarded("alarm notification options", [this] {
            if (ApplyChanges())
                accept();
        });
    });
    connect(ApplyBtn, &QPushButton::clicked, this, [this] {
        RunGuarded("alarm notification options", [this] {
            if (ApplyChanges())
                UpdateEnabledState();
        });
    });
    // Cancel drops what has been edited since the last Apply. What an Apply has stored stays.
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    ServiceListRefreshTimer = new QTimer(this);
    ServiceListRefreshTimer->setObjectName(QStringLiteral("ServiceListRefreshTimer"));
    ServiceListRefreshTimer->setInterval(kRefreshInterval);
    connect(ServiceListRefreshTimer, &QTimer::timeout, this,
            [this] { RunGuarded("alarm notification options", [this] { RefreshTimerFired(); }); });
    // It runs from construction for as long as the form exists. RefreshTimerFired does nothing
    // unless TAP is chosen and the pager works.
    ServiceListRefreshTimer->start();
}

TABOptionsForm::~TABOptionsForm() = default;

// The sheet comes as a pointer to member because the widget exists only once the form has been
// built. Without a main form nothing is shown and the caller is not told.
void TABOptionsForm::ShowSheet(QWidget* owner, QWidget* TABOptionsForm::*sheet)
{
    TMainForm* main = GetMainForm();
    if (!main)
        return;
    auto form = CreateForm<TABOptionsForm>(*main, owner);
    // FormShow does not change the current sheet, so the one chosen here is what the user sees
    // first.
    form->PageControl->setCurrentWidget(form.get()->*sheet);
    form->exec();
}

void TABOptionsForm::SetHelpContexts()
{
    SetHelpContext(this, 9907);
}

// The current user is asked at every call and the answer is not kept, so a change of rights shows
// at the next UpdateEnabledState.
bool TABOptionsForm::CanEdit() const
{
    return FMainForm.CurrentUser().HasRight(ar_EditAlarmNotifications);
}

TPagerMessageSender& TABOptionsForm::Pager() const
{
    return GetPagerMessageSender(GetAlarmNotifier());
}

// Asking can start the pager program, so the callers test the TAP button first or can be reached
// only while it is chosen.
bool TABOptionsForm::PagerWorks() const
{
    return !Pager().Failed();
}

void TABOptionsForm::showEvent(QShowEvent* e)
{
    TMultilingualForm::showEvent(e);
    // The controls are filled once. A later show event, such as the window being restored, must
    // not overwrite what the user has typed.
    if (FShown)
        return;
    FShown = true;
    RunGuarded("alarm notification options", [this] { FormShow(); });
}

void TABOptionsForm::FormShow()
{
    if (!CanEdit())
        setWindowTitle(windowTitle() + QStringLiteral("  ") + TranslateText(QStringLiteral("(Read only)")));
    const TAppConfig& config = GetAppConfig();
    {
        FLoading = true;
        const auto done = qScopeGuard([this] { FLoading = false; });
        const QString emailType = config.GetEmailType();
        // An unknown e-mail type ticks no button, whereas an unknown SMS gateway below counts as
        // disabled. Left unticked, the e-mail type is stored as DISABLED at the next Apply, since
        // WriteOptions finds neither MAPI nor SMTP chosen.
        Tick(FEmailGroup, emailType == QLatin1String(kDisabled) ? DisableEmailRB
                          : emailType == QLatin1String("MAPI") ? MapiRB
                          : emailType == QLatin1String("SMTP") ? SmtpRB
                                                               : nullptr);
        ProfileNameE->setText(config.GetEmailMapiProfile());
        PasswordE->setText(config.GetEmailMapiPassword());
        SmtpHostE->setText(config.GetEmailSmtpHost());
        UserIdE->setText(config.GetEmailSmtpUserId());
        ReplyToE->setText(config.GetEmailSmtpSender());
        const QString gateway = config.GetSmsGateway();
        Tick(FSmsGroup, gateway == QLatin1String("HTTP") ? smsHTTPRB
                        : gateway == QLatin1String("TAP") ? smsTAPRB
                                                          : smsDisableRB);
        smsUrlE->setText(config.GetSmsUrl());
        ServiceNameCB->clear();
        // The stored service is put in as the only item, so it can be shown without asking the
        // pager. RefreshServiceList replaces it by the full list when TAP is in use.
        ServiceNameCB->addItem(config.GetPagerService());
        ServiceNameCB->setCurrentIndex(0);
        FillTranslated(SystemAlarmsCB, kSystemAlarms);
        FillTranslated(RectifierAlarmsCB, kRectifierAlarms);
        FillTranslated(FrequencyCB, kFrequencies);
    }
    FillManagerList();
    ShowTrapSettings();
    UpdateEnabledState();
    // Comes after all the filling, so the form opens with nothing to apply.
    ApplyBtn->setEnabled(false);
    CancelBtn->setFocus();
    if (smsTAPRB->isChecked())
        CheckPagerLink();
}

void TABOptionsForm::CheckPagerLink()
{
    if (!PagerWorks()) {
        IvTranslatedMessageDlg(QStringLiteral("Pager Messenger application has not been installed or is failing to "
                                              "operate correctly.\r\n\r\nPager notifications will not work as a "
                                              "result."),
                               {}, TMsgDlgType::mtError, TMsgDlgBtn::mbOK, 0, FMainForm.Dictionary());
        // Ticking the button in code does not run SmsRadioClick, so the enabled state has to be
        // brought up to date by hand.
        smsDisableRB->setChecked(true);
        UpdateEnabledState();
    } else {
        RefreshServiceList();
    }
}

bool TABOptionsForm::event(QEvent* e)
{
    if (IsCloseModalDialogs(e)) {
        hide();
        reject();
        return true;
    }
    // Coming back to the window, for instance after the services were configured in another one,
    // brings the list up to date. FShown keeps out an activation that arrives before the controls
    // are filled. The event still goes on to the base class.
    if (e->type() == QEvent::WindowActivate && FShown)
        RunGuarded("alarm notification options", [this] { RefreshServiceList(); });
    return TMultilingualForm::event(e);
}

// Most controls end up here, and setting them in code emits the same signals as typing, hence the
// test of FLoading.
void TABOptionsForm::Changed()
{
    if (!FLoading)
        ApplyBtn->setEnabled(true);
}

void TABOptionsForm::EmailRadioClick()
{
    UpdateEnabledState();
    Changed();
}

void TABOptionsForm::SmsRadioClick()
{
    UpdateEnabledState();
    // CheckPagerLink may move the choice back to "Disable SMS notifications". Changed runs after
    // it in either case, because the user did click.
    if (smsTAPRB->isChecked())
        CheckPagerLink();
    Changed();
}

void TABOptionsForm::ServiceConfigurationClick()
{
    // The refresh also passes the service chosen in the box to the pager, so the pager knows the
    // choice before its configuration opens.
    RefreshServiceList();
    if (PagerWorks())
        Pager().OpenConfiguration(static_cast<qintptr>(winId()), [](const QString& text) { return DialogConfirm(text); });
}

void TABOptionsForm::RefreshTimerFired()
{
    if (!smsTAPRB->isChecked() || !PagerWorks())
        return;
    Pager().RequestServices();
    RefreshServiceList();
}

// A radio button's details are enabled only when the user may edit and that button is ticked. The
// trap sheet depends on the right alone, and the managers sheet on the selection as well.
void TABOptionsForm::UpdateEnabledState()
{
    const bool r = CanEdit();
    for (QAbstractButton* b : FEmailGroup->buttons() + FSmsGroup->buttons())
        b->setEnabled(r);
    SetEnabled(FDisableEmailControls, r && DisableEmailRB->isChecked());
    SetEnabled(FMapiControls, r && MapiRB->isChecked());
    SetEnabled(FSmtpControls, r && SmtpRB->isChecked());
    SetEnabled(FDisableSmsControls, r && smsDisableRB->isChecked());
    SetEnabled(FHttpControls, r && smsHTTPRB->isChecked());
    // The pager link is asked only when TAP is chosen: asking starts the pager program.
    SetEnabled(FTapControls, r && smsTAPRB->isChecked() && PagerWorks());
    SetEnabled(FTrapControls, r);
    UpdateManagerControls();
}

void TABOptionsForm::RefreshServiceList()
{
    if (!smsTAPRB->isChecked() || !PagerWorks())
        return;
    TPagerMessageSender& pager = Pager();
    QStringList services = pager.GetServices();
    // The user's choice is handed to the pager before the box is emptied and read back from it at
    // the end, which is how it survives the rebuilding. If the shown service is no longer offered,
    // the pager's own current one is selected instead.
    if (services.contains(ServiceNameCB->currentText()))
        pager.SetCurrentService(ServiceNameCB->currentText());
    services.sort(Qt::CaseInsensitive);
    // The previous value is put back at the end, not plain false, so a caller that is itself
    // loading stays protected.
    const bool loading = FLoading;
    FLoading = true;
    const auto done = qScopeGuard([this, loading] { FLoading = loading; });
    const QSignalBlocker block(ServiceNameCB);
    ServiceNameCB->clear();
    ServiceNameCB->addItems(services);
    // indexOf gives -1 when the pager's current service is not in the list, and the box then shows
    // no selection.
    ServiceNameCB->setCurrentIndex(services.indexOf(pager.GetCurrentService()));
}

// Managers sheet.

TSnmpManager* TABOptionsForm::SelectedManager() const
{
    // The row carries the manager's id, so the lookup does not depend on the order of the rows.
    // The pointer leads into FManagers and must not be used after DeleteManager has removed that
    // manager.
    const QList<QTreeWidgetItem*> selected = SnmpManagerLV->selectedItems();
    return selected.isEmpty() ? nullptr : FManagers->FindById(selected.front()->data(0, Qt::UserRole).toInt());
}

QTreeWidgetItem* TABOptionsForm::AddManagerRow(const TSnmpManager& manager)
{
    auto* item = new QTreeWidgetItem(SnmpManagerLV, {manager.Name, manager.Address});
    item->setData(0, Qt::UserRole, manager.Id);
    return item;
}

// Unlike the methods that restore the earlier value, this one ends with FLoading false, so it must
// not be called from inside another loading section.
void TABOptionsForm::FillManagerList()
{
    {
        FLoading = true;
        const auto done = qScopeGuard([this] { FLoading = false; });
        SnmpManagerLV->setUpdatesEnabled(false);
        SnmpManagerLV->clear();
        for (int i = 0; i < FManagers->GetCount(); ++i)
            AddManagerRow(FManagers->GetManager(i));
        if (SnmpManagerLV->topLevelItemCount() > 0)
            SnmpManagerLV->setCurrentItem(SnmpManagerLV->topLevelItem(0));
        SnmpManagerLV->setUpdatesEnabled(true);
    }
    // The selection signal was ignored during loading, so the details of the first row have to be
    // shown here.
    ShowSelectedManager();
}

// Returns whether a manager is selected. With none the detail fields are emptied as well as
// disabled, so they do not go on showing the last manager.
bool TABOptionsForm::UpdateManagerControls()
{
    const bool r = CanEdit();
    NewBtn->setEnabled(r);
    TSnmpManager* manager = SelectedManager();
    DeleteBtn->setEnabled(manager && r);
    SetEnabled(FManagerDetailControls, manager && r);
    if (manager)
        return true;
    const bool loading = FLoading;
    // Emptying the fields sends change signals, which must not be taken for edits.
    FLoading = true;
    const auto done = qScopeGuard([this, loading] { FLoading = loading; });
    NameE->clear();
    IPAddressE->clear();
    // Index -1 leaves the box without a choice, unlike 0, which would display "All alarms".
    for (QComboBox* box : {SystemAlarmsCB, RectifierAlarmsCB, FrequencyCB})
        box->setCurrentIndex(-1);
    HeartbeatChkBox->setChecked(false);
    return false;
}

void TABOptionsForm::ShowSelectedManager()
{
    const bool loading = FLoading;
    // Essential here: without it the first setText would call DetailChanged, which copies all the
    // fields and would write the previous manager's address and settings into the newly selected
    // one.
    FLoading = true;
    const auto done = qScopeGuard([this, loading] { FLoading = loading; });
    if (!UpdateManagerControls())
        return;
    // Not null, because UpdateManagerControls has just returned true for the same selection.
    const TSnmpManager& manager = *SelectedManager();
    NameE->setText(manager.Name);
    IPAddressE->setText(manager.Address);
    SystemAlarmsCB->setCurrentIndex(manager.SystemAlarms);
    RectifierAlarmsCB->setCurrentIndex(manager.RectifierAlarms);
    FrequencyCB->setCurrentIndex(manager.Frequency);
    HeartbeatChkBox->setChecked(manager.Heartbeat);
}

// Copies all the fields whichever one changed, and keeps the row's two columns in step. The target
// is the clone, so the shared list is unaffected until Apply.
void TABOptionsForm::DetailChanged()
{
    if (FLoading)
        return;
    TSnmpManager* manager = SelectedManager();
    if (!manager)
        return;
    // SelectedManager found a manager, so the selection holds a row and front() is valid.
    QTreeWidgetItem* row = SnmpManagerLV->selectedItems().front();
    manager->Name = NameE->text();
    row->setText(0, manager->Name);
    manager->Address = IPAddressE->text();
    row->setText(1, manager->Address);
    // A box without a choice has index -1, which would become 255 in the unsigned byte. max turns
    // it into 0, the first item.
    manager->SystemAlarms = static_cast<std::uint8_t>(std::max(0, SystemAlarmsCB->currentIndex()));
    manager->RectifierAlarms = static_cast<std::uint8_t>(std::max(0, RectifierAlarmsCB->currentIndex()));
    manager->Frequency = static_cast<std::uint8_t>(std::max(0, FrequencyCB->currentIndex()));
    manager->Heartbeat = HeartbeatChkBox->isChecked();
    Changed();
}

// The manager is added to the clone only, so it disappears again if the form is cancelled before
// an Apply.
void TABOptionsForm::NewManagerClick()
{
    TSnmpManager& manager = FManagers->AddManager();
    SnmpManagerLV->setCurrentItem(AddManagerRow(manager));
    ShowSelectedManager();
    Changed();
    NameE->setFocus();
}

void TABOptionsForm::DeleteManagerClick()
{
    TSnmpManager* manager = SelectedManager();
    if (!manager)
        return;
    QTreeWidgetItem* row = SnmpManagerLV->selectedItems().front();
    // Taken before the row is deleted, because it decides which row is selected next.
    const int index = SnmpManagerLV->indexOfTopLevelItem(row);
    {
        // Between the two deletions the row names a manager that no longer exists, so the
        // selection handler must stay quiet until a new row is chosen.
        FLoading = true;
        const auto done = qScopeGuard([this] { FLoading = false; });
        FManagers->DeleteManager(*manager);
        // Deleting a tree item also takes it out of its list.
        delete row;
        const int count = SnmpManagerLV->topLevelItemCount();
        SnmpManagerLV->clearSelection();
        // The row that moves up into the gap is selected, or the new last one. With three rows,
        // deleting index 0 selects min(0, 1) = 0 and deleting index 2 selects min(2, 1) = 1. With
        // none left nothing is selected, and ShowSelectedManager empties the fields.
        if (count > 0)
            SnmpManagerLV->setCurrentItem(SnmpManagerLV->topLevelItem(std::min(index, count - 1)));
    }
    ShowSelectedManager();
    Changed();
}

// Trap sheet.

void TABOptionsForm::ShowTrapSettings()
{
    // Setting the trap fields would otherwise enable Apply, since they are all connected to
    // Changed.
    const bool loading = FLoading;
    FLoading = true;
    const auto done = qScopeGuard([this, loading] { FLoading = loading; });
    DefaultRepeatDelayE->setText(QString::number(FManagers->DefaultRepeatDelay));
    RemotePortE->setText(QString::number(FManagers->RemotePort));
    CommunityE->setText(FManagers->Community);
    HeartbeatStringE->setText(FManagers->HeartbeatString);
    HeartbeatRepeatE->setText(QString::number(FManagers->HeartbeatRepeatDelay));
    AgentIPcb->clear();
    AgentIPcb->addItems(TSnmpManagers::GetLocalAddresses());
    // Has to come last: filling the empty box makes its first address current and puts it in the
    // edit field, where it would replace the configured one.
    AgentIPcb->setEditText(FManagers->GetAgentAddress());
}

// Storing.

bool TABOptionsForm::ApplyChanges()
{
    // The number fields must hold integers before StoreOptions runs, because its range checks and
    // the writing both convert them through IntegerOf.
    return ValidateIntegerEdits({DefaultRepeatDelayE, RemotePortE, HeartbeatRepeatE}, CancelBtn) && StoreOptions();
}

// Throws at the first value that fails, together with the sheet it is on, so that StoreOptions can
// bring that sheet to the front.
void TABOptionsForm::CheckOptions() const
{
    // Only the fields of the chosen method are required: with MAPI ticked an empty mail server
    // passes, and the other way round.
    if (!DisableEmailRB->isChecked()) {
        if (MapiRB->isChecked() && ProfileNameE->text().isEmpty())
            throw EABOptionsError(TranslateText(QStringLiteral("If MAPI is enabled, a profile name must be specified.")),
                                  EmailSheet);
        if (SmtpRB->isChecked() && SmtpHostE->text().isEmpty())
            throw EABOptionsError(
                TranslateText(QStringLiteral("If SMTP is enabled, a host IP address must be specified.")), EmailSheet);
    }
    // Checked whichever e-mail type is chosen, because WriteOptions stores the address in every
    // case.
    if (!IsSafeMailAddress(ReplyToE->text()))
        throw EABOptionsError(TranslateText(QStringLiteral(
                                  "The 'Reply to' email address cannot contain a line break or other control character.")),
                              EmailSheet);
    // Both ends are allowed: for a delay 0 and 1440 pass, while 1441 is refused. The two %d in the
    // text are filled with 0 and max.
    auto range = [this](const QLineEdit* edit, int max, const char* text) {
        const int value = IntegerOf(edit);
        if (value < 0 || value > max)
            throw EABOptionsError(TranslateFormat(QString::fromLatin1(text), {0, max}), TrapSheet);
    };
    range(DefaultRepeatDelayE, kMaxDelay, "The SNMP trap default repeat delay must be between %d and %d minutes.");
    range(RemotePortE, kMaxPort, "The SNMP trap remote port must be between %d and %d");
    if (CommunityE->text().isEmpty())
        throw EABOptionsError(TranslateText(QStringLiteral("The SNMP trap community string cannot be empty")), TrapSheet);
    if (HeartbeatStringE->text().isEmpty())
        throw EABOptionsError(TranslateText(QStringLiteral("The SNMP trap heartbeat string cannot be empty")),
                              TrapSheet);
    range(HeartbeatRepeatE, kMaxDelay, "The SNMP trap heartbeat repeat delay must be between %d and %d minutes.");
}

// The configuration goes first, and when its save fails the method returns before the SNMP
// managers are touched.
bool TABOptionsForm::WriteOptions()
{
    TAppConfig& config = GetAppConfig();
    const bool saved = config.SaveSettings([&] {
        config.SetEmailType(MapiRB->isChecked()   ? QStringLiteral("MAPI")
                            : SmtpRB->isChecked() ? QStringLiteral("SMTP")
                                                  : QString::fromLatin1(kDisabled));
        config.SetEmailMapiProfile(ProfileNameE->text());
        config.SetEmailMapiPassword(PasswordE->text());
        config.SetEmailSmtpHost(SmtpHostE->text());
        config.SetEmailSmtpUserId(UserIdE->text());
        config.SetEmailSmtpSender(ReplyToE->text());
        config.SetSmsGateway(smsHTTPRB->isChecked()  ? QStringLiteral("HTTP")
                             : smsTAPRB->isChecked() ? QStringLiteral("TAP")
                                                     : QString::fromLatin1(kDisabled));
        config.SetSmsUrl(smsUrlE->text());
        // Stored even when TAP is not chosen, so the service is still known when the user returns
        // to it.
        config.SetPagerService(ServiceNameCB->currentText());
    });
    if (!saved)
        return false;
    // Unlike the managers' details, the trap fields have been only in their controls until now.
    // They must be in the clone before Assign copies it.
    FManagers->DefaultRepeatDelay = IntegerOf(DefaultRepeatDelayE);
    FManagers->RemotePort = IntegerOf(RemotePortE);
    FManagers->Community = CommunityE->text();
    FManagers->HeartbeatString = HeartbeatStringE->text();
    FManagers->HeartbeatRepeatDelay = IntegerOf(HeartbeatRepeatE);
    FManagers->AgentAddress = AgentIPcb->currentText();
    TSnmpManagers& shared = GetSnmpManagers();
    // The shared list gets the new contents first, so that both the save and the heartbeat update
    // work from them.
    shared.Assign(*FManagers);
    shared.Save();
    GetAlarmNotifier().UpdateHeartbeats();
    return true;
}

bool TABOptionsForm::StoreOptions()
{
    // Every value is checked before anything is written: a refused Apply leaves the stored options
    // as they were.
    try {
        CheckOptions();
    } catch (const EABOptionsError& e) {
        DialogWarning(e.Text());
        // The warning comes first and then the sheet with the refused value is shown. Returning
        // false keeps the form open after OK and leaves Apply enabled if it was.
        PageControl->setCurrentWidget(e.Sheet);
        return false;
    }
    if (!WriteOptions())
        return false;
    ApplyBtn->setEnabled(false);
    return true;
}

}  // namespace ovd
