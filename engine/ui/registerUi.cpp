#include "engine/ui/registerUi.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/PanelSwitch.h"
#include "engine/ui/Reel.h"
#include "engine/ui/HideAfter.h"
#include "engine/ui/MuteIcon.h"
#include "engine/ui/PausedShade.h"
#include "engine/ui/TextLabel3D.h"
#include "engine/ui/VirtualJoystick.h"
#include "engine/ui/VerticalLayout.h"
#include "engine/ui/Widgets.h"

namespace engine::ui {

void registerUiComponents() {
    ComponentType::registerAs<UiRect>("UiRect");
    ComponentType::registerAs<PortraitRect>("PortraitRect");
    ComponentType::registerAs<VerticalLayout>("VerticalLayout");
    ComponentType::registerAs<Canvas>("Canvas");
    ComponentType::registerAs<Mask>("Mask");
    ComponentType::registerAs<Reel>("Reel");
    ComponentType::registerAs<PanelSwitch>("PanelSwitch");
    ComponentType::registerAs<Text>("Text");
    ComponentType::registerAs<Image>("Image");
    ComponentType::registerAs<Slider>("Slider");
    ComponentType::registerAs<Button>("Button");
    ComponentType::registerAs<ButtonKey>("ButtonKey");
    ComponentType::registerAs<HideAfter>("HideAfter");
    ComponentType::registerAs<MuteIcon>("MuteIcon");
    ComponentType::registerAs<TextLabel3D>("TextLabel3D");
    ComponentType::registerAs<PausedShade>("PausedShade");
    ComponentType::registerAs<VirtualJoystick>("VirtualJoystick");
}

}  // namespace engine::ui
