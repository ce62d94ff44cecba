#include "game/registerGame.h"

#include "engine/ui/UiReport.h"
#include "engine/core/Engine.h"
#include "engine/anim/Animator.h"
#include "engine/core/Report.h"
#include "engine/nav/NavComponents.h"
#include "engine/registerEngine.h"
#include "game/crates/CrateManager.h"
#include "game/crates/CrateOdds.h"
#include "game/crates/CrateOpenerManager.h"
#include "game/crates/CratesReport.h"
#include "game/ads/AdsReport.h"
#include "game/ads/KavixAdsScript.h"
#include "game/horde/AgentLinkMover.h"
#include "game/level/CrowdDetail.h"
#include "game/horde/ControllerHalvex.h"
#include "game/horde/atk.h"
#include "game/horde/bullet.h"
#include "game/horde/player.h"
#include "game/horde/zombie.h"
#include "game/level/AutoPlayer.h"
#include "game/level/ControlsReport.h"
#include "game/level/FirstScene.h"
#include "game/level/LevelReport.h"
#include "game/level/btnLock.h"
#include "game/level/cityLoad.h"
#include "game/menu/MenuReport.h"
#include "game/menu/mainManage.h"
#include "game/level/gameManage.h"
#include "game/presentation/HPshow.h"
#include "game/presentation/effectCue.h"
#include "game/presentation/effectSound.h"
#include "game/presentation/effectSpawn.h"
#include "game/presentation/fxMotion.h"
#include "game/presentation/existTime.h"
#include "game/presentation/hordeCount.h"
#include "game/presentation/hordeZoom.h"
#include "game/presentation/smoothFollow.h"
#include "game/civilians/create.h"
#include "game/civilians/people.h"
#include "game/presentation/name.h"
#include "game/presentation/sound.h"
#include "game/settings/SettingsReport.h"
#include "game/settings/settingsPanel.h"
#include "game/presentation/soundResources.h"
#include "game/rivals/enemy.h"

namespace game {

void registerGameComponents() {
    using engine::ComponentType;
    ComponentType::registerAs<ControllerHalvex>("ControllerHalvex");
    ComponentType::registerAs<AgentLinkMover>("AgentLinkMover");
    ComponentType::registerAs<zombie>("zombie");
    ComponentType::registerAs<settingsPanel>("settingsPanel");
    ComponentType::registerAs<atk>("atk");
    ComponentType::registerAs<bullet>("bullet");
    ComponentType::registerAs<player>("player");
    ComponentType::registerAs<gameManage>("gameManage");
    ComponentType::registerAs<btnLock>("btnLock");
    ComponentType::registerAs<cityLoad>("cityLoad");
    ComponentType::registerAs<FirstScene>("FirstScene");
    ComponentType::registerAs<mainManage>("mainManage");
    mainManage::installWallet();
    ComponentType::registerAs<enemy>("enemy");
    ComponentType::registerAs<HPshow>("HPshow");
    ComponentType::registerAs<existTime>("existTime");
    ComponentType::registerAs<smoothFollow>("smoothFollow");
    ComponentType::registerAs<hordeCount>("hordeCount");
    ComponentType::registerAs<effectSound>("effectSound");
    ComponentType::registerAs<fxMotion>("fxMotion");
    ComponentType::registerAs<hordeZoom>("hordeZoom");
    ComponentType::registerAs<people>("people");
    ComponentType::registerAs<create>("create");
    ComponentType::registerAs<name>("name");
    ComponentType::registerAs<AutoPlayer>("AutoPlayer");
    ComponentType::registerAs<soundResources>("soundResources");
    ComponentType::registerAs<CrateManager>("CrateManager");
    ComponentType::registerAs<CrateOpenerManager>("CrateOpenerManager");
    ComponentType::registerAs<CrateOdds>("CrateOdds");
    ComponentType::registerAs<KavixAdsScript>("KavixAdsScript");
    engine::BehaviourTypes::registerAs<sound>("sound");
    engine::BehaviourTypes::registerAs<effectCue>("effectCue");
    engine::BehaviourTypes::registerAs<effectSpawn>("effectSpawn");
}

void registerGame(engine::Engine& engine) {
    engine::registerEngineComponents();
    registerGameComponents();
    engine::installEngineServices(engine);
    enableCrowdDetail(engine);
    static const bool reports = [] {
        engine::ReportWriters::add(writeLevelReport);
        engine::ReportWriters::add(writeControlsReport);
        engine::ReportWriters::add(writeMenuReport);
        engine::ReportWriters::add(writeCratesReport);
        engine::ReportWriters::add(writeAdsReport);
        engine::ReportWriters::add(writeSettingsReport);
        engine::ReportWriters::add(engine::writeNavReport);
        engine::ReportWriters::add(engine::ui::writeUiReport);
        return true;
    }();
    (void)reports;
}

}  // namespace game
