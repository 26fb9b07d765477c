// Helpers of the window tests: a controller interface that records the calls it gets, skins
// written as text, and a display of a chosen depth.
#pragma once

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QStringList>

#include <functional>
#include <stdexcept>

#include "form_stream/form_value.h"
#include "platform/display.h"
#include "ui/skin/skin_loader.h"
#include "view/application_interface.h"

namespace ostra::test {

class RecordingApplication : public view::IuApplication {
  public:
    void StartGame() override {
        calls << "StartGame";
        if (duringStart)
            duringStart();
        if (failStart)
            throw std::runtime_error("start failed");
    }
    void CloseClient() override { calls << "CloseClient"; }
    void ShowNewAccount() override { calls << "ShowNewAccount"; }
    void ShowChangePassword() override { calls << "ShowChangePassword"; }
    void ShowGetBackPassword() override { calls << "ShowGetBackPassword"; }
    void OpenURL(const QString& address) override { calls << "OpenURL " + address; }
    void ShowGameSetting() override { calls << "ShowGameSetting"; }
    void RepairClient() override { calls << "RepairClient"; }
    void ToggleResolutionList() override { calls << "ToggleResolutionList"; }
    void ShowPhoneRegAccount() override { calls << "ShowPhoneRegAccount"; }
    void SetLoginPasswd() override { calls << "SetLoginPasswd"; }
    void LoginQueryQQandWXUrl(int kind) override {
        calls << "LoginQueryQQandWXUrl " + QString::number(kind);
    }
    void Start360() override { calls << "Start360"; }

    QStringList calls;
    bool failStart = false;
    std::function<void()> duringStart;  // runs inside StartGame, before it fails
};

class FixedDisplay : public platform::Display {
  public:
    explicit FixedDisplay(int bits) : bits_(bits) {}
    std::optional<int> CurrentBitsPerPixel() const override { return bits_; }
    int ChangeBitsPerPixel(int) override { return platform::kDispChangeFailed; }

  private:
    int bits_;
};

inline ui::FormObject SkinTree(const QByteArray& text) {
    QString error;
    auto tree = ui::SkinTreeFromFile(text, &error);
    if (!tree)
        throw std::runtime_error(error.toStdString());
    return *tree;
}

// A PNG file of `size` filled with `colour`.
inline QByteArray PngBytes(QSize size, const QColor& colour) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// Runs the event loop until `done` holds or 20 s have passed.
inline bool WaitFor(const std::function<bool()>& done) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

}  // namespace ostra::test
