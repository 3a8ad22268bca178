// Draws the pictures of the main window's toolbars as small PNG files, which the build compiles
// into the program's resources:
//   ovd_make_toolbar_icons <directory>
// Navigation arrows and a house for the browser toolbar; a pointer, a map pin, a text label, a
// logger and one cabinet per device model (its initials on it) for the edit toolbar; and the
// program's own icon.

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>
#include <functional>

namespace {

constexpr int kSize = 32;  // larger than the toolbar shows them, for smooth scaling
const QColor kInk(40, 48, 64);

using TDrawing = std::function<void(QPainter&)>;

// An arrow from the middle towards the side it points to: angle 0 right, 90 up, 180 left.
void Arrow(QPainter& p, int angle, const QColor& fill)
{
    // Moves the origin to the middle of the icon, so that the path below can be laid out around
    // (0, 0) and turns about the centre. The transform is left in place, which is harmless because
    // Save gives each drawing its own painter.
    p.translate(kSize / 2.0, kSize / 2.0);
    // With y growing downwards, a positive angle turns clockwise. The minus sign makes 90 point
    // up.
    p.rotate(-angle);
    QPainterPath path;
    // Starts at the tip. Unrotated, the arrow runs from x = -12 to 13, which is 4 to 29 in the
    // image.
    path.moveTo(13, 0);
    path.lineTo(1, -11);
    path.lineTo(1, -5);
    path.lineTo(-12, -5);
    path.lineTo(-12, 5);
    path.lineTo(1, 5);
    path.lineTo(1, 11);
    path.closeSubpath();
    p.setPen(QPen(kInk, 1.5));
    p.setBrush(fill);
    p.drawPath(path);
}

// Painted from back to front. The roof's base and the wall's top meet at y = 16, and wall and door
// both end at y = 28 (16 + 12 and 20 + 8).
void House(QPainter& p)
{
    p.setPen(QPen(kInk, 1.5));
    p.setBrush(QColor(214, 64, 52));
    p.drawPolygon(QPolygonF({QPointF(3, 16), QPointF(16, 4), QPointF(29, 16)}));
    p.setBrush(QColor(245, 232, 200));
    p.drawRect(QRectF(7, 16, 18, 12));
    p.setBrush(QColor(120, 80, 40));
    p.drawRect(QRectF(14, 20, 5, 8));
}

void Pointer(QPainter& p)
{
    QPainterPath path;
    path.moveTo(9, 3);
    path.lineTo(9, 25);
    path.lineTo(14, 20);
    path.lineTo(18, 29);
    path.lineTo(21, 27);
    path.lineTo(17, 19);
    path.lineTo(24, 19);
    // Draws the last edge, from (24, 19) back to the tip at (9, 3).
    path.closeSubpath();
    p.setPen(QPen(kInk, 1.5));
    p.setBrush(Qt::white);
    p.drawPath(path);
}

// Draws the map sheet first, so that the pin stands on it.
void MapPin(QPainter& p)
{
    p.setPen(QPen(kInk, 1.5));
    p.setBrush(QColor(230, 240, 220));
    p.drawRect(QRectF(3, 18, 26, 11));
    QPainterPath pin;
    pin.moveTo(16, 26);
    pin.cubicTo(9, 17, 8, 13, 8, 11);
    // Starts at 180 degrees, the left point (8, 11) where the curve before it ended, and sweeps
    // clockwise over the top to (24, 11), where the next curve starts. A positive sweep would run
    // along the bottom instead.
    pin.arcTo(QRectF(8, 3, 16, 16), 180, -180);
    pin.cubicTo(24, 13, 23, 17, 16, 26);
    p.setBrush(QColor(214, 64, 52));
    p.drawPath(pin);
    p.setBrush(Qt::white);
    // Centred on the circle that the arc belongs to: x 8 to 24 and y 3 to 19 give (16, 11).
    p.drawEllipse(QPointF(16, 11), 3, 3);
}

// Draws in the painter's current pen, so the caller chooses the text colour beforehand. The size
// is in pixels, not points, so that the letters keep their proportion to the icon whatever the
// resolution.
void Initials(QPainter& p, const QString& text, const QRectF& box, int pixels)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixels);
    font.setBold(true);
    p.setFont(font);
    p.drawText(box, Qt::AlignCenter, text);
}

void TextLabel(QPainter& p)
{
    p.setPen(QPen(kInk, 1.5));
    p.setBrush(QColor(255, 250, 205));
    p.drawRect(QRectF(2, 6, 28, 20));
    // The ink pen of the frame is still set and colours the letters too.
    Initials(p, QStringLiteral("Ab"), QRectF(2, 6, 28, 20), 15);
}

void Logger(QPainter& p)
{
    p.setPen(QPen(kInk, 1.5));
    p.setBrush(QColor(225, 232, 245));
    p.drawRoundedRect(QRectF(3, 4, 26, 24), 3, 3);
    p.setPen(QPen(QColor(30, 110, 200), 2));
    // An open line, which the brush does not fill. Smaller y is higher, so the curve peaks at (21,
    // 9).
    p.drawPolyline(QPolygonF({QPointF(6, 22), QPointF(11, 14), QPointF(16, 18), QPointF(21, 9), QPointF(26, 12)}));
}

