#include "engine/render/PoseSource.h"

#include <unordered_map>
#include <vector>

namespace engine::render {

namespace {
PoseFunction gPose = &restPose;
const ModelPoser* gPoser = nullptr;

struct ClipNames {
    std::vector<std::string> names{""};
    std::unordered_map<std::string, ClipId> ids{{"", 0}};
};
ClipNames& clips() {
    static ClipNames c;
    return c;
}
}  // namespace

ClipId clipId(std::string_view name) {
    ClipNames& c = clips();
    auto it = c.ids.find(std::string(name));
    if (it != c.ids.end()) return it->second;
    if (c.names.size() >= 0xFFFF) return 0;
    auto id = static_cast<ClipId>(c.names.size());
    c.names.emplace_back(name);
    c.ids.emplace(std::string(name), id);
    return id;
}

const std::string& clipName(ClipId id) {
    const ClipNames& c = clips();
    return id < c.names.size() ? c.names[id] : c.names[0];
}

Mat4 restPose(std::string_view, float, std::string_view, Vec3) { return Mat4::identity(); }
void setPoseFunction(PoseFunction f) {
    gPose = f ? f : &restPose;
    gPoser = nullptr;
}
PoseFunction poseFunction() { return gPose; }
void setModelPoser(const ModelPoser* poser) { gPoser = poser; }
const ModelPoser* modelPoser() { return gPoser; }

}  // namespace engine::render
