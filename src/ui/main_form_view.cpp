/*
 * Carries out the controller's view requests on the skinned main window. Each control is found in
 * one of two ways: through a pointer the binding stored on the form, or by scanning the form's
 * live components for a skin class name on every call. Most requests do nothing, or return an
 * empty or false value, when the skin has no such control. Server tree nodes keep their server
 * index, image index and unreachable reason in item roles, and the tree keeps its note as a
 * property. Each node's tooltip is rebuilt from these values whenever one of them changes.
 */
#include "ui/main_form_view.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QTreeWidgetItemIterator>

#include "ui/account_form_host.h"
#include "ui/controls/action_buttons.h"
#include "ui/controls/collection.h"
#include "ui/controls/combo_boxes.h"
#include "ui/controls/edits.h"
#include "ui/controls/labels.h"
#include "ui/controls/progress_bars.h"
#include "ui/controls/std_controls.h"
#include "ui/controls/tree_view.h"
#include "ui/controls/web_browser.h"
#include "ui/forms/setting_form.h"
#include "ui/main_form.h"

namespace ostra::ui {

namespace {

// Packs the colour with red in the low byte, green in the next and blue in the third, and drops
// alpha; for example (0x12, 0x34, 0x56) gives 0x563412.
TColor ToTColor(const QColor& c) {
    return TColor(c.red()) | (TColor(c.green()) << 8) | (TColor(c.blue()) << 16);
}

// Gives the skin class name that ComponentsOf matches for each button; a value outside the switch
// yields an empty name.
QByteArray ClassOf(view::ViewButton button) {
    switch (button) {
        case view::ViewButton::Start:
            return "TuStartBtton";
        case view::ViewButton::Phone:
            return "TuPhoneBtn";
        case view::ViewButton::Register:
            return "TuRegisterButton";
        case view::ViewButton::ChangePassword:
            return "TuChangePassButton";
        case view::ViewButton::GetBackPassword:
            return "TuGetBackPassButton";
        case view::ViewButton::PhoneRegister:
            return "TuPhoneRepairButton";
        case view::ViewButton::QQ:
            return "TuQQBtton";
        case view::ViewButton::WeChat:
            return "TuWeiXinBtton";
        case view::ViewButton::Repair:
            return "TuRepairButton";
        case view::ViewButton::Kit:
            return "Tu360Btton";
    }
    return {};
}

// Where a server node keeps why it could not be reached, and the tree its note.
constexpr int kUnreachableRole = Qt::UserRole + 7;
// Keeping the note on the tree lets FillServerTree and MarkServerNode give it to nodes made or
// changed after SetServerTreeNote.
constexpr char kTreeNoteProperty[] = "ostraTreeNote";

// A status line that does not fit its label shows in full as the label's tooltip.
void ShowStatusText(TuInfLable* label, const QString& text) {
    label->setText(text);
    const QRect room = label->contentsRect();
    const QFontMetrics metrics(label->font());
    // A wrapping label compares the wrapped height with its contents height, and any other label
    // compares the text width with its contents width; for example, 300 px of text in a 250 px
    // single-line label does not fit.
    const bool fits =
        label->wordWrap()
            ? metrics.boundingRect(room, int(label->alignment()) | Qt::TextWordWrap, text)
                      .height() <= room.height()
            : metrics.horizontalAdvance(text) <= room.width();
    // When the text fits, the label's own Hint comes back as its tooltip, so a long status never
    // leaves a stale tooltip behind.
    label->setToolTip(fits ? label->Hint : text);
}

// A node's tooltip: why its server is unreachable, else the tree's note.
void RefreshNodeTip(QTreeWidgetItem* node, const QString& note) {
    const QString why = node->data(0, kUnreachableRole).toString();
    // An unreachable reason hides the tree's note; clearing the reason brings the note back.
    node->setToolTip(0, why.isEmpty() ? note : why);
}

}  // namespace

// Destroyed components are skipped, and every live control of the class is returned, so a skin
// with two status labels gets both.
QList<QObject*> MainFormView::ComponentsOf(const QByteArray& className) const {
    QList<QObject*> found;
    for (const QPointer<QObject>& c : form_.Components())
        if (c && SkinClassName(c) == className)
            found << c;
    return found;
}

// Only the binding's chosen phone button is returned, even when the skin has more of that class.
QList<QObject*> MainFormView::Buttons(view::ViewButton button) const {
    // The phone-code button is the one the binding chose; the others go by class.
    if (button == view::ViewButton::Phone)
        return form_.PhoneBtn ? QList<QObject*>{form_.PhoneBtn.data()} : QList<QObject*>{};
    return ComponentsOf(ClassOf(button));
}

QRect MainFormView::MainWindowGeometry() const {
    return form_.frameGeometry();
}

// The colour is stored before FontChanged so the label applies it, and only then is the text set
// and checked for fit.
void MainFormView::SetStatusLabels(const QString& text, const QColor& colour) {
    for (QObject* o : ComponentsOf("TuInfLable")) {
        auto* label = static_cast<TuInfLable*>(o);
        label->Font.colour = ToTColor(colour);
        label->FontChanged();
        ShowStatusText(label, text);
    }
}

// Any value other than Current selects the overall bar; the result is null when the binding found
// no such bar.
StyledProgressBar* MainFormView::Bar(view::ProgressBar bar) const {
    return bar == view::ProgressBar::Current
               ? static_cast<StyledProgressBar*>(form_.FTuCurProgressBar)
               : static_cast<StyledProgressBar*>(form_.FTuAllProgressBar);
}

void MainFormView::SetProgress(view::ProgressBar bar, int minimum, int maximum, int position) {
    StyledProgressBar* control = Bar(bar);
    if (!control)
        return;
    control->SetRange(minimum, maximum);
    control->SetPosition(position);
}

bool MainFormView::HasServerTree() const {
    return form_.TreeView;
}

bool MainFormView::ServerTreeEnabled() const {
    return form_.TreeView && form_.TreeView->isEnabled();
}

int MainFormView::ServerTreeImageCount() const {
    // The tree carries no image list of its own; states show in the nodes' colours.
    return 0;
}

void MainFormView::FillServerTree(const QList<view::ServerTreeGroup>& groups) {
    TuTreeView* tree = form_.TreeView;
    if (!tree)
        return;
    // Painting stays off while the tree is rebuilt, so the nodes do not repaint one by one; it is
    // switched back on once all groups are added.
    tree->setUpdatesEnabled(false);
    {
        // Emptying the tree is no choice of the player's.
        const QSignalBlocker quiet(tree);
        tree->clear();
    }
    // New nodes carry no unreachable reason yet, so each one shows this note as its tooltip.
    const QString note = tree->property(kTreeNoteProperty).toString();
    for (const view::ServerTreeGroup& group : groups) {
        auto* root = new QTreeWidgetItem(tree, {group.caption});
        // Group roots carry index -1; MarkServerNode only matches nodes that have a parent, so a
        // root is never marked.
        root->setData(0, kServerIndexRole, -1);
        root->setData(0, kImageIndexRole, group.image);
        RefreshNodeTip(root, note);
        for (const view::ServerTreeNode& server : group.servers) {
            auto* node = new QTreeWidgetItem(root, {server.caption});
            node->setData(0, kServerIndexRole, server.serverIndex);
            node->setData(0, kImageIndexRole, server.image);
            RefreshNodeTip(node, note);
        }
    }
    tree->expandAll();
    tree->setUpdatesEnabled(true);
}

// Both arguments are positions in the tree, not server indexes. A missing group does nothing, and
// a missing server scrolls to its group but selects nothing.
void MainFormView::SelectServerNode(int group, int server) {
    TuTreeView* tree = form_.TreeView;
    QTreeWidgetItem* root = tree ? tree->topLevelItem(group) : nullptr;
    if (!root)
        return;
    tree->scrollToItem(root, QAbstractItemView::PositionAtTop);
    if (QTreeWidgetItem* node = root->child(server))
        tree->SelectNode(node);
}

void MainFormView::SetServerTreeNote(const QString& note) {
    TuTreeView* tree = form_.TreeView;
    if (!tree)
        return;
    tree->setProperty(kTreeNoteProperty, note);
    tree->setAccessibleDescription(note);
    // The iterator visits the roots and their children alike, so every node's tooltip is
    // refreshed.
    for (QTreeWidgetItemIterator it(tree); *it; ++it) RefreshNodeTip(*it, note);
}

void MainFormView::MarkServerNode(int serverIndex, const QString& unreachable) {
    TuTreeView* tree = form_.TreeView;
    if (!tree)
        return;
    const QString note = tree->property(kTreeNoteProperty).toString();
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        // Every child node with this server index is marked, and an empty reason takes the mark
        // away again.
        if ((*it)->parent() && (*it)->data(0, kServerIndexRole).toInt() == serverIndex) {
            (*it)->setData(0, kUnreachableRole, unreachable);
            RefreshNodeTip(*it, note);
        }
    }
    // The node's colour comes from the controller when it is drawn.
    tree->viewport()->update();
}

