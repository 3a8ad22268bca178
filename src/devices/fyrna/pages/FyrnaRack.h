#pragma once
// One rack of the Fyrna schematic: a picture on the schematic's panel with a cell per rectifier
// position and a small alarm LED on each, drawn into the rack's own bitmap one changed cell at a
// time. Hovering a position explains it (from the second move within it), a click on a fitted
// rectifier opens its window. Nothing is drawn from data and the mouse does nothing before the
// device is registered. TMediumRack serves every size but rsLarge, whose racks have one rectifier
// per magazine (TLargeRack).

#include "devices/fyrna/pages/FyrnaRackGeometry.h"

#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <functional>
#include <memory>

class QMouseEvent;

namespace ovd {

class TFyrna;

// The rack-layout values a drawing is built from: the device's layout, or one medium rack of three
// by six while it has none.
struct TFyrnaRackLayoutView {
    TRectifierSize Size = TRectifierSize::rsMedium;
    int RackCount = 1;
    int MagazineWidth = 3;
    TMagazinesPerRack MagazinesPerRack{6};
    bool Reversed = false;
    // The most magazines of any rack in use.
    int LargestMagazineCount() const;
};
TFyrnaRackLayoutView FyrnaRackLayoutOf(const TFyrna& fyrna);

// Position states.
enum : std::uint8_t { kRackEmpty = 0, kRackAlarmedWithoutData = 1, kRackShutDown = 2, kRackRunning = 3 };

class TFyrnaRack {
public:
    // showRectifier opens the window of the rectifier of that number.
    TFyrnaRack(TFyrna& fyrna, int rackNumber, QWidget& panel, std::function<void(int number)> showRectifier);
    virtual ~TFyrnaRack();
    TFyrnaRack(const TFyrnaRack&) = delete;
    TFyrnaRack& operator=(const TFyrnaRack&) = delete;

    struct THit {
        bool IsRectifier = false;
        int RectifierNumber = 0;
        int Column = 0;
        int Magazine = 0;
    };
    // (x, y) within the rack's picture; column and magazine start from the defaults.
    THit HitTest(QPoint point, int defaultMagazine = 0, int defaultColumn = 0) const;
    // Numbers every position of the rack and sets its state from the rectifier it shows.
    void UpdateRectifiers();
    // The LEDs from the device's rectifier alarms; only changed ones are drawn.
    void UpdateAlarms(bool flashPhase);
    // Redraws the LEDs of unacknowledged alarms in the phase.
    void Flash(bool flashPhase);

    void SetTop(int top) { FTop = top; }
    void SetLeft(int left) { FLeft = left; }
    // The frame, the shelves and the plinth, on a new picture of the rack's size.
    void BuildRackImage();
    int GetTotalHeight() const { return FHeight + kRackBaseHeight; }
    int GetNextLeft() const { return FRight - kRackOverlap; }
    void SetRectifierState(int magazine, int column, int rectifierNumber);
    void DrawPosition(int magazine, int column);
    void DrawLed(int magazine, int column);
    void RackMouseDown(QMouseEvent& event);
    void RackMouseMove(QPoint point, QPoint globalPoint);

    int RackNumber() const { return FRackNumber; }
    TRectifierSize RectifierSize() const { return FRectifierSize; }
    int MagazineCount() const { return FMagazineCount; }
    int MagazineWidth() const { return FMagazineWidth; }
    int Top() const { return FTop; }
    int Left() const { return FLeft; }
    int Right() const { return FRight; }
    int Bottom() const { return FBottom; }
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    // Out of the bound: 0 (kRackNoPosition for the number).
    std::uint8_t PositionState(int magazine, int column) const;
    std::uint8_t LedState(int magazine, int column) const;
    int RectifierNumber(int magazine, int column) const;
    QWidget* Image() const { return FImage; }
    QWidget* BaseShape() const { return FBaseShape; }
    const QPixmap& Bitmap() const { return FBitmap; }
    // Cells drawn since the rack was built.
    int CellsDrawn() const { return FCellsDrawn; }

protected:
    virtual TRackNumbers Numbering(const TRackNumbering& numbering) const = 0;
    // Columns the kind's arrays hold for this rack.
    virtual int Columns() const = 0;

    TFyrna& FFyrna;
    int FMagazineWidth = 0;

private:
    int MagazinesOnRack() const;
    bool Registered() const;
    void ClearAbove(int magazines);
    void Repaint(QPoint cell);
    QPoint CellOrigin(int magazine, int column) const;

    QPointer<QWidget> FPanel;
    std::function<void(int)> FShowRectifier;
    int FRackNumber;
    TRectifierSize FRectifierSize = TRectifierSize::rsMedium;
    int FMagazineCount = 0;
    int FTop = 0;
    int FLeft = 0;
    int FRight = 0;
    int FBottom = 0;
    int FWidth = 0;
    int FHeight = 0;
    // Owned through the panel while it lives; freed with the rack.
    QPointer<QWidget> FImage;
    QPointer<QLabel> FBaseShape;
    QPixmap FBitmap;
    std::uint8_t FPositionState[kRackMaxMagazines][kRackMaxColumns]{};
    std::uint8_t FLedState[kRackMaxMagazines][kRackMaxColumns]{};
    TRackNumbers FRectifierNumbers{};
    bool FFlashPhase = false;
    int FHintMagazine = -1;
    int FHintColumn = -1;
    int FCellsDrawn = 0;
};

class TMediumRack : public TFyrnaRack {
public:
    using TFyrnaRack::TFyrnaRack;

protected:
    TRackNumbers Numbering(const TRackNumbering& numbering) const override { return MediumRackNumbers(numbering); }
    int Columns() const override;
};

class TLargeRack : public TFyrnaRack {
public:
    using TFyrnaRack::TFyrnaRack;

protected:
    TRackNumbers Numbering(const TRackNumbering& numbering) const override { return LargeRackNumbers(numbering); }
    int Columns() const override { return 1; }
};

// A large rack for an rsLarge layout, else a medium one; size and magazine width from the layout.
std::unique_ptr<TFyrnaRack> CreateRack(TFyrna& fyrna, int rackNumber, QWidget& panel,
                                       std::function<void(int number)> showRectifier);

}  // namespace ovd
