// What a screen reader learns of the skin's controls. The skin's picture buttons, progress bars
// and the login switch are the launcher's own widgets, which the toolkit cannot describe by
// itself: each gets an accessible name and role here — its caption, else its hint, else what
// kind of control it is ("开始游戏", "关闭", "服务器列表", "账号", …) — the progress bars expose
// their value and the login switch is a check box with its state.
#pragma once

#include <QString>

class QWidget;

namespace ostra::ui {

// Installs the descriptions of the launcher's own control classes (once per process).
void InstallAccessibleControls();

// Names every control inside `root` that has no accessible name of its own by what kind of
// control it is (the tree, the edits, the lists, the web page); buttons and bars are named as
// they are read, so that a caption that changes is read as it is now. Installs the
// descriptions when that was not done yet.
void NameControlsForAccessibility(QWidget& root);

// The name a control of the launcher's classes is read by when it has neither caption nor
// hint; empty for classes the toolkit describes well enough by itself.
QString AccessibleKindName(const QWidget& control);

}  // namespace ostra::ui