bool MainFormView::HasWebBrowser() const {
    return form_.WebBrowser;
}

void MainFormView::ShowNoticePage() {
    if (!form_.WebBrowser)
        return;
    // The browser is made silent again before each navigation, as the binding does.
    form_.WebBrowser->SetSilent(true);
    form_.WebBrowser->NavigateToOpenUrl();
}

bool MainFormView::HasAccountEdit() const {
    return form_.EditID;
}

void MainFormView::SetAccountText(const QString& text) {
    if (form_.EditID)
        form_.EditID->setText(text);
}

void MainFormView::ClearAccountHelpText() {
    if (form_.EditID)
        form_.EditID->SetHelpText(QString());
}

void MainFormView::SetPasswordText(const QString& text) {
    if (form_.EditPW)
        form_.EditPW->setText(text);
}

// Every resolution list gets the same entries and the same selection; -1 leaves none selected.
void MainFormView::FillResolutionLists(const QStringList& entries, int selected) {
    for (QObject* o : ComponentsOf("TuResolutionCombobox")) {
        auto* combo = static_cast<TuResolutionCombobox*>(o);
        combo->clear();
        combo->addItems(entries);
        combo->setCurrentIndex(selected);
    }
}

bool MainFormView::HasResolutionList() const {
    return !ComponentsOf("TuResolutionCombobox").isEmpty();
}

