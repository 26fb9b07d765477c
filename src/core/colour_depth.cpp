/*
 * Checks the display's colour depth and tries to switch it to 32 bits per pixel. A display that
 * reports no depth, or already reports 32, is left alone. A switch that does not return the
 * success code shows that code to the player in a message box.
 */
#include "core/colour_depth.h"

#include "platform/trace.h"

namespace ostra::core {

void CheckColourDepth(platform::Display& display, IPrompt& prompt, const QString& title) {
    const std::optional<int> bits = display.CurrentBitsPerPixel();
    if (!bits || *bits == 32)
        return;
    const int result = display.ChangeBitsPerPixel(32);
    platform::Trace(QStringLiteral("display at %1 bits per pixel; change to 32 gave %2")
                        .arg(*bits)
                        .arg(result));
    if (result == platform::kDispChangeSuccessful)
        return;
    prompt.MessageBox(
        title,
        QStringLiteral("由于您的显示器颜色位数被非法篡改,且尝试修正失败,游戏无法开启\r\n"
                       "请您手动修改颜色位数为32位真彩色!\r\n错误原因:") +
            QString::number(result),
        PromptIcon::None, PromptButtons::Ok);
}

}  // namespace ostra::core
