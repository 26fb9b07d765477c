// The message boxes show the title, text, icon and buttons the controller asks for, with the
// buttons labelled as the players know them, and give back the button pressed.
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include "ui/qt_prompt.h"

using namespace ostra;
using view::PromptAnswer;
using view::PromptButtons;
using view::PromptIcon;

namespace {

// What the box showed: the callback in AnswerNextBox fills it while the box is still open. The
// buttons are kept in the box's own order, which the test does not rely on.
struct Seen {
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
};

// Answers the next box by pressing the button labelled `press`, noting what it showed.
void AnswerNextBox(Seen& seen, const QString& press) {
    // A zero-delay single shot runs only once an event loop turns, and MessageBox's modal loop is
    // the first to do so. By then the box is the active modal widget. It has to be queued before
    // the call, because MessageBox does not return until the box is answered.
    QTimer::singleShot(0, [&seen, press] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        // Overwrites everything in seen, so nothing from an earlier case carries over.
        seen = {box->windowTitle(), box->text(), box->icon(), {}};
        QAbstractButton* chosen = nullptr;
        for (QAbstractButton* b : box->buttons()) {
            seen.buttons << b->text();
            if (b->text() == press)
                chosen = b;
        }
        // When no button has the wanted label, reject still closes the box, so MessageBox returns
        // and the test goes on.
        if (chosen)
            chosen->click();
        else
            box->reject();
    });
}

}  // namespace

TEST(PromptTest, BoxesShowWhatWasAskedAndAnswer) {
    // The fields are the icon and buttons asked for, the Qt icon expected, the labels expected,
    // the label to press and the answer expected. Yes and No labels keep their mnemonic ampersand,
    // since QAbstractButton::text returns it.
    struct Case {
        PromptIcon icon;
        PromptButtons buttons;
        QMessageBox::Icon shown;
        QStringList labels;
        QString press;
        PromptAnswer answer;
    } cases[] = {
        {PromptIcon::Information,
         PromptButtons::Ok,
         QMessageBox::Information,
         {"确定"},
         "确定",
         PromptAnswer::Ok},
        {PromptIcon::Error,
         PromptButtons::OkCancel,
         QMessageBox::Critical,
         {"确定", "取消"},
         "取消",
         PromptAnswer::Cancel},
        {PromptIcon::Question,
         PromptButtons::YesNo,
         QMessageBox::Question,
         {"是(&Y)", "否(&N)"},
         "否(&N)",
         PromptAnswer::No},
        {PromptIcon::Warning,
         PromptButtons::YesNoCancel,
         QMessageBox::Warning,
         {"是(&Y)", "否(&N)", "取消"},
         "是(&Y)",
         PromptAnswer::Yes},
    };
    ui::QtPrompt prompt;
    for (const Case& c : cases) {
        Seen seen;
        AnswerNextBox(seen, c.press);
        // The carriage return in the asked text must reach the box as a newline (see the check
        // below).
        EXPECT_EQ(prompt.MessageBox("提示", "第一行\r第二行", c.icon, c.buttons), c.answer);
        EXPECT_EQ(seen.title, QStringLiteral("提示"));
        EXPECT_EQ(seen.text, QStringLiteral("第一行\n第二行"));
        EXPECT_EQ(seen.icon, c.shown);
        // Both lists are sorted, so only the set of labels is compared and not their layout order.
        QStringList sorted = seen.buttons, expected = c.labels;
        sorted.sort();
        expected.sort();
        EXPECT_EQ(sorted, expected);
    }
}
