/*
 * Shows the game directory picker as a plain modal QDialog, without TFormWindow's binding. ShowAt
 * loads the model from the game state and copies its path into the read-only field. The browse
 * button is the only way to change that path, and OK asks the model to accept it. The OK button is
 * enabled only while the model's path, trimmed, names an existing directory.
 */
#include "ui/forms/select_path_form.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

#include "ui/forms/form_style.h"

namespace ostra::ui {

TFrmSelPath::TFrmSelPath(launch::TSelectPathForm& model, const state::TGameState& game,
                         QWidget* parent)
    : QDialog(parent), model_(model), game_(game) {
    setObjectName(QStringLiteral("FrmSelPath"));
    setWindowTitle(QStringLiteral("游戏目录选择"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setModal(true);
    // This can be replaced after construction; BrowseClick always goes through this member.
    ChooseDirectory = [this](const QString& start) {
        return QFileDialog::getExistingDirectory(this, windowTitle(), start);
    };

    // Only the chooser fills the field, so it always names a directory that was there.
    edPath = new QLineEdit(this);
    edPath->setObjectName(QStringLiteral("edPath"));
    edPath->setReadOnly(true);
    btnBrowse = MakeButton(QStringLiteral("btnBrowse"), QStringLiteral("浏览..."), this);
    btnOK = MakeButton(QStringLiteral("btnOK"), QStringLiteral("确定"), this, true);
    btnCancel = MakeButton(QStringLiteral("btnCancel"), QStringLiteral("取消"), this);
    connect(btnBrowse, &QPushButton::clicked, this, &TFrmSelPath::BrowseClick);
    connect(btnOK, &QPushButton::clicked, this, &TFrmSelPath::OKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* form = MakeFormLayout();
    form->addRow(QStringLiteral("游戏目录"), MakeFieldRow(edPath, btnBrowse));
    FinishDialog(*this, form, btnOK, btnCancel, {400, 110}, {16, 16, 16, 12});
}

bool TFrmSelPath::ShowAt(const QPoint& topLeft) {
    model_.Load(game_);
    edPath->setText(model_.edPath);
    UpdateOK();
    move(topLeft);
    return exec() == QDialog::Accepted;
}

void TFrmSelPath::BrowseClick() {
    const QString chosen = ChooseDirectory(model_.edPath);
    if (chosen.isEmpty())
        return;
    model_.edPath = chosen;
    edPath->setText(chosen);
    UpdateOK();
}

void TFrmSelPath::OKClick() {
    // When the model refuses, OK is checked again against the disk, which disables it if the
    // directory is gone.
    if (model_.Accept())
        accept();
    else
        UpdateOK();
}

void TFrmSelPath::UpdateOK() {
    // An empty path gives a QFileInfo that is not a directory, so OK stays disabled while the path
    // is empty.
    btnOK->setEnabled(QFileInfo(model_.edPath.trimmed()).isDir());
}

}  // namespace ostra::ui
