/*
 * Holds the process-wide clip name table and the current pose source. clipId() and clipName()
 * translate between names and numbers, while the setters choose between a function that poses part
 * by part and a poser for whole models.
 */
#include "engine/render/PoseSource.h"

#include <functional>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine::render {

namespace {
PoseFunction gPose = &restPose;
const ModelPoser* gPoser = nullptr;

// Found by a view of the name: asking for a clip by name builds no string.
struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

struct ClipNames {
    std::vector<std::string> names{""};
    std::unordered_map<std::string, ClipId, NameHash, std::equal_to<>> ids{{"", 0}};
};
ClipNames& clips() {
    static ClipNames c;
    return c;
}
}  // namespace

ClipId clipId(std::string_view name) {
    ClipNames& c = clips();
    auto it = c.ids.find(name);
    if (it != c.ids.end()) return it->second;
    // Ids are 16 bits wide; once the table is full, new names get 0, "no clip".
    if (c.names.size() >= 0xFFFF) return 0;
    auto id = static_cast<ClipId>(c.names.size());
    c.names.emplace_back(name);
    c.ids.emplace(std::string(name), id);
    return id;
}

// Unknown ids give the empty name. The reference lasts until clipId() adds a name, which may move
// the strings.
const std::string& clipName(ClipId id) {
    const ClipNames& c = clips();
    return id < c.names.size() ? c.names[id] : c.names[0];
}

Mat4 restPose(std::string_view, float, std::string_view, Vec3) { return Mat4::identity(); }
void setPoseFunction(PoseFunction f) {
    gPose = f ? f : &restPose;
    // Any call drops the poser, so setModelPoser() must come after this one.
    gPoser = nullptr;
}
PoseFunction poseFunction() { return gPose; }
void setModelPoser(const ModelPoser* poser) { gPoser = poser; }
const ModelPoser* modelPoser() { return gPoser; }

}  // namespace engine::render
