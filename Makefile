# The two commands a player or developer needs: `make play` and `make test`.
# Both install what is missing, configure and build first.
BUILD   ?= build
JOBS    ?= $(shell nproc)
CMAKE_FLAGS ?=
ifeq ($(CI),true)
CMAKE_FLAGS += -DSHAMBLE_WERROR=ON
endif

.PHONY: all setup configure build play test test-sanitize test-threads bench balance balance-fresh clean fuzz soak web web-serve test-web

all: build

setup:
	@bash scripts/setup.sh

configure: setup
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# The game alone: tests and benchmarks wait for `make test` and `make bench`, so a
# first `make play` opens the window as soon as the game itself is linked.
play: configure
	@cmake --build $(BUILD) -j $(JOBS) --target shamble
	@$(BUILD)/shamble $(ARGS)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The same suite under AddressSanitizer and UndefinedBehaviorSanitizer.
test-sanitize: setup
	@cmake -S . -B $(BUILD)-sanitize -DSHAMBLE_SANITIZE=ON -DSHAMBLE_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD)-sanitize -j $(JOBS)
	@cd $(BUILD)-sanitize && ctest --output-on-failure -j $(JOBS)

# The tests that run the parallel phases, under ThreadSanitizer. Its build runs the
# workers on plain threads: the sanitizer cannot follow Debian's oneTBB.
THREAD_TESTS = PlainThreadPool|EngineWorkerUpdates|NavDestinations|WorkerCount|Collider.ManyMoved|TriggerWorldBroadphase|Animator.ManyAnimators|NearestIndex.EqualsTheScan
test-threads: setup
	@cmake -S . -B $(BUILD)-threads -DSHAMBLE_TSAN=ON -DSHAMBLE_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD)-threads -j $(JOBS) --target shamble_tests
	@cd $(BUILD)-threads && TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" ctest --output-on-failure -j $(JOBS) -R '$(THREAD_TESTS)'

# Benchmarks build apart, optimised, so they never change the test build.
# FILTER='BM_LevelFrame|BM_BareCrowd' picks benchmarks (quoted here, so | is no pipe).
bench: setup
	@cmake -S . -B $(BUILD)-bench -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD)-bench -j $(JOBS) --target shamble_bench
	@$(BUILD)-bench/shamble_bench $(if $(FILTER),'--benchmark_filter=$(FILTER)') $(ARGS)

clean:
	@rm -rf $(BUILD) $(BUILD)-sanitize $(BUILD)-threads $(BUILD)-bench $(BUILD)-fuzz $(WEB)

# The parsers under libFuzzer (clang, ASan, UBSan), every target side by side
# for FUZZ_SECONDS; a crash fails the run and its input joins fuzz/regressions/.
FUZZ_SECONDS ?= 30
FUZZ_TARGETS = scene graph model richtext storevalue storewal
fuzz: setup
	@CC=clang CXX=clang++ cmake -S . -B $(BUILD)-fuzz -DSHAMBLE_FUZZ=ON -DSHAMBLE_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD)-fuzz -j $(JOBS) --target $(addprefix shamble_fuzz_,$(FUZZ_TARGETS))
	@bash scripts/fuzz.sh $(BUILD)-fuzz $(FUZZ_SECONDS) $(FUZZ_TARGETS)

# The bot's campaign over levels 1-10, progress and upgrades carried, a lost level
# retried: `make balance` (SEEDS=5 SECONDS=300); the table also goes to balance.json.
# `make balance-fresh` plays every level from an empty store instead, for comparison.
SEEDS ?= 5
SECONDS ?= 300
balance: build
	@$(BUILD)/shamble balance --campaign --seeds $(SEEDS) --levels 10 --seconds $(SECONDS) --jobs $(JOBS) --json $(BUILD)/balance.json

balance-fresh: build
	@$(BUILD)/shamble balance $(SEEDS) 10 $(SECONDS)

# Memory and CPU per game second over 50 bot levels and one idle 3600 s level.
soak: build
	@$(BUILD)/shamble soak 50 3600
# The browser build (WebAssembly + WebGL 2) in build-web/: `make web`, then
# `make web-serve` and open the address it prints. The first run builds the
# libraries from Debian's sources (scripts/setup-web.sh), later runs reuse them.
WEB  ?= $(BUILD)-web
PORT ?= 8018
EMENV = NODE_PATH=/usr/share/nodejs
# Two builds of the page: one thread, and threads over shared memory ($(WEB)/mt, whose
# shamble-mt.* land beside the first's), which the page picks where the host isolates it.
web:
	@JOBS=$(JOBS) bash scripts/setup-web.sh $(WEB)
	@$(EMENV) emcmake cmake -S . -B $(WEB) -DCMAKE_BUILD_TYPE=Release -DSHAMBLE_BENCH=OFF $(CMAKE_FLAGS) >/dev/null
	@$(EMENV) cmake --build $(WEB) -j $(JOBS) --target shamble
	@$(EMENV) emcmake cmake -S . -B $(WEB)/mt -DCMAKE_BUILD_TYPE=Release -DSHAMBLE_BENCH=OFF -DSHAMBLE_WEB_THREADS=ON \
	  -DSHAMBLE_WEB_DEPS=$(abspath $(WEB))/deps -DSHAMBLE_WEB_PAGE_DIR=$(abspath $(WEB)) $(CMAKE_FLAGS) >/dev/null
	@$(EMENV) cmake --build $(WEB)/mt -j $(JOBS) --target shamble

web-serve: web
	@node tests/web/serve.mjs $(WEB) $(PORT)

# The suite compiled to wasm under node (less the tests that start the native binary,
# a window or a child process, the one-writer-per-folder tests (the browser has one
# process, so its lock is always free), and the seeded five-minute game whose outcome the
# browser's libm rounds differently after the first minutes), then the page in
# headless Chromium against the native build's report.
WEB_SKIP = WindowScreenshot.*:AdvertWindow.*:CrateScreenWindow.*:CommandLine.*:ScriptedRun.*:Screens/ScreenShape.*:SqliteStore.EveryAcknowledged*:OpenProgressStore.ReadOnly*:LevelScenario.UpgradesWinALevelTheBotLosesWithout:StoreOwnership.ASecondStore*:StoreOwnership.AKilled*:StoreOwnership.AStoreFromBefore*:StoreOwnership.AFolderThatCannot*:ReadProgressStore.*
test-web: web build
	@$(EMENV) cmake --build $(WEB) -j $(JOBS) --target shamble_tests
	@cd $(WEB) && node --no-experimental-fetch shamble_tests.js --gtest_filter=-$(WEB_SKIP)
	@node tests/web/browser-test.mjs $(WEB) $(BUILD)/shamble
