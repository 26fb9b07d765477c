// The controller's view of the main window: each operation works on the controls the skin
// created and the binding found, and does nothing where the skin has none.
#pragma once

#include <QList>
#include <QObject>

#include "view/launcher_view.h"

namespace ostra::ui {

class TMainForm;
class StyledProgressBar;

// Implements the controller's launcher view interface on top of one main form, so the controller
// reaches the window's controls through these overrides.
class MainFormView : public view::ILauncherView {
  public:
    // Keeps a reference, not a copy: the form has to outlive this view, and the view never takes
    // ownership of it.
    explicit MainFormView(TMainForm& form) : form_(form) {}

    // Answers true unconditionally, because this view is always bound to a form.
    bool HasMainWindow() const override { return true; }
    QRect MainWindowGeometry() const override;
    void SetStatusLabels(const QString& text, const QColor& colour) override;
    void SetProgress(view::ProgressBar bar, int minimum, int maximum, int position) override;
    bool HasServerTree() const override;
    bool ServerTreeEnabled() const override;
    int ServerTreeImageCount() const override;
    void FillServerTree(const QList<view::ServerTreeGroup>& groups) override;
    void SelectServerNode(int group, int server) override;
    bool HasWebBrowser() const override;
    void ShowNoticePage() override;
    bool HasAccountEdit() const override;
    void SetAccountText(const QString& text) override;
    void ClearAccountHelpText() override;
    void SetPasswordText(const QString& text) override;
    void FillResolutionLists(const QStringList& entries, int selected) override;
    void ToggleResolutionList() override;
    bool HasResolutionList() const override;
    bool HasButton(view::ViewButton button) const override;
    void SetButtonEnabled(view::ViewButton button, bool enabled) override;
    void SetButtonCaption(view::ViewButton button, const QString& caption) override;
    QString ButtonHint(view::ViewButton button) const override;
    QString AccountText() const override;
    QString PasswordText() const override;
    bool HasLoginExchange() const override;
    bool LoginExchangeChecked() const override;
    void SetButtonVisible(view::ViewButton button, bool visible) override;
    // The account forms are windows of their own, registered with the main window when made.
    void CloseForm(view::ViewForm form) override;
    void EnableFormSubmit(view::ViewForm form) override;
    QSize AccountFormSize(view::AccountForm form) const override;
    void ShowAccountForm(view::AccountForm form, const QPoint& topLeft) override;
    bool HasStatusLabel() const override;
    void SetStatusLabelsCaption(const QString& text) override;
    void SetStatusLabelsColour(const QColor& colour) override;
    bool HasProgressBar(view::ProgressBar bar) const override;
    view::ProgressValues Progress(view::ProgressBar bar) const override;
    void SetServerTreeEnabled(bool enabled) override;
    QSize GameSettingDialogSize() const override;
    void SetServerTreeNote(const QString& note) override;
    void MarkServerNode(int serverIndex, const QString& unreachable) override;
    bool ShowGameSettingDialog(const QPoint& topLeft) override;

  private:
    StyledProgressBar* Bar(view::ProgressBar bar) const;
    // Every component of the window whose class is exactly `className`.
    QList<QObject*> ComponentsOf(const QByteArray& className) const;
    QList<QObject*> Buttons(view::ViewButton button) const;

    // Not owned; every operation reads and changes the form's controls through this reference.
    TMainForm& form_;
};

}  // namespace ostra::ui
