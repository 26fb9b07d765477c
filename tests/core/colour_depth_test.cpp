/*
 * Checks that the colour-depth check asks a display to switch to 32 bits only when it reads a
 * different depth, and shows one box only when that switch is refused. A fake display reports a
 * chosen depth, records every change it is asked for and answers with a chosen result. The box
 * comes from a recording prompt.
 */
#include <gtest/gtest.h>

#include "core/colour_depth.h"
#include "support/recording_prompt.h"

using namespace ostra;

namespace {

// The current depth can be absent, and the result of each change is fixed beforehand. Every depth
// asked for is appended to changes, so the test can count the attempts and see their value.
class FakeDisplay : public platform::Display {
  public:
    std::optional<int> bits;
    int changeResult = platform::kDispChangeSuccessful;
    QList<int> changes;
    std::optional<int> CurrentBitsPerPixel() const override { return bits; }
    int ChangeBitsPerPixel(int b) override {
        changes << b;
        return changeResult;
    }
};

}  // namespace

TEST(ColourDepth, SwitchesTo32BitsAndReportsARefusal) {
    struct Case {
        std::optional<int> bits;
        int result;
        bool changed;
        bool boxed;
    };
    // Each case pairs what the display reports and answers with the expected outcome. An
    // unreadable depth is left alone like a correct one. A refusal still counts as one attempt,
    // and the box text ends with the display's code, here -2.
    const Case cases[] = {
        {32, 0, false, false},            // already right
        {std::nullopt, 0, false, false},  // mode cannot be read
        {16, 0, true, false},             // switched
        {16, -2, true, true},             // refused: the message and the code
    };
    for (const Case& c : cases) {
        FakeDisplay display;
        display.bits = c.bits;
        display.changeResult = c.result;
        test::RecordingPrompt prompt;
        // A fresh display and prompt per case keep recorded changes and boxes from leaking between
        // cases.
        core::CheckColourDepth(display, prompt, QStringLiteral("title"));
        EXPECT_EQ(display.changes.size(), c.changed ? 1 : 0);
        if (c.changed)
            EXPECT_EQ(display.changes[0], 32);
        ASSERT_EQ(prompt.boxes.size(), c.boxed ? 1 : 0);
        if (c.boxed)
            EXPECT_EQ(
                prompt.boxes[0].text,
                QStringLiteral("由于您的显示器颜色位数被非法篡改,且尝试修正失败,游戏无法开启\r\n"
                               "请您手动修改颜色位数为32位真彩色!\r\n错误原因:-2"));
    }
}
