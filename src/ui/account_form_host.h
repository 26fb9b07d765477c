// The account forms' windows as the main window's view reaches them: made by the application
// next to the main window, each bound to its form model in the account subsystem.
#pragma once

#include <QPoint>
#include <QSize>

#include "view/launcher_view.h"

namespace ostra::ui {

class IAccountFormHost {
  public:
    virtual ~IAccountFormHost() = default;
    virtual void CloseForm(core::ViewForm form) = 0;
    virtual void EnableFormSubmit(core::ViewForm form) = 0;
    // Empty when there is no window for the form.
    virtual QSize FormSize(core::AccountForm form) const = 0;
    virtual void ShowForm(core::AccountForm form, const QPoint& topLeft) = 0;
};

}  // namespace ostra::ui
