// The game directory form (TFrmSelPath): the game directory in use, a button that lets the
// player pick another one, and OK, which remembers it for the channel. Bound to its model.
#pragma once

#include <QDialog>

#include <functional>

#include "launch/select_path_form.h"

class QLineEdit;
class QPushButton;

namespace ostra::ui {

class TFrmSelPath : public QDialog {
    Q_OBJECT
  public:
    TFrmSelPath(launch::TSelectPathForm& model, const state::TGameState& game,
                QWidget* parent = nullptr);

    // Shows the form modally at `topLeft`; true when a directory was remembered.
    bool ShowAt(const QPoint& topLeft);

    // Asks the player for a directory, starting at the one given; empty when they cancel.
    // Tests put their own answer here.
    std::function<QString(const QString& start)> ChooseDirectory;

    QLineEdit* edPath;
    QPushButton *btnBrowse, *btnOK, *btnCancel;

  private:
    void BrowseClick();
    void OKClick();
    void UpdateOK();

    launch::TSelectPathForm& model_;
    const state::TGameState& game_;
};

}  // namespace ostra::ui
