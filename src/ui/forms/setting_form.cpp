/*
 * Builds the game settings dialog and its hover link label. Load copies the model into the
 * controls before the dialog shows, and Store copies them back only on OK. Cancelling therefore
 * leaves the model as it was, and the next ShowAt starts again from the model. The screen size
 * list is filled once, in the constructor, from the display modes the caller passes.
 */
#include "ui/forms/setting_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>

#include "ui/forms/form_style.h"

namespace ostra::ui {

namespace {

// The link's colours on the dark surface: the text's own, and blue under the mouse.
const char kLinkCold[] = "color: #E8E4D8; text-decoration: underline;";
// SetHot applies this as a style sheet, replacing the label's whole sheet each time.
const char kLinkHot[] = "color: #5AA0FF; text-decoration: underline;";

}  // namespace

TLinkLabel::TLinkLabel(const QString& caption, QWidget* parent) : QLabel(caption, parent) {
    setCursor(Qt::PointingHandCursor);
    // hot_ already starts false, but the cold style sheet still has to be applied once.
    SetHot(false);
}

void TLinkLabel::enterEvent(QEnterEvent* event) {
    QLabel::enterEvent(event);
    SetHot(true);
}

void TLinkLabel::leaveEvent(QEvent* event) {
    QLabel::leaveEvent(event);
    SetHot(false);
}

void TLinkLabel::SetHot(bool hot) {
    hot_ = hot;
    setStyleSheet(QString::fromLatin1(hot ? kLinkHot : kLinkCold));
}

TFrmSetting::TFrmSetting(launch::TGameSettingsDialog& model, const QList<QSize>& displayModes,
                         QWidget* parent)
    : QDialog(parent), model_(model) {
    setObjectName(QStringLiteral("FrmSetting"));
    setWindowTitle(QStringLiteral("游戏设置"));
    // These flags replace the dialog's defaults, leaving a tool window with only a title and a
    // close button.
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);

    auto box = [this](const char* name, const char* caption) {
        auto* b = new QCheckBox(QString::fromUtf8(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    chkMainI = box("chkMainI", "经典界面");
    chkMainI->setChecked(true);
    // The box stays checked and disabled, so Store writes true into the model unless something
    // else changes it.
    chkMainI->setEnabled(false);
    chkWindow = box("chkWindow", "窗口模式");
    chkVBlank = box("chkVBlank", "垂直同步");
    chk3D = box("chk3D", "3D加速");
    Label1 = new QLabel(QStringLiteral("分辨率"), this);
    cbbScreenSize = new QComboBox(this);
    cbbScreenSize->setObjectName(QStringLiteral("cbbScreenSize"));
    // The model turns the modes into entry strings and the combo box takes them once, so later
    // display changes never reach it.
    model_.FillScreenSizes(displayModes);
    cbbScreenSize->addItems(model_.cbbScreenSizeItems);
    LabHomePath = new TLinkLabel(QStringLiteral("重新设置Vorn目录"), this);
    LabHomePath->setObjectName(QStringLiteral("LabHomePath"));
    btnOK = MakeButton(QStringLiteral("btnOK"), QStringLiteral("确定"), this, true);
    btnCancel = MakeButton(QStringLiteral("btnCancel"), QStringLiteral("取消"), this);
    // OK accepts without any checks; Store runs only after exec returns Accepted.
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(8);
    grid->addWidget(chkMainI, 0, 0);
    grid->addWidget(chkWindow, 0, 1);
    auto* sizeRow = new QHBoxLayout;
    sizeRow->setSpacing(8);
    sizeRow->addWidget(Label1);
    sizeRow->addWidget(cbbScreenSize, 1);
    // The size row spans both columns, and the combo box takes the spare width.
    grid->addLayout(sizeRow, 1, 0, 1, 2);
    grid->addWidget(chkVBlank, 2, 0);
    grid->addWidget(chk3D, 2, 1);
    grid->addWidget(LabHomePath, 3, 0, 1, 2);

    FinishDialog(*this, grid, btnOK, btnCancel, {258, 169}, {14, 12, 14, 10}, 8);
}

void TFrmSetting::Load() {
    chkWindow->setChecked(model_.chkWindowChecked);
    chkVBlank->setChecked(model_.chkVBlankChecked);
    chk3D->setChecked(model_.chk3DChecked);
    // Load leaves chkMainI alone, so it keeps the state the constructor gave it.
    cbbScreenSize->setCurrentIndex(model_.cbbScreenSizeItemIndex);
}

void TFrmSetting::Store() {
    model_.chkMainIChecked = chkMainI->isChecked();
    model_.chkWindowChecked = chkWindow->isChecked();
    model_.chkVBlankChecked = chkVBlank->isChecked();
    model_.chk3DChecked = chk3D->isChecked();
    model_.cbbScreenSizeItemIndex = cbbScreenSize->currentIndex();
}

bool TFrmSetting::ShowAt(const QPoint& topLeft) {
    Load();
    move(topLeft);
    if (exec() != QDialog::Accepted)
        return false;
    Store();
    return true;
}

}  // namespace ostra::ui
