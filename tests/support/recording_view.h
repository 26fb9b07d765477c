// A view that remembers what the controller showed, with every element present unless a test
// takes it away.
#pragma once

#include <QMap>

#include <functional>

#include "view/launcher_view.h"

namespace ostra::test {

// Stands in for the launcher's window in controller tests: each setter stores what it was given in
// a public field, and each query answers from a public field a test can set beforehand. The
// presence flags start true, so every element exists until a test clears one. Status text is kept
// as two parallel lists of lines and colours, and a caption-only update reuses the colour set
// last. ShowAccountForm and ShowGameSettingDialog hand control to optional callbacks, so a test
// can act while the controller waits on the modal call.
class RecordingView : public view::ILauncherView {
  public:
    // Only the presence of the window; MainWindowGeometry answers from geometry whatever this flag
    // says.
    bool HasMainWindow() const override { return mainWindow; }
    QRect MainWindowGeometry() const override { return geometry; }
    // Adds a new line with its colour and keeps the colour, so a later SetStatusLabelsCaption line
    // is listed in it too.
    void SetStatusLabels(const QString& text, const QColor& colour) override {
        statusLines << text;
        statusColours << colour;
        labelColour = colour;
    }
    // Only the last values given for each bar are kept; Progress reads them back.
    void SetProgress(view::ProgressBar bar, int min, int max, int pos) override {
        progress[bar] = {min, max, pos};
    }
    bool HasServerTree() const override { return tree; }
    bool ServerTreeEnabled() const override { return treeEnabled; }
    int ServerTreeImageCount() const override { return treeImages; }
    // Each fill replaces the stored groups, and treeFills counts the calls, so a test can tell a
    // refill from an unchanged tree.
    void FillServerTree(const QList<view::ServerTreeGroup>& groups) override {
        treeGroups = groups;
        ++treeFills;
    }
    void SelectServerNode(int group, int server) override { selected = {group, server}; }
    bool HasWebBrowser() const override { return browser; }
    void ShowNoticePage() override { ++noticeShown; }
    bool HasAccountEdit() const override { return accountEdit; }
    void SetAccountText(const QString& t) override { accountText = t; }
    void ClearAccountHelpText() override { accountHelpCleared = true; }
    void SetPasswordText(const QString& t) override { passwordText = t; }
    QString AccountText() const override { return accountText; }
    QString PasswordText() const override { return passwordText; }
    void FillResolutionLists(const QStringList& entries, int sel) override {
        resolutionEntries = entries;
        resolutionSelected = sel;
    }
    void ToggleResolutionList() override { ++resolutionToggles; }
    bool HasResolutionList() const override { return resolutionList; }
    // One flag answers for every button kind, so a test cannot make only some buttons absent.
    bool HasButton(view::ViewButton) const override { return buttons; }
    void SetButtonEnabled(view::ViewButton b, bool e) override { buttonEnabled[b] = e; }
    void SetButtonCaption(view::ViewButton b, const QString& c) override { buttonCaption[b] = c; }
    // A button with no hint set answers an empty string, because QMap::value returns a default
    // QString.
    QString ButtonHint(view::ViewButton b) const override { return buttonHint.value(b); }
    void CloseForm(view::ViewForm f) override {
        // Both kinds of form action go into one list as text, for example "close 2" for form value
        // 2, so a test can check their order together.
        formActions << QStringLiteral("close %1").arg(int(f));
    }
    void EnableFormSubmit(view::ViewForm f) override {
        formActions << QStringLiteral("enable %1").arg(int(f));
    }
    bool HasLoginExchange() const override { return loginExchange; }
    bool LoginExchangeChecked() const override { return loginExchangeChecked; }
    void SetButtonVisible(view::ViewButton b, bool v) override { buttonVisible[b] = v; }
    // With forms cleared the size is an empty QSize. Otherwise it is the size listed in formSize,
    // or 300 by 200 for a form not listed there.
    QSize AccountFormSize(view::AccountForm form) const override {
        return forms ? formSize.value(form, QSize(300, 200)) : QSize();
    }
    // A modal form runs `onShowForm` before returning, as the player would act on it.
    void ShowAccountForm(view::AccountForm form, const QPoint& topLeft) override {
        // The form is recorded before the callback runs, so the callback already finds it in
        // shownForms.
        shownForms.append({form, topLeft});
        if (onShowForm)
            onShowForm(form);
    }
    void SetServerTreeNote(const QString& note) override { treeNote = note; }
    void MarkServerNode(int serverIndex, const QString& why) override {
        // A later mark for the same server index replaces the earlier reason.
        unreachableMarks[serverIndex] = why;
    }
    bool HasStatusLabel() const override { return statusLabel; }
    // The line takes the colour set last by SetStatusLabels or SetStatusLabelsColour; before
    // either call, labelColour is a default QColor.
    void SetStatusLabelsCaption(const QString& text) override {
        statusLines << text;
        statusColours << labelColour;
    }
    void SetStatusLabelsColour(const QColor& colour) override { labelColour = colour; }
    bool HasProgressBar(view::ProgressBar) const override { return progressBars; }
    view::ProgressValues Progress(view::ProgressBar bar) const override {
        // Absent bars and bars never set both answer empty values, so the result alone does not
        // tell these cases apart.
        if (!progressBars || !progress.contains(bar))
            return {};
        const auto [min, max, pos] = progress.value(bar);
        return {min, max, pos};
    }
    void SetServerTreeEnabled(bool enabled) override {
        treeEnabled = enabled;
        // Every call is listed, including calls that repeat the current state.
        treeEnabledChanges << enabled;
    }
    QSize GameSettingDialogSize() const override { return settingDialog; }
    // The dialog "closes" with what `onShowSetting` answers (Cancel when unset).
    bool ShowGameSettingDialog(const QPoint& topLeft) override {
        settingShownAt << topLeft;
        // With no callback set this returns false, which the controller takes as Cancel.
        return onShowSetting && onShowSetting();
    }

