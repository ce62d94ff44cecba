#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace engine {

// A parsed JSON data file that still knows its text, so that a fault found in
// any field can be reported with the file's line.
class DataFile {
public:
    // Reads and parses; on failure returns null and sets `error` to "file:line: message".
    static std::shared_ptr<const DataFile> load(const std::string& path, std::string& error);
    static std::shared_ptr<const DataFile> parse(std::string path, std::string text, std::string& error);

    const std::string& path() const { return path_; }
    const nlohmann::json& root() const { return root_; }
    const std::string& text() const { return text_; }

    // Line (1-based) of the value at a JSON pointer such as "/objects/2/name";
    // the nearest enclosing value when the pointer goes past the text.
    int lineOf(std::string_view pointer) const;
    // "file:line: pointer: message", the one form every data error takes.
    std::string describe(std::string_view pointer, std::string_view message) const;

private:
    std::string path_;
    std::string text_;
    nlohmann::json root_;
};

// Byte offset of the value at `pointer` in JSON text; the deepest value reached otherwise.
size_t jsonOffsetOf(std::string_view text, std::string_view pointer);
int lineAtOffset(std::string_view text, size_t offset);

}  // namespace engine
