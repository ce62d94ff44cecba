/*
 * Runs the model, texture and sound writers in turn on one folder and prints their counts; an
 * exception skips the remaining writers, and nothing here undoes what earlier ones did.
 */
#include <cstdio>
#include <exception>

#include "AssetGen.h"

// Usage: shamble_assetgen <assets folder>   (writes models/, textures/, sounds/)
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <assets folder>\n", argv[0]);
        // Exit status 2 means wrong arguments, while 1 means that generation threw.
        return 2;
    }
    try {
        std::filesystem::path root = argv[1];
        int models = assetgen::writeModels(root);
        int textures = assetgen::writeTextures(root);
        int sounds = assetgen::writeSounds(root);
        std::printf("wrote %d models, %d textures, %d sounds under %s\n", models, textures, sounds,
                    root.string().c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "assetgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
