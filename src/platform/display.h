// The display's colour depth. Windows reports and changes the primary display's bits per pixel;
// an X display cannot change its depth while running, so a change is refused with
// DISP_CHANGE_FAILED. A 24-bit depth visual stores 32 bits per pixel.
#pragma once

#include <optional>

namespace ostra::platform {

inline constexpr int kDispChangeSuccessful = 0;
inline constexpr int kDispChangeFailed = -1;

class Display {
  public:
    virtual ~Display() = default;
    // Bits per pixel of the primary display's current mode; empty when it cannot be read.
    virtual std::optional<int> CurrentBitsPerPixel() const = 0;
    // Applies a new depth dynamically; returns a DISP_CHANGE_* result code.
    virtual int ChangeBitsPerPixel(int bitsPerPixel) = 0;
};

// The screen of the running Qt GUI application; no mode when there is none.
class QtDisplay : public Display {
  public:
    std::optional<int> CurrentBitsPerPixel() const override;
    int ChangeBitsPerPixel(int bitsPerPixel) override;
};

}  // namespace ostra::platform
