// Shows a component tree in its text form when a test comparison fails.
#pragma once

#include <ostream>

#include "form_stream/form_text_printer.h"

namespace ostra::ui {

inline void PrintTo(const FormObject& o, std::ostream* os) {
    *os << "\n" << PrintFormText(o).toStdString();
}

}  // namespace ostra::ui
