#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "app/ScriptedInput.h"
#include "support/TempAssets.h"

namespace {

app::ScriptedEvent press(const std::string& path) {
    app::ScriptedEvent e;
    e.kind = app::ScriptedEvent::Kind::Press;
    e.path = path;
    return e;
}

}  // namespace

// The check of --press paths reads scenes before they load, so before their
// faults are reported: data of the wrong type is no match, never an abort.
TEST(ScriptedPaths, DataOfTheWrongTypeIsNoButtonAndNoCrash) {
    TempAssets assets;
    assets.resource("panel", R"({"name": "Panel", "children": [{"name": "Ok", "components": [{"type": "Button"}]}]})");
    assets.resource("numbered", R"({"name": 7, "components": [{"type": "Button"}]})");
    struct Case {
        const char* scene;
        const char* path;
        bool found;
    } cases[] = {
        {R"({"objects": [{"name": "Canvas", "children": [{"name": "Go", "components": [{"type": "Button"}]}]}]})",
         "/Canvas/Go", true},
        {R"({"objects": [{"name": "Canvas", "children": [{"template": "panel"}]}]})", "/Canvas/Panel/Ok", true},
        {R"({"objects": [{"name": 5}]})", "/Canvas/Go", false},
        {R"({"objects": [{"name": 5, "components": [{"type": "Button"}]}]})", "/5", false},
        {R"({"objects": [{"name": null}, {"name": ["Canvas"]}, {"name": {"a": 1}}]})", "/Canvas", false},
        {R"({"objects": [{"name": "Go", "components": [{"type": 3}]}]})", "/Go", false},
        {R"({"objects": [{"name": "Go", "components": [{"type": ["Button"]}, 4, "Button"]}]})", "/Go", false},
        {R"({"objects": [{"name": "Canvas", "children": {"name": "Go"}}]})", "/Canvas/Go", false},
        {R"({"objects": [{"name": "Canvas", "children": [7, "Go", null]}]})", "/Canvas/Go", false},
        {R"({"objects": [{"template": 12}]})", "/Panel/Ok", false},
        {R"({"objects": [{"template": "numbered"}]})", "/7", false},
        {R"({"objects": [{"template": "../scenes/x"}]})", "/Panel", false},
        {R"({"objects": "Canvas"})", "/Canvas", false},
        {R"([1, 2])", "/Canvas", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        const auto scene = nlohmann::json::parse(c.scene);
        EXPECT_EQ(app::sceneHoldsButton(scene, c.path, assets.root()), c.found);
    }
    // A template path too long for the system is a name that finds nothing.
    const auto longName = nlohmann::json{{"objects", {{{"template", std::string(300, 't')}}}}};
    EXPECT_FALSE(app::sceneHoldsButton(longName, "/Panel/Ok", assets.root()));
}

// --press on a build list whose scene has an object named by a number: the start
// says the path names no button, as for any other path that names none.
TEST(ScriptedPaths, ANumericObjectNameInASceneFileIsAClearErrorAtStart) {
    TempAssets assets;
    assets.scene("menu", R"({"objects": [{"name": 42, "children": [{"name": "Go", "components": [{"type": "Button"}]}]},
                                         {"name": "Canvas", "children": [{"name": "Go", "components": [{"type": "Button"}]}]}]})");
    std::string error;
    EXPECT_TRUE(app::checkScriptedPaths({press("/Canvas/Go")}, assets.root(), {"menu"}, error)) << error;
    EXPECT_FALSE(app::checkScriptedPaths({press("/42/Go")}, assets.root(), {"menu"}, error));
    EXPECT_EQ(error, "--press: no button at '/42/Go' in any scene (menu)");
}
