/*
 * Loads JSON and turns a fault in it into a message with a file line. Parsing keeps the raw text
 * beside the tree, because positions are found later by walking that text again along a JSON
 * pointer. describe() goes through lineOf() to jsonOffsetOf(), which finds a byte offset, and
 * lineAtOffset(), which counts the newlines before it. Syntax errors take a shorter path: the
 * parser's own offset, or a search for the offending number, goes straight to lineAtOffset(). The
 * scanner checks no syntax and relies on text that has already parsed.
 */
#include "engine/core/DataFile.h"

#include <fstream>
#include <sstream>
#include <vector>

namespace engine {

namespace {

struct Scanner {
    std::string_view t;
    size_t i = 0;

    void ws() {
        while (i < t.size() && (t[i] == ' ' || t[i] == '\t' || t[i] == '\n' || t[i] == '\r')) ++i;
    }
    // Reads a string token at i (which is '"'), returning its unescaped text.
    std::string str() {
        std::string out;
        ++i;
        while (i < t.size() && t[i] != '"') {
            // Takes the backslash and the next character as a pair, so an escaped quote does not
            // end the string.
            if (t[i] == '\\' && i + 1 < t.size()) {
                char c = t[i + 1];
                out += c == 'n' ? '\n' : c == 't' ? '\t' : c;
                i += 2;
                if (c == 'u') i += 4;  // keys with \u escapes are not ours to match precisely
                continue;
            }
            out += t[i++];
        }
        if (i < t.size()) ++i;
        return out;
    }
    void skipValue() {
        ws();
        if (i >= t.size()) return;
        char c = t[i];
        if (c == '"') {
            str();
        } else if (c == '{' || c == '[') {
            // One counter serves both bracket kinds, which is enough for balanced text. For
            // [1,{"a":"]"}] it goes 1, 2, 1, 0; the bracket inside the string is not counted
            // because str() steps over it.
            int depth = 0;
            while (i < t.size()) {
                char d = t[i];
                if (d == '"') {
                    str();
                    continue;
                }
                if (d == '{' || d == '[') ++depth;
                if (d == '}' || d == ']') {
                    --depth;
                    if (depth == 0) {
                        ++i;
                        return;
                    }
                }
                ++i;
            }
        } else {
            while (i < t.size() && t[i] != ',' && t[i] != '}' && t[i] != ']' && t[i] != ' ' && t[i] != '\n') ++i;
        }
    }
};

// "/objects/2/name" gives "objects", "2", "name". An empty pointer gives no tokens and so means
// the root value.
std::vector<std::string> splitPointer(std::string_view p) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < p.size()) {
        if (p[i] != '/') break;
        size_t j = p.find('/', i + 1);
        if (j == std::string_view::npos) j = p.size();
        std::string tok(p.substr(i + 1, j - i - 1));
        // ~1 must be decoded before ~0: "~01" stands for the key "~1", and the other order would
        // turn it into "/".
        for (size_t k = 0; (k = tok.find("~1", k)) != std::string::npos;) tok.replace(k, 2, "/");
        for (size_t k = 0; (k = tok.find("~0", k)) != std::string::npos;) tok.replace(k, 2, "~");
        out.push_back(std::move(tok));
        i = j;
    }
    return out;
}

}  // namespace