    // What is present.
    bool mainWindow = true, tree = true, treeEnabled = true, browser = true, accountEdit = true,
         buttons = true, loginExchange = true, forms = true, statusLabel = true,
         progressBars = true, resolutionList = true;
    bool loginExchangeChecked = true;
    QMap<view::AccountForm, QSize> formSize;
    std::function<void(view::AccountForm)> onShowForm;
    int treeImages = 2;
    // The rectangle MainWindowGeometry reports.
    QRect geometry{100, 100, 867, 461};
    QSize settingDialog{258, 169};
    std::function<bool()> onShowSetting;

    // What was shown.
    QStringList statusLines;
    QList<QColor> statusColours;  // the colour each line was shown in
    QColor labelColour;
    QList<bool> treeEnabledChanges;
    QMap<view::ProgressBar, std::tuple<int, int, int>> progress;
    QList<view::ServerTreeGroup> treeGroups;
    int treeFills = 0;
    // Stays at -1, -1 until SelectServerNode is called.
    std::pair<int, int> selected{-1, -1};
    QString treeNote;
    QMap<int, QString> unreachableMarks;
    int noticeShown = 0;
    QString accountText, passwordText;
    bool accountHelpCleared = false;
    QStringList resolutionEntries;
    // Stays at -1 until FillResolutionLists runs.
    int resolutionSelected = -1;
    int resolutionToggles = 0;
    QMap<view::ViewButton, bool> buttonEnabled;
    QMap<view::ViewButton, QString> buttonCaption;
    QMap<view::ViewButton, QString> buttonHint;
    QStringList formActions;
    QMap<view::ViewButton, bool> buttonVisible;
    QList<std::pair<view::AccountForm, QPoint>> shownForms;
    QList<QPoint> settingShownAt;
};

}  // namespace ostra::test
