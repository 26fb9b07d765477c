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
    virtual void CloseForm(view::ViewForm form) = 0;
    virtual void EnableFormSubmit(view::ViewForm form) = 0;
    // Empty when there is no window for the form.
    virtual QSize FormSize(view::AccountForm form) const = 0;
    virtual void ShowForm(view::AccountForm form, const QPoint& topLeft) = 0;
};

}  // namespace ostra::ui
