/*
 * Writes a small site to disk, registers the hooks that make pages and views, and then opens the
 * main window, in that order because the windows build their content from both. The pages defined
 * here replace the real ones and note what the browser asks of them, so tests can compare ViewLog,
 * Purged and Boxes as plain text. A page's whole state is one number, Value, which travels through
 * the browser's stored states. TearDown closes the windows before it withdraws the hooks, several
 * of which hold a pointer to the fixture.
 */
#pragma once
// Browser windows over a real node-tree file and RPS list in a temporary data directory, inside a
// real main window: small pages of their own for maps and devices, recording list views with
// states that stream, and helpers that answer the modal boxes.

#include "ModalAnswer.h"
#include "TestStates.h"
#include "app/model/NodeTreeFixture.h"

#include "app/browser/Browser.h"
#include "app/browser/BrowserFrm.h"
#include "app/browser/BrowserTreeView.h"
#include "app/browser/FormStateFile.h"
#include "app/browser/MDIContainerFrm.h"
#include "app/browser/ViewServices.h"
#include "app/main/MainFrm.h"
#include "app/pages/RPSFrm.h"
#include "app/pages/RpsFormState.h"
#include "core/IntList.h"
#include "i18n/forms/MemoryDictionary.h"
#include "i18n/forms/ModalSafety.h"
#include "TestPaths.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace ovd::test {

class TTestMapPage : public TSystemForm {
    Q_OBJECT
public:
    using TSystemForm::TSystemForm;
    void PropertiesChanged() override { ++PropertiesChangedCount; }
    // Tells a test how often the browser passed on a change of properties to the page it shows.
    int PropertiesChangedCount = 0;
};

class TTestDevicePage : public TRPSForm {
    Q_OBJECT
public:
    using TRPSForm::TRPSForm;
    TRps& GetRps() const override { return *dynamic_cast<TRpsNode&>(Node()).Rps; }
    std::unique_ptr<TRpsFormState> CreateFormState() const override { return std::make_unique<TTestPageState>(Value); }
    // The cast is unchecked and relies on the state having come from CreateFormState of this same
    // class.
    void ApplyFormState(const TRpsFormState& state) override { Value = static_cast<const TTestPageState&>(state).Value; }
    bool HasDataAge() const override { return DataAge >= 0; }
    double GetDataAge() const override { return DataAge; }
    int Value = 0;
    // Static, so a test can set it before the page exists. Below zero means that there is no data
    // age. It outlives the test, so whoever changes it must put -1 back.
    static inline double DataAge = -1;

protected:
    void SetScrollPanel() override {}
    void UpdateDisplay() override {}
};

// A list view that logs what the browser asks of it.
class TTestViewPage : public QWidget, public IBrowserViewPage {
public:
    // Log is a reference to the fixture's ViewLog, so the page must be gone before the fixture is.
    TTestViewPage(TViewPageKind kind, QWidget* panel, QStringList& log) : QWidget(panel), Kind(kind), Log(log) {}
    QWidget* Widget() override { return this; }
    // The result says whether the ids differ from the last ones set, and the browser reads again
    // on that. From the map North to its device Rps B the ids are "101" both times, so false is
    // returned and no refresh follows. The order of the ids counts too.
    bool SetRpsIds(const TIntList& ids) override
    {
        QStringList texts;
        for (int i = 0; i < ids.Count(); ++i)
            texts << QString::number(ids.GetItem(i));
        const bool changed = texts != Ids;
        Ids = texts;
        Log << QStringLiteral("ids %1").arg(texts.join(QLatin1Char(',')));
        return changed;
    }
    void Reload() override { Log << QStringLiteral("reload"); }
    void RefreshLog(bool newRowsOnly) override { Log << QStringLiteral("refresh %1").arg(newRowsOnly); }
    void SetNode(TNode& node, TRps* device) override
    {
        // A node without a device, such as a map, is logged with the id 0.
        Log << QStringLiteral("node %1 %2").arg(node.Caption).arg(device ? device->RpsId : 0);
    }
    void SelectDefaultQuery() override { Log << QStringLiteral("default query"); }
    std::unique_ptr<TViewFormState> SaveState(TViewFormState*) override
    {
        return std::make_unique<TTestViewState>(Kind, Value);
    }
    void RestoreState(const TViewFormState& state, const TViewFormState*) override
    {
        Value = static_cast<const TTestViewState&>(state).Value;
        Log << QStringLiteral("restore %1").arg(Value);
    }
    // The event log and the two data logs have a restriction; the other kinds return null, which
    // the browser must expect.
    TRestrictionState* Restriction() override
    {
        return Kind == vpEventLog || Kind == vpDataLog || Kind == vpPontalDataLog ? &Restrict : nullptr;
    }
    void CancelReads() override { Log << QStringLiteral("cancel reads"); }
    QString QueryCaption() const override { return QStringLiteral("All Events"); }

    TViewPageKind Kind;
    QStringList& Log;
    QStringList Ids;
    int Value = 0;
    TRestrictionState Restrict;
};

inline QList<TMemoryRow> BrowserRows()
{
    return {{"&File", {"&File", "&File", "&Fichier", "&Datei"}}};
}

