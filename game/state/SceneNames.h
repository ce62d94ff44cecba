#pragma once

#include <string_view>

// Every literal name by which code, scenes and templates find each other.
// Scenes and templates spell the same names; nothing else in the code does.

namespace tags {
inline constexpr std::string_view gameManage = "gameManage";
inline constexpr std::string_view zombie = "zombie";
inline constexpr std::string_view people = "people";
inline constexpr std::string_view Player = "Player";
inline constexpr std::string_view enemyWalkPoint = "enemyWalkPoint";
inline constexpr std::string_view createPeoplePoint = "createPeoplePoint";
inline constexpr std::string_view MainCamera = "MainCamera";
}  // namespace tags

namespace names {
inline constexpr std::string_view playerTarget = "playerTarget";
inline constexpr std::string_view KavixAds = "KavixAds";
inline constexpr std::string_view gameManage_main = "gameManage_main";
inline constexpr std::string_view nameText = "nameText";
}  // namespace names

namespace resources {
inline constexpr std::string_view enemyTarget = "enemyTarget";
inline constexpr std::string_view name = "name";
inline constexpr std::string_view peoplePoint = "peoplePoint";
inline constexpr std::string_view zhishi = "zhishi";
inline constexpr std::string_view peopleHit = "FX/people_hit";
inline constexpr std::string_view getCoin = "FX/FX_getCoin";
inline constexpr std::string_view corpseHit = "FX/Corpse_hit";
inline constexpr std::string_view birthFx = "FX/Birth_fx";
inline constexpr std::string_view soundsPrefix = "sounds/";
}  // namespace resources

namespace anim {
// zombie graph
inline constexpr std::string_view run = "run";  // bool on zombies, trigger on civilians
inline constexpr std::string_view atk = "atk";
inline constexpr std::string_view die = "die";
inline constexpr std::string_view dieReal = "dieReal";
inline constexpr std::string_view recover = "recover";
inline constexpr std::string_view stand = "stand";
// civilian graph
inline constexpr std::string_view afraid = "afraid";
// crate screen
inline constexpr std::string_view open = "open";
}  // namespace anim

namespace scenes {
inline constexpr int loadingBuildIndex = 0;
inline constexpr int mainBuildIndex = 1;
inline constexpr std::string_view loading = "loading";
inline constexpr std::string_view main = "main";
inline constexpr std::string_view game = "game";
}  // namespace scenes
