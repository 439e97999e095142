// Every layout of the shipped skin, in each language: no control shows a language key as
// its text, tooltip or accessible name.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "ShippedSkin.h"
#include "panels/lighting/LightControlUI.h"
#include "profile/JsonFile.h"
#include "ui/UIControlPrivate.h"

namespace {

// The layouts the program builds, by their skin paths.
const char* const kLayouts[] = {
    "main.xml",
    "msg.xml",
    "AboutWnd.xml",
    "skin.xml",
    "setwnd.xml",
    "XML/CustomControlXML/DeviceOption.xml",
    "XML/CustomControlXML/MpDevicePower.xml",
    "XML/CustomControlXML/DeviceProfile.xml",
    "XML/CustomControlXML/LightControl.xml",
    "XML/CustomControlXML/KeySetControl.xml",
    "XML/CustomControlXML/MacroControl.xml",
    "XML/CustomControlXML/ShootControl.xml",
    "XML/CustomControlXML/MagicControl.xml",
    "XML/CustomControlXML/Voice6533Control.xml",
    "XML/CustomControlXML/VirtualSet.xml",
    "XML/CustomControlXML/device_Update_list_item.xml",
    "XML/DeviceXml/mousedevice.xml",
    "XML/DeviceXml/keyboarddevice.xml",
    "XML/DeviceXml/mousepaddevice.xml",
    "XML/DeviceXml/ve6533device.xml",
};

// A key of the language files, or a word that looks like one ("closebtn_tip").
bool LooksLikeAKey(const std::string& text) {
    // Static, so the pattern is compiled once. Plain words and text with spaces don't match it.
    static const std::regex key("[a-z][a-z0-9]*(_[a-zA-Z0-9.]+)+");
    // Empty text never counts. Other text counts if the loaded language file has it as a key, or
    // if it has the shape of one.
    return !text.empty() && (CResourceManager::Instance().FindLanguageText(text).has_value() ||
                             std::regex_match(text, key));
}

// Builds every listed layout under each language and checks every control's text, tooltip and
// accessible name. At the end it reloads English and restores the earlier path, since the resource
// manager is shared.
TEST(LanguageTexts, NoShippedLayoutShowsALanguageKey) {
    CResourceManager& resources = CResourceManager::Instance();
    const std::string oldPath = resources.GetResourcePath();
    resources.SetResourcePath(ProgramFolder() + "skin/");
    for (const char* language : {"lan_en.xml", "lan_cn.xml"}) {
        ASSERT_TRUE(resources.LoadLanguage(language)) << language;
        for (const char* layout : kLayouts) {
            SCOPED_TRACE(std::string(language) + " " + layout);
            // A fresh paint manager and callback per layout keep controls of earlier layouts out
            // of the walk.
            CPaintManagerUI pm;
            CTagCallback callback(pm);
            const auto root = BuildShippedLayout(layout, pm, callback);
            ASSERT_NE(root, nullptr);
            std::vector<std::string> shown;
            // Returning false visits every control, so one run lists all offenders.
            root->FindControl([&](CControlUI* control) {
                const std::string name(control->GetName());
                const std::string accessible = control->GetWidget()->accessibleName().toStdString();
                for (const std::string& text :
                     {control->GetText(), control->GetToolTip(), accessible})
                    if (LooksLikeAKey(text)) shown.push_back(name + ": " + text);
                return false;
            });
            EXPECT_EQ(shown, std::vector<std::string>{});
        }
    }
    resources.LoadLanguage("lan_en.xml");
    resources.SetResourcePath(oldPath);
}

// The effects of the shipped lighting data show in the chosen language, never as the
// data file's English name.
TEST(LanguageTexts, EveryBuiltInEffectHasItsNameInEachLanguage) {
    Json::Value data;
    // The data nests effects in rows under DefaultLightName, each with an English LightName.
    ASSERT_TRUE(ReadJsonFile(ProgramFolder() + "DefaultData/default_light.json", data));
    CResourceManager& resources = CResourceManager::Instance();
    const std::string oldPath = resources.GetResourcePath();
    resources.SetResourcePath(ProgramFolder() + "skin/");
    ASSERT_TRUE(resources.LoadLanguage("lan_cn.xml"));
    std::vector<std::string> untranslated;
    for (const Json::Value& row : data["DefaultLightName"])
        for (const Json::Value& effect : row) {
            const std::string name = effect["LightName"].asString();
            // Under the Chinese file, a name that comes back unchanged has no translation.
            if (BuiltInModeText(name) == name) untranslated.push_back(name);
        }
    EXPECT_EQ(untranslated, std::vector<std::string>{});
    // Under English, the built-in names come back as they are. An unknown name also comes back
    // unchanged, not empty.
    ASSERT_TRUE(resources.LoadLanguage("lan_en.xml"));
    EXPECT_EQ(BuiltInModeText("Wave ring"), "Wave ring");
    EXPECT_EQ(BuiltInModeText("Four-colour blink"), "Four-colour blink");
    EXPECT_EQ(BuiltInModeText("No such effect"), "No such effect");
    resources.SetResourcePath(oldPath);
}

}  // namespace
