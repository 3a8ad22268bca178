#pragma once
// A Caspe of the program's own class over the project's Caspe interface file, registered and
// online, its root node, and its pages opened in panels of their own.

#include "../CaspeWorld.h"

#include "app/pages/RPSFrm.h"
#include "app/pages/UserMainForm.h"
#include "devices/caspe/CaspeElements.h"
#include "devices/caspe/pages/CaspeNode.h"

#include <QWidget>
#include <memory>
#include <vector>

namespace ovd::test {

class CaspePagesWorld : public CaspeWorld {
protected:
    void SetUp() override
    {
        CaspeWorld::SetUp();
        Main = std::make_unique<TUserMainForm>();
    }
    void TearDown() override
    {
        Panels.clear();
        Nodes.clear();
        Main.reset();
        CaspeWorld::TearDown();
    }

    TTestCaspe& Online()
    {
        TTestCaspe& rps = Make();
        Register();
        rps.CommsEnabled = true;
        rps.Enabled = true;
        rps.Registered = true;
        return rps;
    }
    // A page of class TPage on the device's root node, in a panel of its own.
    template <class TPage>
    TPage& Open(TTestCaspe& rps, QSize panelSize = {760, 420})
    {
        Nodes.push_back(std::make_unique<ovd::TCaspeNode>(QStringLiteral("Plant"), rps, nullptr));
        Panels.push_back(std::make_unique<QWidget>());
        Panels.back()->resize(panelSize);
        TPage* page = CreatePage<TPage>(nullptr, *Nodes.back(), Panels.back().get());
        Panels.back()->show();
        return *page;
    }
    TCaspeRectifier& Rectifier(int n) { return Rps->Monitor->Rectifiers->GetRectifier(n); }
    // A layout record: "RL1", the monitor and rectifier positions, a checksum bringing the sum to 0.
    static QByteArray Record(const std::vector<std::uint8_t>& positions, int size = 32)
    {
        QByteArray record("RL1");
        for (std::uint8_t p : positions)
            record += static_cast<char>(p);
        record.append(size - 1 - record.size(), '\0');
        int sum = 0;
        for (char c : record)
            sum += static_cast<std::uint8_t>(c);
        record += static_cast<char>((256 - sum % 256) % 256);
        return record;
    }
    // A position byte: column, row and the fitted bit.
    static constexpr std::uint8_t Pos(int column, int row, bool fitted = true)
    {
        return static_cast<std::uint8_t>((fitted ? 0x80 : 0) | (row << 4) | column);
    }
    // The monitor right of rectifiers 1 to 3, rectifiers 4 to 6 on a second shelf.
    static QByteArray TwoShelves()
    {
        return Record({Pos(4, 1), Pos(1, 1), Pos(2, 1), Pos(3, 1), Pos(1, 2), Pos(2, 2), Pos(3, 2)});
    }
    void PollLayout(const QByteArray& record)
    {
        Rps->System->HostData->SetRawValue(record.constData(), static_cast<int>(record.size()));
        Rps->NotifyValuesChanged();
    }

    // The pages translate through its dictionary.
    std::unique_ptr<TUserMainForm> Main;
    std::vector<std::unique_ptr<TNode>> Nodes;
    std::vector<std::unique_ptr<QWidget>> Panels;
};

}  // namespace ovd::test
