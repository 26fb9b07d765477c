// The toolkit's standard controls that skins of this family hold: each is created as a plain Qt
// stand-in with what its properties say, a timer is passed over, and a bevel before the
// launcher's controls no longer keeps them from loading.
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include "form_stream/picture_data.h"
#include "ui/controls/forms.h"
#include "ui/controls/std_stand_ins.h"
#include "ui/skin/skin_builder.h"
#include "ui/ui_test_support.h"

using namespace ostra;

namespace {

// Builds a 32 × 16 green bitmap and saves it as BMP. It is wrapped as Bitmap picture property data
// and returned as hex, ready for a Glyph.Data brace block.
QByteArray BmpHex() {
    QImage image(32, 16, QImage::Format_RGB32);
    image.fill(Qt::green);
    QByteArray bmp;
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return ui::PropertyDataOfGraphic(ui::PictureHolder::Bitmap, bmp)->toHex();
}

}  // namespace

TEST(StandardClasses, EachBecomesAStandInWithItsProperties) {
    QByteArray text = R"(object MainForm: TuForm
  ClientWidth = 400
  ClientHeight = 300
  object Bevel1: TBevel
    Left = 4
    Top = 4
    Width = 100
    Height = 2
    Shape = bsTopLine
    Style = bsRaised
  end
  object Shape1: TShape
    Left = 4
    Top = 10
    Width = 30
    Height = 30
    Brush.Color = clRed
    Pen.Color = $00FF0000
    Pen.Width = 2
    Shape = stCircle
  end
  object Box: TGroupBox
    Left = 40
    Top = 10
    Width = 150
    Height = 100
    Caption = '服务器'
    object Inner: TRadioButton
      Left = 8
      Top = 20
      Width = 100
      Height = 20
      Caption = '电信'
      Checked = True
    end
  end
  object Memo1: TMemo
    Left = 200
    Top = 10
    Width = 150
    Height = 60
    Lines.Strings = (
      '第一行'
      'second')
    ReadOnly = True
    ScrollBars = ssVertical
  end
  object List: TListBox
    Left = 200
    Top = 80
    Width = 150
    Height = 60
    ItemHeight = 13
    Items.Strings = (
      'a'
      'b')
  end
  object Combo: TComboBox
    Left = 200
    Top = 150
    Width = 150
    Height = 21
    Style = csDropDownList
    ItemIndex = 1
    Items.Strings = (
      'x'
      'y')
  end
  object Static: TStaticText
    Left = 4
    Top = 120
    Width = 100
    Height = 17
    Caption = '公告'
  end
  object Speed: TSpeedButton
    Left = 4
    Top = 150
    Width = 60
    Height = 24
    Caption = 'Go'
    Flat = True
    Glyph.Data = {@BMP@}
    NumGlyphs = 2
  end
  object Bit: TBitBtn
    Left = 70
    Top = 150
    Width = 75
    Height = 25
    Caption = 'OK'
    Kind = bkOK
    Glyph.Data = {@BMP@}
  end
  object Scroll: TScrollBox
    Left = 4
    Top = 180
    Width = 100
    Height = 50
    VertScrollBar.Range = 200
    object Deep: TLabel
      Caption = 'inside'
    end
  end
  object Ticker: TTimer
    Interval = 1000
    OnTimer = Ticker1Timer
  end
end
)";
    // Both glyph placeholders receive the same bitmap.
    text.replace("@BMP@", BmpHex());
    ui::TuForm form;
    const ui::SkinBuildReport report = ui::BuildSkin(test::SkinTree(text), form);
    EXPECT_TRUE(report.skipped.isEmpty()) << report.skipped.join('\n').toStdString();
    EXPECT_TRUE(report.unknown.isEmpty()) << report.unknown.join('\n').toStdString();
    // The 12 are Bevel1, Shape1, Box, Inner, Memo1, List, Combo, Static, Speed, Bit, Scroll and
    // Deep. The form itself and Ticker are not counted.
    EXPECT_EQ(report.created, 12);  // the timer makes nothing

    auto* bevel = form.findChild<ui::SkinBevel*>("Bevel1");
    ASSERT_TRUE(bevel);
    EXPECT_EQ(bevel->Shape, "bsTopLine");
    EXPECT_TRUE(bevel->Raised);
    auto* shape = form.findChild<ui::SkinShape*>("Shape1");
    ASSERT_TRUE(shape);
    EXPECT_EQ(shape->Shape, "stCircle");
    // clRed is held as the skin's own colour value, with red in the low byte. The drawn pixel
    // below is compared against Qt's red instead.
    EXPECT_EQ(shape->BrushColor, 0x0000FF);
    EXPECT_EQ(shape->PenWidth, 2);
    // The circle is drawn in the brush's red, the corners stay clear.
    const QImage drawn = shape->grab().toImage();
    // (15, 15) is the centre of the 30 × 30 circle.
    EXPECT_EQ(drawn.pixelColor(15, 15), QColor(Qt::red));
    auto* box = form.findChild<QGroupBox*>("Box");
    ASSERT_TRUE(box);
    EXPECT_EQ(box->title(), QStringLiteral("服务器"));
    // The radio button is looked up under the group box, so it must have been created as the box's
    // child.
    auto* radio = box->findChild<QRadioButton*>("Inner");
    ASSERT_TRUE(radio);
    EXPECT_TRUE(radio->isChecked());
    EXPECT_EQ(radio->text(), QStringLiteral("电信"));
    auto* memo = form.findChild<QPlainTextEdit*>("Memo1");
    ASSERT_TRUE(memo);
    // Lines.Strings are joined with newlines, and ReadOnly carries over.
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("第一行\nsecond"));
    EXPECT_TRUE(memo->isReadOnly());
    auto* list = form.findChild<QListWidget*>("List");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->count(), 2);
    auto* combo = form.findChild<QComboBox*>("Combo");
    ASSERT_TRUE(combo);
    // ItemIndex = 1 selects the second entry, "y".
    EXPECT_EQ(combo->currentText(), "y");
    auto* stat = form.findChild<QLabel*>("Static");
    ASSERT_TRUE(stat);
    EXPECT_EQ(stat->text(), QStringLiteral("公告"));
    auto* speed = form.findChild<QToolButton*>("Speed");
    ASSERT_TRUE(speed);
    EXPECT_TRUE(speed->autoRaise());
    // The 32-pixel-wide glyph with NumGlyphs = 2 is split into two 16 × 16 images. Bit below sets
    // no NumGlyphs and keeps the whole 32 × 16.
    EXPECT_EQ(speed->iconSize(), QSize(16, 16));  // the first of two glyphs side by side
    auto* bit = form.findChild<QPushButton*>("Bit");
    ASSERT_TRUE(bit);
    EXPECT_EQ(bit->iconSize(), QSize(32, 16));
    // Found only as a plain QWidget; what matters is that Deep was created inside it.
    auto* scroll = form.findChild<QWidget*>("Scroll");
    ASSERT_TRUE(scroll);
    EXPECT_TRUE(scroll->findChild<QLabel*>("Deep"));
    // The timer leaves no object of its name on the form.
    EXPECT_FALSE(form.findChild<QObject*>("Ticker"));
}

// A bevel placed before the launcher's own controls must not stop them from being built.
TEST(StandardClasses, ABevelNoLongerDropsTheControlsAfterIt) {
    const char* text = R"(object MainForm: TuForm
  object Line: TBevel
    Width = 100
    Height = 2
  end
  object Tree: TuTreeView
  end
  object Start: TuStartBtton
  end
end
)";
    ui::TuForm form;
    const ui::SkinBuildReport report = ui::BuildSkin(test::SkinTree(text), form);
    EXPECT_TRUE(report.error.isEmpty());
    // The 3 are Line, Tree and Start.
    EXPECT_EQ(report.created, 3);
    EXPECT_TRUE(form.findChild<QWidget*>("Tree"));
    EXPECT_TRUE(form.findChild<QWidget*>("Start"));
}
