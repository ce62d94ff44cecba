# The two commands a player or developer needs: `make play` and `make test`.
# Both install what is missing, configure and build first.
BUILD   ?= build
JOBS    ?= $(shell nproc)
CMAKE_FLAGS ?=
ifeq ($(CI),true)
CMAKE_FLAGS += -DSHAMBLE_WERROR=ON
endif

.PHONY: all setup configure build play test test-sanitize bench balance clean

all: build

setup:
	@bash scripts/setup.sh

configure: setup
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

play: build
	@$(BUILD)/shamble $(ARGS)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The same suite under AddressSanitizer and UndefinedBehaviorSanitizer.
test-sanitize: setup
	@cmake -S . -B $(BUILD)-sanitize -DSHAMBLE_SANITIZE=ON -DSHAMBLE_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD)-sanitize -j $(JOBS)
	@cd $(BUILD)-sanitize && ctest --output-on-failure -j $(JOBS)

# Benchmarks build apart, optimised, so they never change the test build.
bench: setup
	@cmake -S . -B $(BUILD)-bench -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD)-bench -j $(JOBS) --target shamble_bench
	@$(BUILD)-bench/shamble_bench $(ARGS)

clean:
	@rm -rf $(BUILD) $(BUILD)-sanitize $(BUILD)-bench

# Bot win rates over levels 1-10: `make balance` (SEEDS=5 SECONDS=300).
SEEDS ?= 5
SECONDS ?= 300
balance: build
	@$(BUILD)/shamble balance $(SEEDS) 10 $(SECONDS)