// Site holds "Rps A" (Abrin 100) and the maps "North" ("Rps B", Belko 101) and "South" ("Rps C",
// Abrin 102); every device has the pages "Alarms" and "Alarms\History".
inline void WriteSiteTree(const TFileWriter& f)
{
    TWriter& w = f.W;
    // Writes a map with one device and its hot spot. The lists of children, hot spots and the
    // empty third one are needed even when they hold nothing, because the reader takes them in
    // this order.
    auto map = [&](const QString& name, int nodeId, const QString& device, int rpsId, TMonitorType type, int deviceNodeId) {
        f.MapStart(name, nodeId);
        w.WriteListBegin();
        f.Device(device, rpsId, type, deviceNodeId);
        w.WriteListEnd();
        w.WriteListBegin();
        f.HotSpot(device, 100, 100);
        w.WriteListEnd();
        w.WriteListBegin();
        w.WriteListEnd();
    };
    f.MapStart(QStringLiteral("Site"), 1, QStringLiteral("root.wav"));
    w.WriteListBegin();
    f.Device(QStringLiteral("Rps A"), 100, TMonitorType::Abrin, 2);
    // Both inner maps are written inside the root's list of children; the root's own hot spots can
    // follow after that list has ended.
    map(QStringLiteral("North"), 3, QStringLiteral("Rps B"), 101, TMonitorType::Belko, 4);
    map(QStringLiteral("South"), 5, QStringLiteral("Rps C"), 102, TMonitorType::Abrin, 6);
    w.WriteListEnd();
    w.WriteListBegin();
    f.HotSpot(QStringLiteral("Rps A"), 100, 200);
    f.HotSpot(QStringLiteral("North"), 300, 400);
    f.HotSpot(QStringLiteral("South"), 500, 600);
    w.WriteListEnd();
    w.WriteListBegin();
    w.WriteListEnd();
}

// Gives every device node of the tree the test device page.
inline void GivePages(TNode& node)
{
    // Device nodes carry their page class themselves, while maps get their page from the map form
    // factory set in SetUp.
    if (auto* device = dynamic_cast<TRpsNode*>(&node))
        device->PageFormClass = [](QWidget* owner, TRpsNode& n, QWidget* panel) {
            CreatePage<TTestDevicePage>(owner, n, panel);
        };
    for (int i = 0; i < node.GetChildCount(); ++i)
        GivePages(*node.GetChild(i));
}

class BrowserFixture : public NodeTreeFixture {
protected:
    void SetUp() override
    {
        NodeTreeFixture::SetUp();
        ASSERT_TRUE(QFile::copy(SecurityFile(), GetAppConfig().GetUserListFileName()));
        WriteRpsList({{100, TMonitorType::Abrin}, {101, TMonitorType::Belko}, {102, TMonitorType::Abrin}});
        // Must precede the first use of GetNodeList below, which needs the tree from this file.
        WriteFile(NodeFileName(), NodeFile(TNodeList::kFileVersion, WriteSiteTree));
        MainWindowOpeners() = {};
        RegisterBrowserWindows();
        // Removes what an earlier test may have left, and so has to come before the hooks that
        // follow.
        ResetBrowserServices();
        SetMapFormFactory([](QWidget* owner, TMapNode& node, QWidget* panel, bool) {
            CreatePage<TTestMapPage>(owner, node, panel);
        });
        RegisterTestStates();
        for (int kind = 0; kind < kViewPageKindCount; ++kind) {
            const auto k = static_cast<TViewPageKind>(kind);
            // The kind is captured by value, because the factory runs long after the loop has
            // ended. The panel becomes the page's parent and deletes it.
            RegisterViewPageFactory(k, [this, k](QWidget*, QWidget* panel) -> IBrowserViewPage* {
                return new TTestViewPage(k, panel, ViewLog);
            });
        }
        // Purges are noted and not carried out, so no database is needed.
        SetMapEditPurge({[this](int id) { Purged << QStringLiteral("rps %1").arg(id); },
                         [this](int id) { Purged << QStringLiteral("pontal %1").arg(id); }});
        GivePages(*GetNodeList().GetRoot());
        Main = CreateForm<TMainForm>(std::make_unique<TMemoryDictionary>(BrowserRows()));
        Main->resize(1000, 700);
        Main->show();
    }
    void TearDown() override
    {
        // Main is still null if an assertion stopped SetUp early.
        if (Main)
            Main->MdiArea()->closeAllSubWindows();
        // Sent once for the windows just closed, and again after Main is gone for what its
        // destruction posted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Main.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SetMapEditPurge({});
        ResetBrowserServices();
        RegisterRpsFormState(TTestPageState::kName, {});
        SetMapFormFactory({});
        MainWindowOpeners() = {};
        NodeTreeFixture::TearDown();
    }

    // A browser window of its own, in the normal state.
    TMDIContainerForm& NewWindow()
    {
        TMDIContainerForm* window = TMDIContainerForm::Create(*Main);
        // A fixed size keeps the tree's geometry the same for the tests that work with mouse
        // positions.
        window->SubWindow()->resize(760, 480);
        return *window;
    }

    // Looks the item up afresh on each call, since a discard replaces the nodes and a pointer kept
    // from before would dangle.
    static QTreeWidgetItem* Item(TBrowserForm& form, const QString& path)
    {
        TNode* node = GetNodeList().FindNodeByPath(path);
        return node ? form.Browser().ItemOf(*node) : nullptr;
    }
    // The path must exist, because the result is dereferenced without a check.
    static TNode& Node(const QString& path) { return *GetNodeList().FindNodeByPath(path); }
    // Null when another kind of page is shown, which tests use to see that the device page has
    // gone.
    static TTestDevicePage* DevicePage(TBrowser& browser) { return qobject_cast<TTestDevicePage*>(browser.Page()); }

    // The next modal box gets this button clicked; its text is kept.
    void Answer(const QString& button) { AnswerNextModal(button, &Boxes); }

    std::unique_ptr<TMainForm> Main;
    QStringList ViewLog;
    QStringList Purged;
    QStringList Boxes;
    TModalSafety Safety;
};

}  // namespace ovd::test
