// The pinned fonts draw every letter a planner types: names and notes in Latin, Greek, Chinese,
// Japanese, Korean, Thai and Devanagari script and with emoji lay out without a single unknown
// glyph (a box with its code), and a combining mark sits on its letter without a width of its own.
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
  const std::string texts[] = {"Prüfung Übergabe", "Éclairage Ωmega",
                               "日本語",           "工程表 ハ",
                               "공정표 검사",      "배선 Kabel 3층",
                               "Kabel 🔌 neu",      "Lampen 💡",
                               "Schlüssel 🔑",      "งานวางแผน ทดสอบ",
                               "ติดตั้ง ท่อ 2",        "परियोजना योजना",
                               "क्षेत्र परीक्षण 3",    "Cafe\u0301 re\u0301sume\u0301"};
  const FontSpec specs[] = {FontStack::cell_font(), FontStack::default_font(), FontSpec{"DejaVu Serif", 12, 700, 1}};
  for (const std::string& text : texts)
    for (const FontSpec& font : specs)
      for (FontDevice device : {FontDevice::screen, FontDevice::printer})
        EXPECT_EQ(unknown_glyphs(font, device, text), 0)
            << text << " in " << font.name() << (device == FontDevice::printer ? " (printer)" : " (screen)");
}

TEST(FontStack, ACombiningMarkTakesNoWidthOfItsOwn) {
  const FontSpec specs[] = {FontStack::cell_font(), FontStack::default_font()};
  for (const FontSpec& font : specs)
    for (FontDevice device : {FontDevice::screen, FontDevice::printer}) {
      EXPECT_EQ(fonts().text_width(font, device, "Cafe\u0301s"), fonts().text_width(font, device, "Cafés"))
          << font.name();
      EXPECT_EQ(fonts().text_width(font, device, "กิน"), fonts().text_width(font, device, "กน")) << font.name();
    }
}

}  // namespace
}  // namespace qor::windows
