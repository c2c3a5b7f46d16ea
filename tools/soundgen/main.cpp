// soundgen RECIPE.json OUT.wav
// Synthesises one of the game's sounds from its recipe. Exit 0 on success, 1 on a bad
// recipe or a write error (message on stderr names the file and field), 2 on bad usage.
#include <exception>
#include <filesystem>
#include <iostream>
#include <system_error>

#include "soundgen/RecipeReader.h"
#include "soundgen/Synth.h"
#include "soundgen/WavWriter.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: soundgen RECIPE.json OUT.wav\n";
        return 2;
    }
    const std::filesystem::path recipeFile = argv[1];
    const std::filesystem::path outFile = argv[2];
    try {
        const auto recipe = Soundgen::ReadRecipeFile(recipeFile);
        Soundgen::Audio audio;
        try {
            audio = Soundgen::Render(recipe);
        } catch (const std::runtime_error& e) {
            throw std::runtime_error(recipeFile.string() + ": " + e.what());
        }
        if (outFile.has_parent_path()) std::filesystem::create_directories(outFile.parent_path());
        Soundgen::WriteWavFile(outFile, audio);
    } catch (const std::exception& e) {
        std::cerr << "soundgen: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
