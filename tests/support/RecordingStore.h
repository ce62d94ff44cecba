#pragma once

#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/store/ProgressStore.h"

// A store in memory that keeps every write call, one batch per call: shows
// which values were written together and which apart.
struct RecordingStore final : engine::ProgressStore {
    using Batch = std::vector<std::pair<std::string, int>>;
    engine::MemoryStore inner;
    std::vector<Batch> batches;

    int getInt(std::string_view key) const override { return inner.getInt(key); }
    void setInt(std::string_view key, int value) override {
        batches.push_back({{std::string(key), value}});
        inner.setInt(key, value);
    }
    using ProgressStore::setInts;
    void setInts(std::span<const engine::StoreWrite> writes) override {
        Batch b;
        for (const auto& w : writes) b.emplace_back(std::string(w.key), w.value);
        batches.push_back(std::move(b));
        inner.setInts(writes);
    }
    void deleteAll() override { inner.deleteAll(); }
    bool has(std::string_view key) const override { return inner.has(key); }
    std::vector<std::pair<std::string, int>> all() const override { return inner.all(); }
};
