#include "platform/display_modes.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <memory>

namespace ostra::platform {

namespace {

struct DisplayCloser {
    void operator()(::Display* d) const { XCloseDisplay(d); }
};
struct ResourcesFree {
    void operator()(XRRScreenResources* r) const { XRRFreeScreenResources(r); }
};
struct OutputFree {
    void operator()(XRROutputInfo* o) const { XRRFreeOutputInfo(o); }
};
using OutputPtr = std::unique_ptr<XRROutputInfo, OutputFree>;

OutputPtr Output(::Display* d, XRRScreenResources* res, RROutput id) {
    return OutputPtr(id == None ? nullptr : XRRGetOutputInfo(d, res, id));
}

// The primary output, else the first connected one that shows a picture, else the first
// connected one at all.
OutputPtr PrimaryOutput(::Display* d, Window root, XRRScreenResources* res) {
    if (OutputPtr primary = Output(d, res, XRRGetOutputPrimary(d, root));
        primary && primary->connection == RR_Connected)
        return primary;
    OutputPtr fallback;
    for (int i = 0; i < res->noutput; ++i) {
        OutputPtr o = Output(d, res, res->outputs[i]);
        if (!o || o->connection != RR_Connected)
            continue;
        if (o->crtc != None)
            return o;
        if (!fallback)
            fallback = std::move(o);
    }
    return fallback;
}

QList<QSize> OutputModes(::Display* d, Window root, bool current) {
    std::unique_ptr<XRRScreenResources, ResourcesFree> res(
        current ? XRRGetScreenResourcesCurrent(d, root) : XRRGetScreenResources(d, root));
    if (!res)
        return {};
    OutputPtr output = PrimaryOutput(d, root, res.get());
    if (!output)
        return {};
    QList<QSize> modes;
    for (int i = 0; i < output->nmode; ++i)
        for (int m = 0; m < res->nmode; ++m)
            if (res->modes[m].id == output->modes[i])
                modes << QSize(int(res->modes[m].width), int(res->modes[m].height));
    return modes;
}

// RandR before 1.2 knows only the screen's sizes.
QList<QSize> ScreenSizes(::Display* d) {
    int count = 0;
    const XRRScreenSize* sizes = XRRSizes(d, DefaultScreen(d), &count);
    QList<QSize> modes;
    for (int i = 0; sizes && i < count; ++i) modes << QSize(sizes[i].width, sizes[i].height);
    return modes;
}

}  // namespace

QList<QSize> PrimaryDisplayModes() {
    // A connection of our own: the toolkit may not be on X at all (offscreen, Wayland).
    std::unique_ptr<::Display, DisplayCloser> display(XOpenDisplay(nullptr));
    if (!display)
        return {};
    ::Display* d = display.get();
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XRRQueryExtension(d, &event, &error) || !XRRQueryVersion(d, &major, &minor))
        return {};
    const Window root = DefaultRootWindow(d);
    if (major > 1 || (major == 1 && minor >= 2)) {
        // 1.3 reads the modes the server knows without probing the outputs again.
        const bool current = major > 1 || minor >= 3;
        return OutputModes(d, root, current);
    }
    return ScreenSizes(d);
}

}  // namespace ostra::platform
