// Binding the skin's controls to the controller: each control of the launcher's classes gets
// its events and its starting state, and the controller learns where its controls are.
#include <QTreeWidgetItem>

#include "core/client_app.h"
#include "platform/trace.h"
#include "ui/controls/action_buttons.h"
#include "ui/controls/combo_boxes.h"
#include "ui/controls/edits.h"
#include "ui/controls/labels.h"
#include "ui/controls/progress_bars.h"
#include "ui/controls/std_controls.h"
#include "ui/controls/tree_view.h"
#include "ui/controls/web_browser.h"
#include "ui/main_form.h"
#include "ui/main_form_view.h"

namespace ostra::ui {

namespace {

void NotBound(const char* event) {
    platform::Trace(QStringLiteral("%1: not available in this build").arg(QLatin1String(event)));
}

// Groups yellow; servers lime when up and red when not; the selected node bold.
void ColourServerNode(core::TuClientApp* app, const QTreeWidgetItem* node,
                      QStyleOptionViewItem& option) {
    if (!node)
        return;
    QColor colour;
    if (!node->parent()) {
        colour = QColor(0xFF, 0xFF, 0x00);
    } else if (app) {
        const int index = node->data(0, kServerIndexRole).toInt();
        if (const catalogue::TServerItem* item = app->ServerInfo().FServerList.GetItem(index))
            colour = item->FActive ? QColor(0x00, 0xFF, 0x00) : QColor(0xFF, 0x00, 0x00);
        // A server that refused or did not answer stays grey until it answers.
        if (!app->ServerUnreachableText(index).isEmpty())
            colour = QColor(0x90, 0x90, 0x90);
    }
    if (colour.isValid()) {
        option.palette.setColor(QPalette::Text, colour);
        option.palette.setColor(QPalette::HighlightedText, colour);
    }
    if (option.state & QStyle::State_Selected)
        option.font.setBold(true);
}

}  // namespace

void TMainForm::Bind() {
    for (const QPointer<QObject>& component : Components())
        if (component)
            BindControl(component);
}

void TMainForm::BindControl(QObject* component) {
    core::TuClientApp* app = app_;
    const QByteArray kind = SkinClassName(component);
    if (kind == "TuWebBrowser") {
        auto* browser = static_cast<TuWebBrowser*>(component);
        browser->SetSilent(true);  // new windows are always refused
        WebBrowser = browser;
    } else if (kind == "TuURLButton") {
        auto* button = static_cast<TuURLButton*>(component);
        if (app) {
            if (button->FURLKind == ukHomePage)
                app->sHomePage = button->FURL;
            else if (button->FURLKind == ukPayPage)
                app->sPayPage = button->FURL;
            else if (button->FURLKind == ukContactPage)
                app->sContactPage = button->FURL;
        }
    } else if (kind == "TuStartBtton" || kind == "TuRegisterButton" ||
               kind == "TuGetBackPassButton" || kind == "TuChangePassButton") {
        // Enabled while a game server connection stands.
        static_cast<QWidget*>(component)->setEnabled(false);
    } else if (kind == "TuQQBtton" || kind == "TuWeiXinBtton") {
        static_cast<QWidget*>(component)->setEnabled(false);
    } else if (kind == "TuCurProgressBar" || kind == "TuAllProgressBar") {
        auto* bar = static_cast<StyledProgressBar*>(component);
        bar->SetRange(0, 0);
        bar->SetPosition(0);
        if (kind == "TuCurProgressBar")
            FTuCurProgressBar = static_cast<TuCurProgressBar*>(bar);
        else
            FTuAllProgressBar = static_cast<TuAllProgressBar*>(bar);
    } else if (kind == "TuInfLable") {
        FTuInfLable = static_cast<TuInfLable*>(component);
        FTuInfLable->clear();
    } else if (kind == "TuTreeView") {
        auto* tree = static_cast<TuTreeView*>(component);
        tree->clear();
        QPointer<core::TuClientApp> guarded = app;
        tree->OnChanging = [guarded] { return !guarded || !guarded->SelectionHeld(); };
        tree->OnChange = [this](QTreeWidgetItem* node) {
            Events.TreeChangeNode ? Events.TreeChangeNode(node) : NotBound("TreeChangeNode");
        };
        tree->OnMouseDown = [this](QTreeWidgetItem* node, Qt::MouseButton button) {
            Events.TreeMouseDown ? Events.TreeMouseDown(node, button) : NotBound("TreeMouseDown");
        };
        tree->OnAdvancedCustomDrawItem = [guarded](const QTreeWidgetItem* node,
                                                   QStyleOptionViewItem& option) {
            ColourServerNode(guarded, node, option);
        };
        TreeView = tree;
    } else if (kind == "TuServerCombobox") {
        auto* combo = static_cast<TuServerCombobox*>(component);
        combo->clear();
        combo->OnChange = [this](int index) {
            Events.ServerComboboxChange ? Events.ServerComboboxChange(index)
                                        : NotBound("ServerComboboxChange");
        };
    } else if (kind == "TuResolutionCombobox") {
        auto* combo = static_cast<TuResolutionCombobox*>(component);
        combo->update();
        combo->clear();
        QPointer<core::TuClientApp> guarded = app;
        combo->OnChange = [guarded](int index) {
            if (guarded)
                guarded->ResolutionComboboxChange(index);
        };
        ResolutionCombobox = combo;
    } else if (kind == "TuIDEdit" || kind == "TuPWEdit") {
        auto* edit = static_cast<TuEdit*>(component);
        const bool account = kind == "TuIDEdit";
        edit->OnEnter = [edit, account] {
            if (!account) {
                edit->FHelpText.clear();
                edit->update();
            } else if (!edit->FHelpText.isEmpty() && edit->text().isEmpty()) {
                edit->FHelpText.clear();
                edit->clear();
            }
        };
        edit->OnExit = [edit] {
            if (edit->text().isEmpty())
                edit->SetHelpText(edit->FHelpTextDef);
        };
        edit->OnChange = nullptr;
        // Enter in either field presses 开始游戏, as a player expects of a login form.
        edit->OnReturn = [this] { PressStartButton(); };
        if (account)
            EditID = static_cast<TuIDEdit*>(edit);
        else
            EditPW = static_cast<TuPWEdit*>(edit);
    } else if (kind == "TuImage") {
        auto* image = static_cast<TuImage*>(component);
        // On a 32-bit display the window's layer draws the picture with its alpha, under every
        // control, instead.
        if (g_boColor32 && TransparentColor && !image->isHidden()) {
            image->hide();
            image->Tag = kSplashLayerTag;
        }
    }
    if (kind == "TuPhoneBtn") {
        auto* phone = static_cast<TuPhoneBtn*>(component);
        PhoneBtn = phone;
        phone->Hint = phone->text();  // the caption to go back to after a countdown
        phone->OnMouseDown = [this](Qt::MouseButton button) {
            Events.PhoneLbMouseDown ? Events.PhoneLbMouseDown(button)
                                    : NotBound("PhoneLbMouseDown");
        };
    }
    if (kind == "TLoginExchange") {
        LoginExchange = static_cast<TLoginExchange*>(component);
        // Before the controller has this window's view the switch cannot be read: FormCreate
        // applies it once the view is handed over.
        if (app && &app->View() == view_.get())
            app->SetLoginPasswd();
    }
}

}  // namespace ostra::ui
