#pragma once

#include <fstream>
#include <sstream>
#include <string>

#include "engine/core/Resources.h"
#include "engine/nav/NavComponents.h"
#include "engine/store/ProgressStore.h"
#include "game/horde/ControllerHalvex.h"
#include "game/horde/player.h"
#include "game/horde/zombie.h"
#include "game/level/gameManage.h"
#include "game/rivals/enemy.h"
#include "support/GameWorld.h"

// A small level: the level manager with its HUD, the player's leader with a
// ring of target points, walk points on a ground plate, and three zombie
// templates (types 0, 1, 2). The store is in memory and can be filled first.
struct LevelWorld : GameWorld {
    engine::MemoryStore store;

    explicit LevelWorld(int walkPoints = 8) {
        // The engine gets the address of the member, so values a test puts into the store after
        // construction are still seen by the level.
        engine.setStore(&store);
        // The animation graphs are the shipped ones, copied in because the engine looks for assets
        // only under the scratch root.
        copyAsset("anim/zombie.json");
        copyAsset("anim/civilian.json");
        assets.resource("name", R"({"name": "name", "components": [{"type": "name", "colorList": ["#FF0000FF", "#00FF00FF"]}],
            "children": [{"name": "nameText", "components": [{"type": "TextLabel3D"}]}]})");
        assets.resource("peoplePoint", R"({"name": "peoplePoint", "components": [{"type": "existTime", "eTime": 4}]})");
        assets.resource("civilian", R"({"name": "Civilian", "tag": "people", "components": [
            {"type": "people", "afraidDist": 5, "runDist": 8, "turnCD": 6, "ani": "."},
            {"type": "Animator", "graph": "civilian"},
            {"type": "NavMeshAgent", "speed": 3},
            {"type": "ControllerHalvex", "agent": "."},
            {"type": "Collider", "shape": "Capsule", "radius": 0.35, "height": 1.7}]})");
        assets.resource("enemyTarget", R"({"name": "enemyTarget", "components": [{"type": "enemy",
            "speed": 2, "turnCD": 4, "checkCD": 3, "checkDist": 400, "checkPlayerDist": 10}]})");
        // Templates exist for types 0 to 4, but the scene's manager lists just zombie0 to zombie2;
        // a test that wants type 3 or 4 loads it by name.
        for (int type = 0; type < 5; ++type) assets.resource("zombie" + std::to_string(type), zombieTemplate(type));
        assets.resource("bullet", R"({"name": "bullet", "components": [{"type": "bullet", "speed": 10},
            {"type": "Collider", "shape": "Sphere", "radius": 0.2, "isTrigger": true}, {"type": "existTime", "eTime": 3}]})");
        // The slash in these names becomes a subfolder: FX/heal ends up in resources/FX/heal.json.
        for (const char* fx : {"FX/people_hit", "FX/FX_getCoin", "FX/Corpse_hit", "FX/kuangbao", "FX/heal", "FX/area"})
            assets.resource(fx, R"({"name": "fx", "components": [{"type": "existTime", "eTime": 1}]})");
        assets.resource("zhishi", R"({"name": "zhishi"})");
        walkPointCount = walkPoints;
    }

    // Puts one zombie template together from a shared body and the attack fields of its type. The
    // type indexes a table of five entries, so it must be 0 to 4.
    static std::string zombieTemplate(int type) {
        std::string hp = type == 2 ? "35" : "100";
        // Each fragment starts with a comma because it continues the already opened "atk" object;
        // type 0 adds nothing and leaves that component with its defaults. Type 1, for example,
        // gives {"type": "atk", "atkObj": "bullet", "atkDistLong": 8, "atkCdlong": 1}.
        const char* attack[] = {"", R"(, "atkObj": "bullet", "atkDistLong": 8, "atkCdlong": 1)",
                                R"(, "atkObj": "FX/kuangbao", "kuangbaoCD": 4)", R"(, "atkObj": "FX/heal")",
                                R"(, "atkObj": "FX/area", "atkDistCircle": 3)"};
        return R"({"name": "Zombie", "tag": "zombie", "components": [
            {"type": "zombie", "zombieNum": )" + std::to_string(type) + R"(, "HP": )" + hp + R"(, "atkCount": 10,
             "cpz": ".", "ani": ".", "body": "./Body"},
            {"type": "atk")" + attack[type] + R"(},
            {"type": "Animator", "graph": "zombie"},
            {"type": "NavMeshAgent", "speed": 4},
            {"type": "ControllerHalvex", "agent": "."},
            {"type": "HPshow", "blood_red": "blood_red", "blood_green": "blood_green", "blood_black": "blood_black"},
            {"type": "Collider", "shape": "Capsule", "radius": 0.4, "height": 1.8, "isTrigger": true}],
          "children": [{"name": "Body", "components": [{"type": "MeshRenderer", "model": "zombie0", "texture": "skin_player"}]}]})";
    }

    std::string sceneText() const {
        std::ostringstream walk;
        for (int i = 0; i < walkPointCount; ++i)
            walk << R"(, {"name": "Walk)" << i << R"(", "tag": "enemyWalkPoint", "position": [)" << (i * 3 - 10)
                 << R"(, 0, 8]})";
        return R"({"objects": [
          {"name": "Ground", "components": [{"type": "NavGeometry", "shape": "Ground", "size": [60, 0, 60]}]},
          {"name": "Main Camera", "tag": "MainCamera", "position": [0, 20, -15], "rotation": [50, 0, 0],
           "components": [{"type": "Camera"}]},
          {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
            {"name": "LevelText", "components": [{"type": "UiRect"}, {"type": "Text"}]},
            {"name": "CoinText", "components": [{"type": "UiRect"}, {"type": "Text"}]},
            {"name": "ShowText", "active": false, "components": [{"type": "UiRect"}, {"type": "Text"}]},
            {"name": "RivalList", "components": [{"type": "UiRect"}, {"type": "VerticalLayout"}], "children": [
              {"name": "NameRow", "active": false, "components": [{"type": "UiRect"}, {"type": "Text"}]}]},
            {"name": "Win", "active": false, "children": [
              {"name": "RewardText", "components": [{"type": "UiRect"}, {"type": "Text"}]},
              {"name": "StatsText", "components": [{"type": "UiRect"}, {"type": "Text"}]}]},
            {"name": "Lose", "active": false, "children": [
              {"name": "HintText", "components": [{"type": "UiRect"}, {"type": "Text"}]}]},
            {"name": "ControlTip", "active": false},
            {"name": "PlayTip", "active": false},
            {"name": "Joystick", "components": [{"type": "VirtualJoystick", "target": "/playerTarget"}]}]},
          {"name": "playerTarget", "tag": "Player", "components": [
             {"type": "player", "zombieCount": 5, "zombieColor": "skin_player", "targetPoints": "./Holder",
              "jiantou": "./Arrow", "moveStick": "/Canvas/Joystick"}],
           "children": [
             {"name": "Arrow"},
             {"name": "Holder", "children": [
               {"name": "P1", "position": [1.5, 0, 0]}, {"name": "P2", "position": [-1.5, 0, 0]},
               {"name": "P3", "position": [0, 0, 1.5]}, {"name": "P4", "position": [0, 0, -1.5]}]}]},
          {"name": "GameManage", "tag": "gameManage", "components": [{"type": "gameManage",
             "zombieColor": ["skin_rival0", "skin_rival1", "skin_rival2"],
             "zombieCountLevel": [4, 4, 5, 6, 7, 8, 9, 10],
             "levelText": "/Canvas/LevelText", "coinText": "/Canvas/CoinText", "showText": "/Canvas/ShowText",
             "rewardText": "/Canvas/Win/RewardText", "statsText": "/Canvas/Win/StatsText",
             "hintText": "/Canvas/Lose/HintText", "gameWinUI": "/Canvas/Win", "gameLoseUI": "/Canvas/Lose",
             "nameInUI": "/Canvas/RivalList/NameRow", "controlTis": "/Canvas/ControlTip", "playTis": "/Canvas/PlayTip",
             "playerScript": "/playerTarget", "zombieObj": ["zombie0", "zombie1", "zombie2"],
             "btnRecoverCD": 10, "btnAddZombieCD": 15}]})" +
               walk.str() + "]}";
    }

    // Loads the level and runs its first frame (the level start).
    bool start() {
        // On failure no frame is run, false is returned and lastError holds the reason.
        bool ok = load("game", sceneText());
        if (ok) frames(1);
        return ok;
    }

    // This and leader() dereference the lookup without a check, so call them only after start()
    // has returned true.
    gameManage& manager() { return *engine.find("GameManage")->getComponent<gameManage>(); }
    player& leader() { return *engine.find("playerTarget")->getComponent<player>(); }
    // Objects already marked for removal are left out, so the count is right even before the
    // engine has dropped them. The engine owns what the pointers refer to; ask again after running
    // frames instead of keeping the list.
    std::vector<enemy*> rivals() {
        std::vector<enemy*> out;
        for (const auto& o : engine.objects())
            if (auto* e = o->getComponent<enemy>(); e && !o->removalPending()) out.push_back(e);
        return out;
    }
    std::vector<zombie*> zombies() {
        std::vector<zombie*> out;
        for (const auto& o : engine.objects())
            if (auto* z = o->getComponent<zombie>(); z && !o->removalPending()) out.push_back(z);
        return out;
    }
    // The path must name an existing object with a Text component, such as /Canvas/CoinText.
    std::string text(const char* path) {
        return engine.findByPath(path)->getComponent<engine::ui::Text>()->text();
    }

    // The constructor's argument replaces this default; later changes count until start() builds
    // the scene.
    int walkPointCount = 8;

private:
    // Keeps the same relative path under the scratch root. A source that cannot be opened raises
    // no error here and leaves an empty file.
    void copyAsset(const std::string& relative) {
        std::ifstream in(std::string(SHAMBLE_SOURCE_DIR) + "/assets/" + relative);
        std::stringstream ss;
        ss << in.rdbuf();
        assets.write(relative, ss.str());
    }
};
