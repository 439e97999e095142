// Every function and key name the key tables and the key assignment panel show has a text
// in both language files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/KeyFunctionTables.h"
#include "panels/keyset/KeySetControlUI.h"
#include "platform/Platform.h"
#include "ui/UIResource.h"

namespace {

template <class Rows>
void AddNames(std::vector<std::string>& names, const Rows& rows) {
    for (const auto& row : rows)
        if (!row.nameKey.empty()) names.emplace_back(row.nameKey);
}

std::vector<std::string> FunctionNameKeys() {
    std::vector<std::string> names;
    AddNames(names, kMouseButtonRows);
    AddNames(names, kDpiActionRows);
    AddNames(names, kMediaRows);
    AddNames(names, kSystemRows);
    AddNames(names, kEditCommandRows);
    AddNames(names, kSpecialRows);
    AddNames(names, kKeyboardKeyRows);
    AddNames(names, kMouseEventRows);
    // Names the panel and the mouse's key table give by themselves.
    for (const char* name : {"mouse_key_left_Swing", "mouse_key_right_Swing", "mouse_key_up_Swing",
                             "mouse_key_down_Swing", "mouse_key_fire_key", "mouse_key_DPI_shift",
                             "mouse_key_M8_key", "close_text", "Key_Set"})
        names.emplace_back(name);
    return names;
}

// Points the shared resource manager at the skin folder under the program folder and checks both
// language files. It then reloads English and restores the earlier path, because every other test
// reads the same instance.
TEST(KeyNameTexts, EveryFunctionNameHasATextInBothLanguages) {
    CResourceManager& resources = CResourceManager::Instance();
    const std::string oldPath = resources.GetResourcePath();
    resources.SetResourcePath(ProgramFolder() + "skin/");
    for (const char* language : {"lan_en.xml", "lan_cn.xml"}) {
        ASSERT_TRUE(resources.LoadLanguage(language)) << language;
        std::vector<std::string> missing;
        for (const std::string& name : FunctionNameKeys()) {
            const std::optional<std::string> text = resources.FindLanguageText(name);
            // A key counts as missing when the lookup finds nothing and also when it finds an
            // empty text.
            if (!text || text->empty()) missing.push_back(name);
        }
        // Comparing against an empty vector makes a failure print every missing key at once,
        // tagged with its language file.
        EXPECT_EQ(missing, std::vector<std::string>{}) << language;
    }
    resources.LoadLanguage("lan_en.xml");
    resources.SetResourcePath(oldPath);
}

// The second field picks the function. With 0x70, the tooltip names a macro from the given list:
// third field 0x00 gives index 0, which is "Reload". Loading the Chinese file changes the same
// value's text, so the text comes from the loaded language.
TEST(KeyNameTexts, AKeysToolTipSaysItsFunctionInTheLanguage) {
    CResourceManager& resources = CResourceManager::Instance();
    const std::string oldPath = resources.GetResourcePath();
    resources.SetResourcePath(ProgramFolder() + "skin/");
    const std::vector<std::string> macros = {"Reload"};
    ASSERT_TRUE(resources.LoadLanguage("lan_en.xml"));
    EXPECT_EQ(KeyToolTip({0, 0x10, 0x04, 0x00}, macros).value_or(""), "Function: Middle button");
    EXPECT_EQ(KeyToolTip({0, 0x70, 0x00, 0x01}, macros).value_or(""), "Function: Reload");
    // This value yields no tooltip at all, so the test checks has_value instead of comparing
    // against an empty string.
    EXPECT_FALSE(KeyToolTip({0, 0x15, 0x00, 0x00}, macros).has_value());
    EXPECT_EQ(KeyToolTip({0, 0x99, 0x00, 0x00}, macros).value_or(""), "Function: Off");
    ASSERT_TRUE(resources.LoadLanguage("lan_cn.xml"));
    EXPECT_EQ(KeyToolTip({0, 0x99, 0x00, 0x00}, macros).value_or(""), "功能：关闭");
    resources.LoadLanguage("lan_en.xml");
    resources.SetResourcePath(oldPath);
}

}  // namespace
