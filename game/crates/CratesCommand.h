#pragma once

#include <iosfwd>
#include <string>
#include <vector>

// `shamble crates draw N [CRATE] [--seed S]`: N draws from a crate of the
// catalogue (1, 2 or 3, or its name; 1 when left out), printed as the count per
// reward id beside the count the crate's percentages lead one to expect.
// Returns 0, or 2 with the reason and the usage on `err` for bad arguments.
int runCratesCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

const char* cratesCommandUsage();