// Only the list the binding stored is toggled, even when the skin has more than one.
void MainFormView::ToggleResolutionList() {
    if (form_.ResolutionCombobox)
        form_.ResolutionCombobox->ToggleDropDown();
}

bool MainFormView::HasButton(view::ViewButton button) const {
    return !Buttons(button).isEmpty();
}

void MainFormView::SetButtonEnabled(view::ViewButton button, bool enabled) {
    for (QObject* o : Buttons(button)) static_cast<QWidget*>(o)->setEnabled(enabled);
}

void MainFormView::SetButtonCaption(view::ViewButton button, const QString& caption) {
    for (QObject* o : Buttons(button))
        if (auto* b = qobject_cast<QAbstractButton*>(o))
            b->setText(caption);
}

QString MainFormView::ButtonHint(view::ViewButton button) const {
    const QList<QObject*> buttons = Buttons(button);
    // The hint comes from the first matching button only.
    return buttons.isEmpty() ? QString() : AsSkinControl(buttons.first())->Hint;
}

QString MainFormView::AccountText() const {
    return form_.EditID ? form_.EditID->text() : QString();
}

QString MainFormView::PasswordText() const {
    return form_.EditPW ? form_.EditPW->text() : QString();
}

bool MainFormView::HasLoginExchange() const {
    return form_.LoginExchange;
}

bool MainFormView::LoginExchangeChecked() const {
    // A skin without the switch counts as checked.
    return !form_.LoginExchange || form_.LoginExchange->Check();
}

void MainFormView::SetButtonVisible(view::ViewButton button, bool visible) {
    for (QObject* o : Buttons(button)) static_cast<QWidget*>(o)->setVisible(visible);
}

void MainFormView::CloseForm(view::ViewForm form) {
    // The account forms exist only when the application made them; without them the request does
    // nothing.
    if (form_.AccountForms)
        form_.AccountForms->CloseForm(form);
}

void MainFormView::EnableFormSubmit(view::ViewForm form) {
    if (form_.AccountForms)
        form_.AccountForms->EnableFormSubmit(form);
}

QSize MainFormView::AccountFormSize(view::AccountForm form) const {
    // An invalid QSize tells the caller there is no such form.
    return form_.AccountForms ? form_.AccountForms->FormSize(form) : QSize();
}

void MainFormView::ShowAccountForm(view::AccountForm form, const QPoint& topLeft) {
    if (form_.AccountForms)
        form_.AccountForms->ShowForm(form, topLeft);
}

bool MainFormView::HasStatusLabel() const {
    return !ComponentsOf("TuInfLable").isEmpty();
}

void MainFormView::SetStatusLabelsCaption(const QString& text) {
    for (QObject* o : ComponentsOf("TuInfLable")) ShowStatusText(static_cast<TuInfLable*>(o), text);
}

void MainFormView::SetStatusLabelsColour(const QColor& colour) {
    for (QObject* o : ComponentsOf("TuInfLable")) {
        auto* label = static_cast<TuInfLable*>(o);
        label->Font.colour = ToTColor(colour);
        label->FontChanged();
    }
}

bool MainFormView::HasProgressBar(view::ProgressBar bar) const {
    // True when the skin has the bar that Bar selects.
    return Bar(bar);
}

view::ProgressValues MainFormView::Progress(view::ProgressBar bar) const {
    const StyledProgressBar* control = Bar(bar);
    if (!control)
        return {};
    // Without the bar the result is value-initialised.
    return {control->Minimum(), control->Maximum(), control->Position()};
}

void MainFormView::SetServerTreeEnabled(bool enabled) {
    if (form_.TreeView)
        form_.TreeView->setEnabled(enabled);
}

QSize MainFormView::GameSettingDialogSize() const {
    // Without the settings dialog the size is invalid, and ShowGameSettingDialog reports false.
    return form_.FrmSetting ? form_.FrmSetting->FormSize() : QSize();
}

bool MainFormView::ShowGameSettingDialog(const QPoint& topLeft) {
    return form_.FrmSetting && form_.FrmSetting->ShowAt(topLeft);
}

}  // namespace ostra::ui
