// Writes the level scene and its templates: shamble_citygen [repository root]
#include <filesystem>
#include <fstream>
#include <iostream>

#include "CityGen.h"

int main(int argc, char** argv) {
    const std::filesystem::path root = argc > 1 ? argv[1] : ".";
    if (!std::filesystem::is_directory(root / "assets")) {
        std::cerr << "shamble_citygen: " << root << " has no assets folder; pass the repository root\n";
        return 1;
    }
    citygen::SceneStats stats;
    std::vector<citygen::Output> files = citygen::templates();
    files.push_back(citygen::gameScene(stats));
    const size_t templateCount = files.size() - 1;
    std::vector<citygen::CityStats> cities;
    for (citygen::Output& o : citygen::cities(cities)) files.push_back(std::move(o));
    for (const citygen::Output& f : files) {
        const std::filesystem::path path = root / f.path;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary);
        out << citygen::format(f.json);
        out.close();  // the last buffer's write fails only here
        if (!out) {
            std::cerr << "shamble_citygen: could not write " << path << "\n";
            return 1;
        }
    }
    std::cout << "game: " << stats.objects << " objects, " << stats.buildings << " buildings, " << stats.props
              << " props, " << stats.barriers << " barriers with " << stats.links << " links, " << stats.walkPoints
              << " walk points; " << templateCount << " templates\n";
    for (const citygen::CityStats& c : cities)
        std::cout << c.name << ": " << c.scene.objects << " objects, " << c.scene.buildings << " buildings, " << c.closed
                  << " streets built over, " << c.scene.barriers << " barriers, " << c.scene.props << " props, "
                  << c.scene.spawnPoints << " spawn points\n";
    return 0;
}
