# Front door: `make run` builds and starts the editor, `make test` builds and
# runs every test. Both install missing Debian packages first.
BUILD      ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 10
JOBS       ?= 2

.PHONY: all deps build run test test-asan bench fuzz clean

all: build

deps:
	@bash scripts/install-deps

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j$(JOBS)

run: build
	@bash scripts/run-editor $(BUILD)/bin/zandrel

test: build test-asan
	cd $(BUILD) && ctest --output-on-failure -j$(JOBS)

$(ASAN_BUILD)/CMakeCache.txt:
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DQBX_SANITIZE=ON >/dev/null

test-asan: deps $(ASAN_BUILD)/CMakeCache.txt
	cmake --build $(ASAN_BUILD) -j$(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp \
	  UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j$(JOBS)

# Benchmarks that open a window get a virtual display when there is none.
bench: build
	@for b in $(BUILD)/bin/bench_*; do echo "== $$b"; \
	  if [ -n "$$DISPLAY" ]; then $$b; else tests/with-xvfb $$b; fi; done

# Each libFuzzer target (clang, ASan, UBSan) runs for FUZZ_SECONDS.
fuzz: deps
	FUZZ_BUILD=$(CURDIR)/$(FUZZ_BUILD) bash tests/files/fuzz/run-fuzz $(FUZZ_SECONDS)

# Remakes the editor's pictures from tools/art (the results are committed).
art: build
	$(BUILD)/bin/zandrel-make-art app/data/images

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)

# Picture decoder fuzzers: run-fuzz builds fuzz_bmp, fuzz_png and fuzz_jpeg
# into $(FUZZ_BUILD)/bin and runs every $(FUZZ_BUILD)/bin/fuzz_* it finds
# for FUZZ_SECONDS; `make fuzz` runs them before the rule above.
FUZZ_BUILD   ?= build-fuzz
FUZZ_SECONDS ?= 10
.PHONY: fuzz fuzz-images
fuzz: fuzz-images
fuzz-images: deps
	FUZZ_BUILD=$(CURDIR)/$(FUZZ_BUILD) bash tests/gfx2d/fuzz/run-fuzz $(FUZZ_SECONDS)
