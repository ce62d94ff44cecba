#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// The cities of the level list, by level (entries 0 and 1 are both Shanghai: level 1
// shows entry 1, entry 0 comes up only in the random choice past the list's end).
// Shared with tools/citygen, which builds one city per name.
inline constexpr std::array<std::string_view, 26> kCityNames = {
    "Shanghai", "Shanghai", "bombay",  "Nagasaki", "Busan",        "Singapore", "Chicago", "London", "Paris",
    "Munich",   "Moscow",   "Geneva",  "Turin",    "Sydney",       "Madrid",    "Seoul",   "Toronto", "Kuala Lumpur",
    "Milan",    "Jakarta",  "Taipei",  "St Paul",  "Mexico City",  "Vienna",    "Bragg",   "Melbourne"};

// The city's resource file name: lower case, blanks as underscores ("Kuala Lumpur" -> "kuala_lumpur").
inline std::string citySlug(std::string_view name) {
    std::string s;
    for (char c : name) {
        if (c >= 'A' && c <= 'Z') s += static_cast<char>(c - 'A' + 'a');
        else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) s += c;
        else s += '_';
    }
    return s;
}

// FNV-1a over the name's bytes: the same seed for a city on every compiler and platform
// (std::hash is neither).
inline constexpr std::uint64_t citySeed(std::string_view name) {
    std::uint64_t h = 14695981039346656037ull;
    for (char c : name) {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    return h;
}