// The program's own icon: a power cabinet with a lightning bolt, watched by a green lamp.
void Program(QPainter& p)
{
    p.setPen(QPen(kInk, 1.5));
    p.setBrush(QColor(40, 90, 160));
    p.drawRoundedRect(QRectF(4, 2, 24, 28), 4, 4);
    p.setBrush(QColor(255, 200, 40));
    // The bolt reaches from y = 6 to y = 27 and so stays within the cabinet's 2 to 30.
    p.drawPolygon(QPolygonF({QPointF(18, 6), QPointF(10, 18), QPointF(15, 18), QPointF(13, 27), QPointF(22, 14),
                             QPointF(17, 14), QPointF(20, 6)}));
    p.setBrush(QColor(60, 200, 90));
    p.drawEllipse(QPointF(9, 7), 2, 2);
}

// A device cabinet in the model's colour with its initials.
TDrawing Cabinet(const QString& initials, const QColor& colour)
{
    // Captures by value, because the drawing runs later from the table in main, when the arguments
    // of this call are gone.
    return [initials, colour](QPainter& p) {
        p.setPen(QPen(kInk, 1.5));
        p.setBrush(colour);
        p.drawRoundedRect(QRectF(3, 2, 26, 28), 3, 3);
        p.setBrush(QColor(60, 200, 90));
        p.drawEllipse(QPointF(24, 7), 2, 2);
        // Switched to white only after the outline and the lamp, which need the ink pen; Initials
        // takes it over.
        p.setPen(Qt::white);
        // The box starts at y = 10, just below the lamp, whose lower edge is at 7 + 2 = 9.
        Initials(p, initials, QRectF(3, 10, 26, 18), 13);
    };
}

// Runs one drawing on a fresh transparent image and writes it as <name>.png. False means that the
// file could not be written.
bool Save(const QString& directory, const QString& name, const TDrawing& draw)
{
    QImage image(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so they must be cleared before painting.
    image.fill(Qt::transparent);
    {
        // The enclosing block ends the painter before the image is saved, so that all painting is
        // finished by then.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        draw(p);
    }
    return image.save(QDir(directory).filePath(name + QStringLiteral(".png")));
}

}  // namespace

int main(int argc, char** argv)
{
    // Text drawing in Initials needs the font system, which a QCoreApplication alone would not
    // provide.
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: ovd_make_toolbar_icons <directory>\n");
        return 2;
    }
    const QString directory = QString::fromLocal8Bit(argv[1]);
    // Creates missing parent directories too and accepts one that exists. If it fails, the first
    // Save reports it.
    QDir().mkpath(directory);

    // The first member becomes the file name, so renaming an entry renames its picture. The arrows
    // are wrapped in lambdas to fix their angle and colour.
    const std::pair<QString, TDrawing> drawings[] = {
        {QStringLiteral("ovidane"), Program},
        {QStringLiteral("home"), House},
        {QStringLiteral("previous"), [](QPainter& p) { Arrow(p, 180, QColor(70, 150, 230)); }},
        {QStringLiteral("next"), [](QPainter& p) { Arrow(p, 0, QColor(70, 150, 230)); }},
        {QStringLiteral("parent"), [](QPainter& p) { Arrow(p, 90, QColor(90, 190, 110)); }},
        {QStringLiteral("cursor"), Pointer},
        {QStringLiteral("hotspot"), MapPin},
        {QStringLiteral("label"), TextLabel},
        {QStringLiteral("pontal"), Logger},
        {QStringLiteral("kemba"), Cabinet(QStringLiteral("Ke"), QColor(120, 90, 170))},
        {QStringLiteral("jarol"), Cabinet(QStringLiteral("Ja"), QColor(40, 130, 140))},
        {QStringLiteral("hesta"), Cabinet(QStringLiteral("He"), QColor(190, 100, 40))},
        {QStringLiteral("gelvo"), Cabinet(QStringLiteral("Ge"), QColor(60, 110, 190))},
        {QStringLiteral("fyrna"), Cabinet(QStringLiteral("Fy"), QColor(170, 50, 60))},
        {QStringLiteral("eskel"), Cabinet(QStringLiteral("Es"), QColor(70, 140, 70))},
        {QStringLiteral("eskel_00c"), Cabinet(QStringLiteral("E0"), QColor(40, 100, 50))},
        {QStringLiteral("dumar"), Cabinet(QStringLiteral("Du"), QColor(150, 120, 30))},
        {QStringLiteral("caspe"), Cabinet(QStringLiteral("Ca"), QColor(100, 100, 110))},
        {QStringLiteral("belko"), Cabinet(QStringLiteral("Be"), QColor(30, 80, 150))},
        {QStringLiteral("abrin"), Cabinet(QStringLiteral("Ab"), QColor(200, 70, 120))},
        {QStringLiteral("lisko"), Cabinet(QStringLiteral("Li"), QColor(20, 140, 190))},
        {QStringLiteral("morra"), Cabinet(QStringLiteral("Mo"), QColor(110, 70, 40))},
    };
    for (const auto& [name, draw] : drawings) {
        if (!Save(directory, name, draw)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(name));
            // Stops at the first failure; pictures written before it remain.
            return 1;
        }
    }
    return 0;
}
