// The game settings dialog (TFrmSetting): a tool window with the classic-interface box (checked,
// disabled), window mode, the screen size list made once from the display's modes, vertical
// sync, 3D acceleration and the game-directory link. Bound to the controller's dialog model.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QList>
#include <QSize>

#include "launch/game_settings_dialog.h"

class QCheckBox;
class QComboBox;
class QPushButton;

namespace ostra::ui {

// A link label: blue under the mouse, its ordinary colour again when the mouse leaves.
class TLinkLabel : public QLabel {
    Q_OBJECT
  public:
    explicit TLinkLabel(const QString& caption, QWidget* parent = nullptr);
    bool Hot() const { return hot_; }

  protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    void SetHot(bool hot);
    bool hot_ = false;
};

class TFrmSetting : public QDialog {
    Q_OBJECT
  public:
    // `displayModes`: the primary display's modes, the list's entries made from them now.
    TFrmSetting(launch::TGameSettingsDialog& model, const QList<QSize>& displayModes,
                QWidget* parent = nullptr);

    // Shows the dialog modally at `topLeft` with the model's state; true on OK, the model then
    // holding the controls' state.
    bool ShowAt(const QPoint& topLeft);
    QSize FormSize() const { return frameGeometry().size(); }

    QCheckBox *chkMainI, *chkWindow, *chkVBlank, *chk3D;
    QLabel* Label1;
    QComboBox* cbbScreenSize;
    TLinkLabel* LabHomePath;
    QPushButton *btnOK, *btnCancel;

  private:
    void Load();
    void Store();

    launch::TGameSettingsDialog& model_;
};

}  // namespace ostra::ui
