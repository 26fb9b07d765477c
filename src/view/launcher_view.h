// The view interface: exactly the operations the controller needs from the main window. Every
// element may be absent; each operation then does nothing and each query says so. The windows
// implement it with widgets; NullView is the window-less view the controller starts with.
#pragma once

#include <QColor>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

namespace ostra::view {

// A server node of the tree: its caption, image, and which catalogue server it stands for.
struct ServerTreeNode {
    QString caption;
    int image = -1;  // -1: no image
    int serverIndex = -1;
};

struct ServerTreeGroup {
    QString caption;
    int image = -1;
    QList<ServerTreeNode> servers;
};

enum class ProgressBar { Current, All };

// The account forms the game link's replies act on.
enum class ViewForm { NewAccount, ChangePassword, GetBackPassword };

// A progress bar's range and position as the view holds them.
struct ProgressValues {
    int minimum = 0;
    int maximum = 0;
    int position = 0;
};

// Buttons the controller enables, disables or relabels.
enum class ViewButton {
    Start,
    Phone,
    Register,
    ChangePassword,
    GetBackPassword,
    PhoneRegister,
    QQ,
    WeChat,
    Repair,
    Kit
};

// The account forms, each bound to its model in account/.
enum class AccountForm { NewAccount, PhoneRegAccount, ChangePassword, GetBackPassword, RealName };

class ILauncherView {
  public:
    virtual ~ILauncherView() = default;

    virtual bool HasMainWindow() const = 0;
    virtual QRect MainWindowGeometry() const = 0;

    // Every status label of the window.
    virtual void SetStatusLabels(const QString& text, const QColor& colour) = 0;

    virtual void SetProgress(ProgressBar bar, int minimum, int maximum, int position) = 0;

    virtual bool HasServerTree() const = 0;
    virtual bool ServerTreeEnabled() const = 0;
    virtual int ServerTreeImageCount() const = 0;
    // Locks the tree, replaces its nodes, expands them all and unlocks it.
    virtual void FillServerTree(const QList<ServerTreeGroup>& groups) = 0;
    // Scrolls the group's node to the top and selects the server node.
    virtual void SelectServerNode(int group, int server) = 0;

    virtual bool HasWebBrowser() const = 0;
    // Silent, refusing new windows, at its configured address.
    virtual void ShowNoticePage() = 0;

    virtual bool HasAccountEdit() const = 0;
    virtual void SetAccountText(const QString& text) = 0;
    virtual void ClearAccountHelpText() = 0;
    virtual void SetPasswordText(const QString& text) = 0;
    virtual QString AccountText() const = 0;
    virtual QString PasswordText() const = 0;

    // Every resolution list: replace the entries and select one.
    virtual void FillResolutionLists(const QStringList& entries, int selected) = 0;
    virtual void ToggleResolutionList() = 0;
    // Whether the window has a resolution list at all.
    virtual bool HasResolutionList() const { return false; }

    virtual bool HasButton(ViewButton button) const = 0;
    virtual void SetButtonEnabled(ViewButton button, bool enabled) = 0;
    virtual void SetButtonCaption(ViewButton button, const QString& caption) = 0;
    virtual QString ButtonHint(ViewButton button) const = 0;

    // The account forms: close one, or enable its submit button ("确定" or "提交").
    virtual void CloseForm(ViewForm form) = 0;
    virtual void EnableFormSubmit(ViewForm form) = 0;
    // The login switch: checked means password login, unchecked phone-code login.
    virtual bool HasLoginExchange() const = 0;
    virtual bool LoginExchangeChecked() const = 0;
    virtual void SetButtonVisible(ViewButton button, bool visible) = 0;
    // An account form's size; empty when the window has no such form.
    virtual QSize AccountFormSize(AccountForm form) const = 0;
    // Shows the form with its top-left corner at `topLeft` (screen coordinates). The modal ones
    // (password change, recovery, real name) return when the form is closed.
    virtual void ShowAccountForm(AccountForm form, const QPoint& topLeft) = 0;

    // The download manager and the update plan: they keep a label's colour while changing its
    // caption, move bars relative to where they stand, and lock the tree during a run.
    virtual bool HasStatusLabel() const = 0;
    virtual void SetStatusLabelsCaption(const QString& text) = 0;
    virtual void SetStatusLabelsColour(const QColor& colour) = 0;
    virtual bool HasProgressBar(ProgressBar bar) const = 0;
    // All zero when the bar is absent.
    virtual ProgressValues Progress(ProgressBar bar) const = 0;
    virtual void SetServerTreeEnabled(bool enabled) = 0;

    // The game settings dialog, bound to the controller's settings dialog model: its size
    // (empty when the window has none), and showing it modally with its top-left corner at
    // `topLeft`; true when it closed with OK, the model then holding the player's choices.
    virtual QSize GameSettingDialogSize() const = 0;
    virtual bool ShowGameSettingDialog(const QPoint& topLeft) = 0;

    // A note on the whole tree (the list shown is the saved one); empty removes it.
    virtual void SetServerTreeNote(const QString& note) { (void)note; }
    // Marks the nodes of a catalogue server as unreachable (why, for a tooltip) or, with an
    // empty text, as reachable again.
    virtual void MarkServerNode(int serverIndex, const QString& unreachable) {
        (void)serverIndex;
        (void)unreachable;
    }
};

// No window at all: what the controller talks to until the main window hands itself over.
class NullView : public ILauncherView {
  public:
    bool HasMainWindow() const override { return false; }
    QRect MainWindowGeometry() const override { return {}; }
    void SetStatusLabels(const QString&, const QColor&) override {}
    void SetProgress(ProgressBar, int, int, int) override {}
    bool HasServerTree() const override { return false; }
    bool ServerTreeEnabled() const override { return false; }
    int ServerTreeImageCount() const override { return 0; }
    void FillServerTree(const QList<ServerTreeGroup>&) override {}
    void SelectServerNode(int, int) override {}
    bool HasWebBrowser() const override { return false; }
    void ShowNoticePage() override {}
    bool HasAccountEdit() const override { return false; }
    void SetAccountText(const QString&) override {}
    void ClearAccountHelpText() override {}
    void SetPasswordText(const QString&) override {}
    QString AccountText() const override { return {}; }
    QString PasswordText() const override { return {}; }
    void FillResolutionLists(const QStringList&, int) override {}
    void ToggleResolutionList() override {}
    bool HasButton(ViewButton) const override { return false; }
    void SetButtonEnabled(ViewButton, bool) override {}
    void SetButtonCaption(ViewButton, const QString&) override {}
    QString ButtonHint(ViewButton) const override { return {}; }
    void CloseForm(ViewForm) override {}
    void EnableFormSubmit(ViewForm) override {}
    bool HasLoginExchange() const override { return false; }
    bool LoginExchangeChecked() const override { return true; }
    void SetButtonVisible(ViewButton, bool) override {}
    QSize AccountFormSize(AccountForm) const override { return {}; }
    void ShowAccountForm(AccountForm, const QPoint&) override {}

    bool HasStatusLabel() const override { return false; }
    void SetStatusLabelsCaption(const QString&) override {}
    void SetStatusLabelsColour(const QColor&) override {}
    bool HasProgressBar(ProgressBar) const override { return false; }
    ProgressValues Progress(ProgressBar) const override { return {}; }
    void SetServerTreeEnabled(bool) override {}
    QSize GameSettingDialogSize() const override { return {}; }
    bool ShowGameSettingDialog(const QPoint&) override { return false; }
};

}  // namespace ostra::view
