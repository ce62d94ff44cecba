#pragma once

#include <vector>

class enemy;

// The rival leaders of one engine, kept by the leaders themselves so that the bot and
// the counts need not walk every object (units, their parts, effects) to find eight.
class RivalLeaders {
public:
    void add(enemy& leader);
    void remove(enemy& leader);
    // In their objects' creation order: the order a walk over the engine's objects
    // meets them in.
    const std::vector<enemy*>& all() const { return leaders_; }

private:
    std::vector<enemy*> leaders_;
};
