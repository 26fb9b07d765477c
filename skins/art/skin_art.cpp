// ostra-skin-art: draws the default skin's pictures (no text in them: captions are drawn by the
// controls) as PNG files into a folder; skins/default/art holds what it drew, and the skin's
// text form takes them from there (Picture.Data = @'art/background.png').
// Usage: ostra-skin-art OUTDIR
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QMap>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>

#include <cstdio>
#include <functional>

namespace {

using Painter = std::function<void(QPainter&, QSize)>;

// Every picture starts transparent and antialiased, and the painter callback gets the image's own
// size, so shapes follow whatever size Pictures asks for.
QImage Draw(QSize size, const Painter& paint) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    paint(p, size);
    return image;
}

// The shared palette: kGold fills the arrow triangles, while kPanel and kPanelEdge are the panel
// fill and outline.
const QColor kGold(0xD4, 0xAF, 0x37);
const QColor kPanel(0x12, 0x1A, 0x2C);
const QColor kPanelEdge(0x2E, 0x3A, 0x5C);

// The outline is inset by half a pixel so a 1-pixel pen falls on whole pixels; the shine line
// stops 8 pixels short of each end, inside the 6-pixel corners.
void Panel(QPainter& p, const QRectF& r) {
    p.setPen(QPen(kPanelEdge, 1));
    p.setBrush(kPanel);
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    // A thin light along the top edge.
    QLinearGradient shine(r.topLeft(), r.topRight());
    shine.setColorAt(0, QColor(255, 255, 255, 0));
    shine.setColorAt(0.5, QColor(120, 160, 255, 90));
    shine.setColorAt(1, QColor(255, 255, 255, 0));
    p.setPen(QPen(QBrush(shine), 1));
    p.drawLine(QPointF(r.left() + 8, r.top() + 1), QPointF(r.right() - 8, r.top() + 1));
}

// Layers go in this order: the gradient body, then glows, stars, title band and rule inside the
// clip, then panels and frame after restore. Without the restore, the frame lines, which lie on
// the outline's edge, would be cut.
void Background(QPainter& p, QSize s) {
    const QRectF all(0, 0, s.width(), s.height());
    QPainterPath outline;
    outline.addRoundedRect(all.adjusted(1, 1, -1, -1), 14, 14);
    QLinearGradient base(0, 0, s.width(), s.height());
    base.setColorAt(0, QColor(0x0E, 0x14, 0x24));
    base.setColorAt(0.55, QColor(0x14, 0x12, 0x2C));
    base.setColorAt(1, QColor(0x22, 0x0F, 0x30));
    p.fillPath(outline, base);
    p.save();
    p.setClipPath(outline);
    // A glow behind the title, and stars fading towards the bottom.
    QRadialGradient glow(QPointF(s.width() * 0.45, -40), s.width() * 0.55);
    glow.setColorAt(0, QColor(0x4A, 0x6C, 0xC8, 150));
    glow.setColorAt(1, QColor(0x4A, 0x6C, 0xC8, 0));
    p.fillRect(all, glow);
    QRadialGradient ember(QPointF(s.width() * 0.85, s.height() + 60), s.width() * 0.4);
    ember.setColorAt(0, QColor(0xC8, 0x6A, 0x20, 110));
    ember.setColorAt(1, QColor(0xC8, 0x6A, 0x20, 0));
    p.fillRect(all, ember);
    // A fixed seed makes every run draw the same stars, so the PNG files come out identical each
    // time.
    QRandomGenerator stars(20240611);
    for (int i = 0; i < 160; ++i) {
        const double x = stars.bounded(s.width()), y = stars.bounded(s.height());
        // Alpha falls linearly with height and is scaled by a random 40 to 99 percent. At y = 0
        // the most is 200 × 99 / 100 = 198; at half height, 100 is scaled the same way.
        const int alpha = int(200 * (1.0 - y / s.height())) * stars.bounded(40, 100) / 100;
        // About one star in three is larger, since bounded(3) returns 0 for one of its three
        // values.
        const double r = stars.bounded(3) == 0 ? 1.2 : 0.7;
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(200, 215, 255, alpha));
        p.drawEllipse(QPointF(x, y), r, r);
    }
    // The title band.
    QLinearGradient band(0, 0, 0, 46);
    band.setColorAt(0, QColor(0, 0, 0, 120));
    band.setColorAt(1, QColor(0, 0, 0, 30));
    p.fillRect(QRectF(0, 0, s.width(), 46), band);
    QLinearGradient rule(0, 0, s.width(), 0);
    rule.setColorAt(0, QColor(212, 175, 55, 0));
    rule.setColorAt(0.2, QColor(212, 175, 55, 200));
    rule.setColorAt(0.8, QColor(212, 175, 55, 200));
    rule.setColorAt(1, QColor(212, 175, 55, 0));
    p.setPen(QPen(QBrush(rule), 1));
    p.drawLine(QPointF(0, 46.5), QPointF(s.width(), 46.5));
    p.restore();
    // Panels under the tree, the notice page, the login box and the status bar.
    Panel(p, QRectF(16, 56, 250, 332));
    Panel(p, QRectF(280, 56, 372, 250));
    Panel(p, QRectF(666, 56, 185, 332));
    Panel(p, QRectF(16, 396, 604, 54));
    // The frame: gold, brighter at the corners.
    p.setPen(QPen(QColor(212, 175, 55, 170), 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(all.adjusted(1.5, 1.5, -1.5, -1.5), 13, 13);
    p.setPen(QPen(QColor(0, 0, 0, 160), 1));
    p.drawRoundedRect(all.adjusted(3.5, 3.5, -3.5, -3.5), 11, 11);
}

// The shield runs from a top point to two shoulders, and two quadratic curves meet at the tip; for
// 40 by 40 the shoulders sit at y = 11.2 and the tip at y = 36.
void Emblem(QPainter& p, QSize s) {
    const double w = s.width(), h = s.height();
    QRadialGradient halo(QPointF(w / 2, h / 2), w / 2);
    halo.setColorAt(0, QColor(255, 200, 90, 140));
    halo.setColorAt(1, QColor(255, 200, 90, 0));
    p.fillRect(QRectF(0, 0, w, h), halo);
    QPainterPath shield;
    shield.moveTo(w / 2, h * 0.12);
    shield.lineTo(w * 0.82, h * 0.28);
    shield.quadTo(w * 0.8, h * 0.7, w / 2, h * 0.9);
    shield.quadTo(w * 0.2, h * 0.7, w * 0.18, h * 0.28);
    shield.closeSubpath();
    QLinearGradient metal(0, h * 0.1, 0, h * 0.9);
    metal.setColorAt(0, QColor(0xFF, 0xE3, 0x8A));
    metal.setColorAt(0.5, QColor(0xD4, 0xAF, 0x37));
    metal.setColorAt(1, QColor(0x8A, 0x62, 0x16));
    p.setPen(QPen(QColor(0x4A, 0x30, 0x08), 1.2));
    p.setBrush(metal);
    p.drawPath(shield);
    // A four-pointed star on the shield.
    QPainterPath star;
    const QPointF c(w / 2, h * 0.48);
    const double r1 = w * 0.2, r2 = w * 0.06;
    // Eight points alternate between the outer radius r1 and the inner radius r2, 45 degrees apart
    // starting straight up, giving four long points; at width 40, r1 = 8 and r2 = 2.4.
    for (int i = 0; i < 8; ++i) {
        const double a = M_PI / 4 * i - M_PI / 2;
        const double r = i % 2 ? r2 : r1;
        const QPointF pt(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
        // The first point starts the path and each later one extends it.
        i ? star.lineTo(pt) : star.moveTo(pt);
    }
    star.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1A, 0x22, 0x44));
    p.drawPath(star);
}

