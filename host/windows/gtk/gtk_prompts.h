// What the GTK backend reads back from GTK's own choosers: a font description as the model's
// font, and a paper size as the printer's paper name. Pure, so they need no display.
#pragma once

#include <pango/pango.h>

#include <optional>
#include <string>

#include "host/windows/render/font_stack.h"

namespace qor::windows {

// The model's font for a chosen description: one of the pinned families, whole points, bold
// from weight 600 on, any slanted style as italic. Nullopt when the family is not pinned or the
// description has no size.
std::optional<FontSpec> font_spec_from(const PangoFontDescription* description);

// The printer's paper name ("a4", "a3", "letter", "legal") for a GTK paper name
// ("iso_a4", "na_letter", ...); nullopt for any other paper.
std::optional<std::string> paper_from(const std::string& gtk_paper_name);

}  // namespace qor::windows
