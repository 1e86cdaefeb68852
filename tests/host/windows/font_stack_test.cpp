// The pinned fonts draw every letter a planner types: names and notes in Latin, Greek, Chinese,
// Japanese and Korean script and with emoji lay out without a single unknown glyph (a box with
// its code).
#include "host/windows/render/font_stack.h"

#include <gtest/gtest.h>

#include <string>

namespace qor::windows {
namespace {

FontStack& fonts() {
  static FontStack stack;
  return stack;
}

int unknown_glyphs(const FontSpec& font, FontDevice device, const std::string& text) {
  FontStack::LayoutPtr layout = fonts().layout(font, device, true, text);
  return pango_layout_get_unknown_glyphs_count(layout.get());
}

TEST(FontStack, EveryLetterOfATypedNameHasAGlyph) {
  const std::string texts[] = {"Prüfung Übergabe", "Éclairage Ωmega", "日本語",   "工程表 ハ",  "공정표 검사",
                               "배선 Kabel 3층",   "Kabel 🔌 neu",     "Lampen 💡", "Schlüssel 🔑"};
  const FontSpec specs[] = {FontStack::cell_font(), FontStack::default_font(), FontSpec{"DejaVu Serif", 12, 700, 1}};
  for (const std::string& text : texts)
    for (const FontSpec& font : specs)
      for (FontDevice device : {FontDevice::screen, FontDevice::printer})
        EXPECT_EQ(unknown_glyphs(font, device, text), 0)
            << text << " in " << font.name() << (device == FontDevice::printer ? " (printer)" : " (screen)");
}

}  // namespace
}  // namespace qor::windows