// Goes down one level per token, with the cursor at the start of a value each time. In
// {"a":[10,20]}, "/a/1" gives offset 9, the 2 of 20, while "/a/5" runs out of elements and gives
// 5, the start of the array.
size_t jsonOffsetOf(std::string_view text, std::string_view pointer) {
    Scanner s{text};
    s.ws();
    for (const std::string& tok : splitPointer(pointer)) {
        s.ws();
        if (s.i >= text.size()) break;
        size_t here = s.i;
        if (text[s.i] == '{') {
            ++s.i;
            bool found = false;
            while (true) {
                s.ws();
                if (s.i >= text.size() || text[s.i] != '"') break;
                std::string key = s.str();
                s.ws();
                if (s.i < text.size() && text[s.i] == ':') ++s.i;
                s.ws();
                if (key == tok) {
                    found = true;
                    break;
                }
                s.skipValue();
                s.ws();
                if (s.i < text.size() && text[s.i] == ',') ++s.i;
            }
            if (!found) return here;
        } else if (text[s.i] == '[') {
            ++s.i;
            long want = -1;
            // A token that is not a number makes stol throw, and the array itself is reported. A
            // negative index matches no element and ends the same way.
            try {
                want = std::stol(tok);
            } catch (...) {
                return here;
            }
            long idx = 0;
            bool found = false;
            while (true) {
                s.ws();
                if (s.i >= text.size() || text[s.i] == ']') break;
                if (idx == want) {
                    found = true;
                    break;
                }
                s.skipValue();
                s.ws();
                if (s.i < text.size() && text[s.i] == ',') ++s.i;
                ++idx;
            }
            if (!found) return here;
        } else {
            return here;
        }
    }
    s.ws();
    return s.i;
}

// A newline at the offset itself still belongs to the line it ends, and an offset past the end
// gives the last line.
int lineAtOffset(std::string_view text, size_t offset) {
    int line = 1;
    for (size_t i = 0; i < offset && i < text.size(); ++i) line += text[i] == '\n';
    return line;
}

std::shared_ptr<const DataFile> DataFile::load(const std::string& path, std::string& error) {
    // Binary mode keeps the bytes as they are on disk, without line-end translation.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot open the file";
        return nullptr;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return parse(path, ss.str(), error);
}

std::shared_ptr<const DataFile> DataFile::parse(std::string path, std::string text, std::string& error) {
    auto f = std::make_shared<DataFile>();
    f->path_ = std::move(path);
    f->text_ = std::move(text);
    // parse_error derives from json::exception, so its handler has to come first to make use of
    // the byte offset.
    try {
        f->root_ = nlohmann::json::parse(f->text_);
    } catch (const nlohmann::json::parse_error& e) {
        std::string what = e.what();
        // nlohmann's message starts with "[json.exception.parse_error.101] parse error at line L, column C: ..."
        auto colon = what.find(": ");
        std::string detail = colon == std::string::npos ? what : what.substr(colon + 2);
        // e.byte counts from 1, hence the minus one; the test keeps a zero from wrapping round to
        // a huge offset.
        error = f->path_ + ":" + std::to_string(lineAtOffset(f->text_, e.byte > 0 ? e.byte - 1 : 0)) +
                ": not valid JSON: " + detail;
        return nullptr;
    } catch (const nlohmann::json::exception& e) {
        // A number too large for a double ("number overflow parsing '2e781'") carries no
        // offset: the line is where its text first appears.
        std::string what = e.what();
        auto bracket = what.find("] ");
        std::string detail = bracket == std::string::npos ? what : what.substr(bracket + 2);
        size_t offset = 0;
        auto open = detail.find('\''), close = detail.rfind('\'');
        if (open != std::string::npos && close > open) {
            auto at = f->text_.find(detail.substr(open + 1, close - open - 1));
            if (at != std::string::npos) offset = at;
        }
        error = f->path_ + ":" + std::to_string(lineAtOffset(f->text_, offset)) + ": not valid JSON: " + detail;
        return nullptr;
    }
    return f;
}

// Scans from the start of the text on every call, so the cost grows with the file.
int DataFile::lineOf(std::string_view pointer) const { return lineAtOffset(text_, jsonOffsetOf(text_, pointer)); }

std::string DataFile::describe(std::string_view pointer, std::string_view message) const {
    std::string out = path_ + ":" + std::to_string(lineOf(pointer)) + ": ";
    // A fault of the whole document has an empty pointer and reads "file:line: message", without a
    // blank field between.
    if (!pointer.empty()) {
        out += pointer;
        out += ": ";
    }
    out += message;
    return out;
}

}  // namespace engine