// The order of the states is also the index into the file-name suffixes in Pictures.
enum State { Normal, Hot, Down, Disabled };

// A glossy rounded button face in two colours.
QImage Face(QSize size, QColor top, QColor bottom, State state, double radius) {
    // Hot lightens both colours, Down swaps them and darkens the new top so the face looks
    // pressed, and Disabled replaces them with greys; Normal keeps them as given.
    return Draw(size, [&](QPainter& p, QSize s) {
        QColor t = top, b = bottom;
        if (state == Hot) {
            t = t.lighter(125);
            b = b.lighter(120);
        } else if (state == Down) {
            std::swap(t, b);
            t = t.darker(115);
        } else if (state == Disabled) {
            t = QColor(0x4A, 0x4E, 0x58);
            b = QColor(0x2E, 0x31, 0x38);
        }
        const QRectF r = QRectF(0, 0, s.width(), s.height()).adjusted(1, 1, -1, -1);
        QLinearGradient g(0, 0, 0, s.height());
        g.setColorAt(0, t);
        g.setColorAt(1, b);
        p.setPen(QPen(state == Disabled ? QColor(0x22, 0x24, 0x2A) : b.darker(170), 1));
        p.setBrush(g);
        p.drawRoundedRect(r, radius, radius);
        // The gloss on the upper half.
        QLinearGradient gloss(0, 0, 0, s.height() / 2.0);
        gloss.setColorAt(0, QColor(255, 255, 255, state == Disabled ? 25 : 80));
        gloss.setColorAt(1, QColor(255, 255, 255, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(gloss);
        // The gloss stops at half the height; for a 54-pixel face it spans y 3 to 26, with a
        // radius one less so it fits inside.
        p.drawRoundedRect(r.adjusted(2, 2, -2, -s.height() / 2.0), radius - 1, radius - 1);
    });
}

// Normal draws the glyph alone. Other states add a backing, red for close and faint white for
// minimise, stronger when Down. The minimise bar sits 3 pixels below centre.
QImage Glyph(QSize size, State state, bool close) {
    return Draw(size, [&](QPainter& p, QSize s) {
        const QRectF r(0, 0, s.width(), s.height());
        if (state != Normal) {
            p.setPen(Qt::NoPen);
            p.setBrush(close ? QColor(0xC0, 0x30, 0x30, state == Down ? 255 : 200)
                             : QColor(255, 255, 255, state == Down ? 70 : 40));
            p.drawRoundedRect(r.adjusted(1, 1, -1, -1), 5, 5);
        }
        p.setPen(QPen(QColor(0xE8, 0xDC, 0xB8), 2, Qt::SolidLine, Qt::RoundCap));
        // The margin is 32 percent of the width; for 26 pixels the close strokes run from 8.32 to
        // 17.68 on both axes.
        const double m = s.width() * 0.32;
        if (close) {
            p.drawLine(QPointF(m, m), QPointF(s.width() - m, s.height() - m));
            p.drawLine(QPointF(s.width() - m, m), QPointF(m, s.height() - m));
        } else {
            p.drawLine(QPointF(m, s.height() / 2.0 + 3),
                       QPointF(s.width() - m, s.height() / 2.0 + 3));
        }
    });
}

QImage Toggle(QSize size, bool on) {
    return Draw(size, [&](QPainter& p, QSize s) {
        // The switch sits at the left; the control's caption is drawn over the rest.
        const QRectF pill(2, (s.height() - 18) / 2.0, 34, 18);
        p.setPen(QPen(QColor(0x2E, 0x3A, 0x5C), 1));
        p.setBrush(on ? QColor(0x3A, 0x9A, 0x5A) : QColor(0x30, 0x36, 0x46));
        p.drawRoundedRect(pill, 9, 9);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xF0, 0xF0, 0xF0));
        p.drawEllipse(QPointF(on ? pill.right() - 9 : pill.left() + 9, pill.center().y()), 7, 7);
    });
}

