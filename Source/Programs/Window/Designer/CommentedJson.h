// Writing an edited JSON document back over the text it was read from, with the text's comments
// and layout kept: values that did not change keep their text, objects and arrays that changed
// are written member by member (arrays of named objects matched by name), so that only what was
// edited is written anew, on one line where it was a whole value. Comments inside a value that
// was replaced whole (a vector, say) go with it.
#pragma once
#include <nlohmann/json.hpp>

#include <optional>
#include <string>

// The text of After laid over Text (which reads as Before, comments allowed); empty when the text
// cannot be followed (it does not read as Before, or the result would not read as After).
std::optional<std::string> RewriteKeepingComments(const std::string& Text,
                                                  const nlohmann::ordered_json& Before,
                                                  const nlohmann::ordered_json& After);

// A value on one line, as the game's level files write small values: [1, 2, 3], { "A": 1 }.
std::string OneLineJson(const nlohmann::ordered_json& Value);
