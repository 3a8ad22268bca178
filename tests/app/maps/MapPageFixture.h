#pragma once
// A map page over the node tree on real files in a temporary data directory, with a background
// picture in the map directory, the blink timer driven by hand, and a browser that records what
// the page asks of it (the browser windows are not part of this library).

#include "app/model/NodeTreeFixture.h"
#include "comms/ManualTimers.h"
#include "i18n/forms/MemoryDictionary.h"

#include "app/users/CurrentUser.h"
#include "app/maps/HotSpot.h"
#include "app/maps/MapFrm.h"
#include "app/maps/MapItemControl.h"
#include "app/maps/MapLabel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QTest>
#include <QTimer>

namespace ovd::test {

// The main window as far as the pages use it: the current user's rights and the dictionary that
// windows and message boxes translate through.
class TTestMainForm : public TMultilingualForm, public ICurrentUserHolder {
public:
    TTestMainForm() : FDictionary(OpenDictionary({}, kEnglish)) { SetApplicationMainForm(this); }
    ~TTestMainForm() override { SetApplicationMainForm(nullptr); }
    TIvDictionary* OwnDictionary() const override { return FDictionary.get(); }
    const TUser& CurrentUser() const override { return User; }
    void SetDefaultUser() override {}
    // Windows made from now on speak that language.
    void Speak(QList<TMemoryRow> rows, int language) { FDictionary = OpenDictionary(std::move(rows), language); }
    TUser User;

private:
    std::unique_ptr<TMemoryDictionary> FDictionary;
};

class TRecordingMapBrowser : public ISystemFormBrowser, public IMapPageBrowser {
public:
    bool EditMode() const override { return Editing; }
    bool CanGoHome() const override { return false; }
    bool CanGoToNext() const override { return false; }
    bool CanGoToPrevious() const override { return false; }
    void GoToHome() override {}
    void GoToNext() override {}
    void GoToPrevious() override {}
    void GoToNode(TNode& node) override { Opened << node.Caption; }
    void PrepareAlarmBehaviourMenu(TNode&, const TAlarmBehaviourMenuItems&) override {}
    void SetLayoutModified() override { ++Modified; }

    ITreeItems* TreeItems() override { return &Items; }
    TMapTool PlacingTool() const override { return Tool; }
    void SelectCursorTool() override
    {
        Tool = TMapTool();
        ++CursorSelected;
    }
    bool CanOpenWebView(const TRps&) const override { return true; }
    void OpenWebView(const TRps& rps) override { WebViews << rps.RpsId; }

    bool Editing = false;
    TMapTool Tool;
    TFakeTreeItems Items;
    QStringList Opened;
    QList<int> WebViews;
    int Modified = 0;
    int CursorSelected = 0;
};

class MapPageFixture : public NodeTreeFixture {
protected:
    static constexpr QSize kPageSize{500, 350};

    void SetUp() override
    {
        NodeTreeFixture::SetUp();
        Root = GetNodeList().GetRoot();
        GetNodeList().BuildTreeView(Browser.Items);
    }
    void TearDown() override
    {
        Page.reset();
        NodeTreeFixture::TearDown();
    }

    // A 400 x 200 picture: on a 500 x 350 page with the aspect kept it fills (0, 50, 500, 250).
    void SetBackground(bool preserveAspect = true)
    {
        QImage image(400, 200, QImage::Format_RGB32);
        image.fill(QColor(0xE8, 0xF0, 0xE0));
        QPainter painter(&image);
        painter.setPen(QColor(0x90, 0xA0, 0x90));
        for (int x = 0; x < 400; x += 40)
            painter.drawLine(x, 0, x, 200);
        for (int y = 0; y < 200; y += 40)
            painter.drawLine(0, y, 400, y);
        painter.end();
        image.save(GetAppConfig().GetMapPath() + QStringLiteral("Site.png"));
        Root->Background = QStringLiteral("Site.png");
        Root->PreserveAspect = preserveAspect;
    }

    TMapHotSpotDef& AddDevice(int x, int y, const QString& className = TAbrinNode::ClassName())
    {
        TMapHotSpotDef* def = Root->AddNewNode(*FindNodeClass(className), &Browser.Items);
        def->X = x;
        def->Y = y;
        return *def;
    }

    TMapForm& OpenPage(bool editMode = false)
    {
        Browser.Editing = editMode;
        Page = std::make_unique<TMapForm>(nullptr, *Root, nullptr, Timers.Factory());
        Page->CreateStep();
        Page->resize(kPageSize);
        Page->SetBrowser(&Browser);
        Page->show();
        Page->Layout();
        return *Page;
    }

    THotSpot& OnScreen(const TMapHotSpotDef& def) { return *Page->FindHotSpot(def.Name); }
    QLineEdit* InlineEditor() const { return Page->findChild<QLineEdit*>(QStringLiteral("InlineEditor")); }

    // Answers the next modal box with the button whose text, without "&", is text.
    static void AnswerNextBox(const QString& text)
    {
        QTimer::singleShot(0, [text] {
            QWidget* box = QApplication::activeModalWidget();
            ASSERT_TRUE(box);
            for (QAbstractButton* button : box->findChildren<QAbstractButton*>()) {
                if (button->text().remove(QLatin1Char('&')) == text) {
                    button->click();
                    return;
                }
            }
            FAIL() << "no button " << text.toStdString();
        });
    }

    TTestMainForm MainForm;
    TMapNode* Root = nullptr;
    TRecordingMapBrowser Browser;
    TManualTimers Timers;
    TRecordingRpsTable Table;
    std::unique_ptr<TMapForm> Page;
};

}  // namespace ovd::test