QImage Arrow(QSize size, State state) {
    return Draw(size, [&](QPainter& p, QSize s) {
        p.setPen(Qt::NoPen);
        // Only Normal uses the darker fill; Hot and Down share the lighter one.
        p.setBrush(state == Normal ? QColor(0x24, 0x30, 0x4C) : QColor(0x34, 0x46, 0x70));
        p.drawRoundedRect(QRectF(0, 0, s.width(), s.height()), 3, 3);
        QPainterPath tri;
        tri.moveTo(s.width() * 0.3, s.height() * 0.4);
        tri.lineTo(s.width() * 0.7, s.height() * 0.4);
        tri.lineTo(s.width() * 0.5, s.height() * 0.65);
        tri.closeSubpath();
        p.setBrush(kGold);
        p.drawPath(tri);
    });
}

// Keys are the file names written to the output folder. Each face kind gets four files (plain,
// _hot, _down, _disabled); minimise, close and arrow get no disabled file.
QMap<QString, QImage> Pictures() {
    QMap<QString, QImage> m;
    m["background.png"] = Draw({867, 461}, Background);
    m["emblem.png"] = Draw({40, 40}, Emblem);
    // Indexed by State, so this list must keep the enum's order.
    const char* states[] = {"", "_hot", "_down", "_disabled"};
    for (int st = Normal; st <= Disabled; ++st) {
        const State s = State(st);
        const QString suffix = QString::fromLatin1(states[st]);
        m["start" + suffix + ".png"] =
            Face({215, 54}, QColor(0xFF, 0xD2, 0x6A), QColor(0xC8, 0x7A, 0x10), s, 10);
        m["button" + suffix + ".png"] =
            Face({76, 28}, QColor(0x3E, 0x5C, 0x9A), QColor(0x1E, 0x2E, 0x58), s, 5);
        m["wide" + suffix + ".png"] =
            Face({116, 30}, QColor(0x3E, 0x5C, 0x9A), QColor(0x1E, 0x2E, 0x58), s, 6);
        m["small" + suffix + ".png"] =
            Face({62, 22}, QColor(0x36, 0x4E, 0x84), QColor(0x1C, 0x2A, 0x50), s, 4);
        m["kit" + suffix + ".png"] =
            Face({59, 30}, QColor(0x4C, 0xA0, 0x5A), QColor(0x22, 0x5C, 0x2C), s, 6);
        if (s != Disabled) {
            m["minimize" + suffix + ".png"] = Glyph({26, 26}, s, false);
            m["close" + suffix + ".png"] = Glyph({26, 26}, s, true);
            m["arrow" + suffix + ".png"] = Arrow({22, 22}, s);
        }
    }
    m["toggle_on.png"] = Toggle({157, 26}, true);
    m["toggle_off.png"] = Toggle({157, 26}, false);
    return m;
}

}  // namespace

int main(int argc, char** argv) {
    // The offscreen platform is set before the application object exists, so the tool can draw
    // without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: ostra-skin-art OUTDIR\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    // mkpath also returns true when the folder already exists.
    if (!QDir().mkpath(out.path())) {
        std::fprintf(stderr, "ostra-skin-art: cannot make %s\n", argv[1]);
        return 1;
    }
    const QMap<QString, QImage> pictures = Pictures();
    // Stops at the first picture that fails to save; files already written stay in place.
    for (auto it = pictures.begin(); it != pictures.end(); ++it) {
        const QString path = out.filePath(it.key());
        if (!it.value().save(path, "PNG")) {
            std::fprintf(stderr, "ostra-skin-art: cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
