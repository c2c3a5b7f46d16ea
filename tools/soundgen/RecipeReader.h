// Reads a sound recipe (JSON) into a Recipe. Every mistake is reported as a RecipeError
// naming the file and the field ("voices[2].envelope.attack"), so a broken asset build
// points straight at the line to fix.
#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "soundgen/Recipe.h"

namespace Soundgen {

class RecipeError : public std::runtime_error {
public:
    RecipeError(std::string file, std::string field, const std::string& problem);

    const std::string& File() const { return file; }
    // Dotted path of the offending field; empty when the file as a whole is at fault.
    const std::string& Field() const { return field; }

private:
    std::string file;
    std::string field;
};

// `fileName` is only used in error messages.
Recipe ParseRecipe(std::string_view text, const std::string& fileName);
Recipe ReadRecipeFile(const std::filesystem::path& file);

// "A4" -> 440 Hz; sharps "F#3", flats "Bb2", octaves from -1. Empty for anything else.
std::optional<double> NoteFrequency(std::string_view name);

}  // namespace Soundgen
