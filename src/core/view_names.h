// The controller speaks through the view interfaces more than anything else: their names are
// taken into its namespace, so its code reads `ILauncherView` and `PromptIcon::Error`.
#pragma once

#include "view/application_interface.h"
#include "view/launcher_view.h"
#include "view/prompt.h"

namespace ostra::core {

using view::AccountForm;
using view::ILauncherView;
using view::IPrompt;
using view::IuApplication;
using view::NullView;
using view::ProgressBar;
using view::ProgressValues;
using view::PromptAnswer;
using view::PromptButtons;
using view::PromptIcon;
using view::ServerTreeGroup;
using view::ServerTreeNode;
using view::ViewButton;
using view::ViewForm;

}  // namespace ostra::core
