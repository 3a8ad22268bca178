#pragma once
// The modal properties dialog of a device, a map, a hot spot, a map label, an alarm behaviour or a
// rack layout: one tab per page. OK and Apply store every page together, and only after every page
// has validated; the dialog answers mrOk when anything was stored (Apply followed by Cancel too).
// The log-off message closes it as Cancel does.

#include "forms/MultilingualFrm.h"

#include <functional>
#include <memory>
#include <vector>

class QLineEdit;
class QPushButton;
class QTabWidget;

namespace ovd {

class TMapHotSpotDef;
class TPropertiesPageForm;
class TRpsNode;
class THotSpotNode;
class TNode;

class TPropertiesForm;
// Makes the page of a kind that another part of the program provides (the hot-spot page, the
// alarm-behaviour page); null adds nothing.
using THotSpotPageFactory = std::function<std::unique_ptr<TPropertiesPageForm>(TPropertiesForm& form,
                                                                               TMapHotSpotDef& hotSpot)>;
using TNodePageFactory = std::function<std::unique_ptr<TPropertiesPageForm>(TPropertiesForm& form, TNode& node)>;
// A page that some device models add after the Polling page (the password page); null for the others.
using TRpsPageFactory = std::function<std::unique_ptr<TPropertiesPageForm>(TPropertiesForm& form, TRpsNode& node)>;
// Each returns the previous factory.
THotSpotPageFactory SetHotSpotPageFactory(THotSpotPageFactory factory);
TNodePageFactory SetAlarmBehaviourPageFactory(TNodePageFactory factory);
TRpsPageFactory SetPasswordPageFactory(TRpsPageFactory factory);

class TPropertiesForm : public TMultilingualForm {
    Q_OBJECT
public:
    explicit TPropertiesForm(QWidget* owner = nullptr);
    ~TPropertiesForm() override;

    // The device's pages, then the Notes page while the database is ready.
    static std::unique_ptr<TPropertiesForm> CreateForNode(QWidget* owner, TRpsNode& node);
    static std::unique_ptr<TPropertiesForm> CreateForMap(QWidget* owner, THotSpotNode& node);
    // The hot-spot page, then the pages of the node it stands for (the Notes page, as for a device
    // node, only while the database is ready).
    static std::unique_ptr<TPropertiesForm> CreateForHotSpot(QWidget* owner, TMapHotSpotDef& hotSpot);
    static std::unique_ptr<TPropertiesForm> CreateForAlarmBehaviour(QWidget* owner, TNode& node);

    // Takes the page, loads it once and appends its tab.
    void AddPage(std::unique_ptr<TPropertiesPageForm> page);
    // The Comms and Polling pages, partners of each other, and the pages the device's model adds.
    void AddRpsPages(TRpsNode& node);
    // The Notes page of the device node, when the database is ready.
    void AddNotesPageIfReady(TRpsNode& node);
    void ShowPage(int index);
    int PageCount() const { return static_cast<int>(FPages.size()); }
    TPropertiesPageForm* Page(int index) const { return FPages[static_cast<std::size_t>(index)].get(); }
    TPropertiesPageForm* CurrentPage() const { return FCurrentPage; }
    bool ChangesPending() const { return FChangesPending; }
    bool Stored() const { return FStored; }

    // A page reported a change.
    void AnyFieldChanges();
    // Apply, and OK with changes pending: every page validated last to first, then stored and its
    // AfterStore run, last to first. False when a page refused (nothing is stored then).
    bool ApplyChanges();
    void IntegerEditEnter(QLineEdit* edit);
    void IntegerEditExit(QLineEdit* edit);

    void done(int result) override;

    // Called after every successful store.
    std::function<void()> OnPropertiesStored;

    QTabWidget* PropertiesTabControl = nullptr;
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;
    QPushButton* ApplyButton = nullptr;

protected:
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* event) override;

private:
    void PropertiesTabControlChange(int index);
    void OkClick();

    std::vector<std::unique_ptr<TPropertiesPageForm>> FPages;
    TPropertiesPageForm* FCurrentPage = nullptr;
    QString FDesignCaption;
    bool FStored = false;
    bool FChangesPending = false;
};

// Shows the dialog modally; true when anything was stored.
bool ShowPropertiesDialog(TPropertiesForm& form);

// What the dialog is opened for: the node itself (a device node's pages, a map's page), the node
// as a map, or the node's hot spot on its parent's map.
enum class TPropertiesTarget { ptNode, ptMap, ptHotSpot };
// Opens the fitting dialog modally and frees it; afterStore, when given, runs after every store.
// True when anything was stored: the caller saves the RPS list or marks the map layout modified.
bool ShowNodeProperties(QWidget* owner, TNode& node, TPropertiesTarget target,
                        const std::function<void()>& afterStore = {});
bool ShowAlarmBehaviourProperties(QWidget* owner, TNode& node);

// Registers the dialog as the device pages' properties opener (src/app/pages) and as the openers of
// src/app/PropertiesOpener.h that the map pages use.
void RegisterPropertiesOpeners();

}  // namespace ovd
