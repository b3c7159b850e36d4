# Front door: `make run` builds and starts the editor, `make test` builds and
# runs every test. Both install missing Debian packages first: `make run`
# only what the editor needs, so a first start is short; `make test` all.
BUILD        ?= build
ASAN_BUILD   ?= build-asan
FUZZ_BUILD   ?= build-fuzz
FUZZ_SECONDS ?= 10
FUZZ_CORPUS  ?= $(HOME)/.cache/quorbix-fuzz
MINUTES      ?= 5
JOBS         ?= 2
PREFIX       ?= /usr/local

CONFIGURE = cmake -S . -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: all deps deps-run configure configure-run build run install test test-asan bench fuzz fuzz-campaign art clean

all: build

deps:
	@bash scripts/install-deps all

deps-run:
	@bash scripts/install-deps run

# CMake is asked every time (it takes a second) so that a configure that
# failed half way is never mistaken for a finished one. A build folder that
# `make run` starts leaves the tests and benchmarks out, so it needs neither
# GoogleTest nor Google Benchmark; `make run` keeps whatever an existing
# folder has, and every other target turns them on.
configure-run: deps-run
	@$(CONFIGURE) -B $(BUILD) $$(grep -qs '^QBX_TESTS:' $(BUILD)/CMakeCache.txt || \
	  echo -DQBX_TESTS=OFF -DQBX_BENCH=OFF) >/dev/null

configure: deps
	@$(CONFIGURE) -B $(BUILD) -DQBX_TESTS=ON -DQBX_BENCH=ON >/dev/null

build: configure
	cmake --build $(BUILD) -j$(JOBS)

# Only the editor and what it is made of (the runtime, the pack tool).
run: configure-run
	cmake --build $(BUILD) --target zandrel -j$(JOBS)
	@bash scripts/run-editor $(BUILD)/bin/zandrel

# The runtime's headers and libraries, the CMake package and quorbix.pc, the
# pack tool and the editor, under $(PREFIX) (see README.md, "Your first game").
install: configure-run
	cmake --build $(BUILD) -j$(JOBS)
	cmake --install $(BUILD) --prefix $(PREFIX)

test: build test-asan
	cd $(BUILD) && ctest --output-on-failure -j$(JOBS)

test-asan: deps
	@cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DQBX_SANITIZE=ON >/dev/null
	cmake --build $(ASAN_BUILD) -j$(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp \
	  UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j$(JOBS)

# Benchmarks that open a window get a virtual display when there is none,
# large enough for the editor at twice its size.
bench: build
	@for b in $(BUILD)/bin/bench_*; do echo "== $$b"; \
	  if [ -n "$$DISPLAY" ]; then $$b; else QBX_XVFB_SCREEN=1920x1080x24 tests/with-xvfb $$b; fi; done

# Every libFuzzer target (clang, ASan, UBSan) for FUZZ_SECONDS each: the data
# pack and key files, the picture decoders, the WAV reader, the session
# frame reader, then the object file reader. Programs land in $(FUZZ_BUILD)/bin, corpora in corpus/, logs
# and failing inputs in logs/.
fuzz: deps
	FUZZ_BUILD=$(CURDIR)/$(FUZZ_BUILD) bash tests/files/fuzz/run-fuzz $(FUZZ_SECONDS)
	FUZZ_BUILD=$(CURDIR)/$(FUZZ_BUILD) bash tests/gfx2d/fuzz/run-fuzz $(FUZZ_SECONDS)
	FUZZ_BUILD=$(CURDIR)/$(FUZZ_BUILD) bash tests/sound/fuzz/run-fuzz $(FUZZ_SECONDS)
	FUZZ_BUILD=$(CURDIR)/$(FUZZ_BUILD) bash tests/net/fuzz/run-fuzz $(FUZZ_SECONDS)
	FUZZ_BUILD=$(CURDIR)/$(FUZZ_BUILD) bash tests/gfx3d/fuzz/run-fuzz $(FUZZ_SECONDS)

# A fuzzing campaign: every target above for MINUTES minutes (default 5), on
# corpora kept outside the tree in FUZZ_CORPUS, so that each campaign goes on
# where the last one stopped. A failure does not end it: the input is kept in
# $(FUZZ_BUILD)/logs and the target goes on. Ends with a line per target:
# executions, coverage, corpus size and findings.
fuzz-campaign: deps
	@mkdir -p $(FUZZ_BUILD)/logs && rm -f $(FUZZ_BUILD)/logs/campaign.txt
	@for area in files gfx2d sound net gfx3d; do \
	  FUZZ_BUILD=$(CURDIR)/$(FUZZ_BUILD) FUZZ_CORPUS=$(FUZZ_CORPUS) FUZZ_CAMPAIGN=1 \
	    bash tests/$$area/fuzz/run-fuzz $$(($(MINUTES) * 60)) || exit 1; \
	done
	@echo "== fuzz campaign, $(MINUTES) minutes per target, corpus in $(FUZZ_CORPUS)"
	@cat $(FUZZ_BUILD)/logs/campaign.txt

# Remakes the editor's pictures from tools/art (the results are committed).
art: configure-run
	cmake --build $(BUILD) --target zandrel-make-art -j$(JOBS)
	$(BUILD)/bin/zandrel-make-art app/data/images

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
